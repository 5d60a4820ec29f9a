# PICK.EXE, the 8086 build: the core and platform/dos compiled by Open
# Watcom's wpp for the 8086 (small model), start_8086.asm and
# interrupts_8086.asm assembled by nasm as OMF, linked by wlink into an MZ
# executable. The tools come from the WATCOM variable, as Open Watcom's own
# installs set it. No library is linked: the one run-time helper wpp calls
# on its own, the 32-bit multiply, is in interrupts_8086.asm, and a 32-bit
# division would fail the link (the DOS path has none).
# Included by platform/dos/CMakeLists.txt once nasm is known to be here.

# -DWATCOM=DIR wins; otherwise the environment's WATCOM at each configure.
set(WATCOM "" CACHE PATH "Open Watcom install for the 8086 PICK.EXE (default: $WATCOM)")
set(PICK_WATCOM "${WATCOM}")
if(NOT PICK_WATCOM AND DEFINED ENV{WATCOM})
  set(PICK_WATCOM "$ENV{WATCOM}")
endif()
if(PICK_WATCOM)
  get_filename_component(PICK_WATCOM ${PICK_WATCOM} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
endif()
if(NOT PICK_WATCOM OR NOT EXISTS ${PICK_WATCOM}/binl64/wpp
   OR NOT EXISTS ${PICK_WATCOM}/binl64/wlink)
  message(STATUS "Open Watcom not found (set WATCOM): the 8086 build, PICK.EXE, is left out")
  return()
endif()

# -0 8086 code, -ms small model, -os size first, -s no stack probes, -zl no
# library references, -zp1 packed structures, -wx every warning, -we
# warnings are errors; the calling convention of conventions_8086.h, with
# the library headers' extensions off (they declare data the convention's
# pragma would not fit). No -oa: the option table writes settings through
# pointers, which relaxed alias checking may not see. -ol, the loop
# optimisations, for platform/dos alone: its loops come out smaller with
# them, the core's without.
set(PICK_8086_FLAGS -zq -0 -ms -bt=dos -os -s -zl -zp1 -zastd=c++0x -wx -we
    -fi=${CMAKE_CURRENT_SOURCE_DIR}/conventions_8086.h -d_NO_EXT_KEYS
    -i=${PICK_WATCOM}/h -i=${CMAKE_SOURCE_DIR})

set(PICK_8086_DIR ${CMAKE_CURRENT_BINARY_DIR}/8086)
list(TRANSFORM PICK_ROOMS PREPEND "${CMAKE_SOURCE_DIR}/" OUTPUT_VARIABLE PICK_8086_ROOMS)
list(TRANSFORM PICK_8086_ROOMS APPEND "/*.h" OUTPUT_VARIABLE PICK_8086_HEADER_GLOBS)
file(GLOB PICK_8086_HEADERS CONFIGURE_DEPENDS ${PICK_8086_HEADER_GLOBS}
     ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/dos/*.h)

pick_dos_assemble(PICK_8086_OBJECTS obj ${PICK_8086_DIR} start_8086 interrupts_8086)

foreach(source ${PICK_CORE_SOURCES} ${PICK_DOS_SOURCES})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" stem ${relative})
  string(REGEX REPLACE "\\.cc$" "" stem ${stem})
  set(object ${PICK_8086_DIR}/${stem}.obj)
  set(loops)
  if(relative MATCHES "^platform/dos/")
    set(loops -ol)
  endif()
  add_custom_command(OUTPUT ${object}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PICK_8086_DIR}
                     COMMAND ${PICK_WATCOM}/binl64/wpp ${PICK_8086_FLAGS} ${loops} -fo=${object}
                             ${source}
                     DEPENDS ${source} ${PICK_8086_HEADERS}
                     COMMENT "wpp ${relative}"
                     VERBATIM)
  list(APPEND PICK_8086_OBJECTS ${object})
endforeach()

set(PICK_EXE ${CMAKE_BINARY_DIR}/dos/PICK.EXE)
set(PICK_8086_LINK ${PICK_8086_DIR}/pick.lnk)
# start_8086.obj first: its segment order (code, then the data group with BSS
# and stack last) is the image's.
set(PICK_8086_DIRECTIVES "format dos\nname ${PICK_EXE}\noption quiet, nodefaultlibs, statics, map=${CMAKE_BINARY_DIR}/dos/PICK.map\n")
foreach(object ${PICK_8086_OBJECTS})
  string(APPEND PICK_8086_DIRECTIVES "file ${object}\n")
endforeach()
file(GENERATE OUTPUT ${PICK_8086_LINK} CONTENT "${PICK_8086_DIRECTIVES}")

add_custom_command(OUTPUT ${PICK_EXE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dos
                   COMMAND ${PICK_WATCOM}/binl64/wlink @${PICK_8086_LINK}
                   COMMAND ${CMAKE_COMMAND} -DEXE=${PICK_EXE} -DLIMIT=${PICK_EXE_LIMIT}
                           -P ${CMAKE_CURRENT_SOURCE_DIR}/size_check_8086.cmake
                   DEPENDS ${PICK_8086_OBJECTS} ${PICK_8086_LINK}
                           ${CMAKE_CURRENT_SOURCE_DIR}/size_check_8086.cmake
                   COMMENT "Linking PICK.EXE (8086)")
# The sizes of the heap's records as wpp lays them out, for pick-sim's
# model of this heap (check/dos_builds.py reads them).
set(PICK_EXE_RECORDS ${PICK_8086_DIR}/dos_records_probe.obj)
add_custom_command(OUTPUT ${PICK_EXE_RECORDS}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PICK_8086_DIR}
                   COMMAND ${PICK_WATCOM}/binl64/wpp ${PICK_8086_FLAGS} -fo=${PICK_EXE_RECORDS}
                           ${CMAKE_SOURCE_DIR}/check/dos_records_probe.cc
                   DEPENDS ${CMAKE_SOURCE_DIR}/check/dos_records_probe.cc ${PICK_8086_HEADERS}
                   COMMENT "wpp check/dos_records_probe.cc"
                   VERBATIM)
add_custom_target(pick_exe ALL DEPENDS ${PICK_EXE} ${PICK_EXE_RECORDS})
set(PICK_EXE ${PICK_EXE} PARENT_SCOPE)
set(PICK_EXE_RECORDS ${PICK_EXE_RECORDS} PARENT_SCOPE)
