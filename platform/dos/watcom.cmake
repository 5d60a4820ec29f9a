# PICK.EXE, the 8086 build: the core and platform/dos compiled by Open
# Watcom's wpp for the 8086 (small model), start86.asm and interrupts86.asm
# assembled by nasm as OMF, linked by wlink into an MZ executable. The tools
# come from the WATCOM variable, as Open Watcom's own installs set it. No
# library is linked: the one run-time helper wpp calls on its own, the
# 32-bit multiply, is in interrupts86.asm, and a 32-bit division would fail
# the link (the DOS path has none).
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

# -0 8086 code, -ms small model, -os size first, -ol loop optimisations
# (they come out smaller here), -s no stack probes, -zl no
# library references, -zp1 packed structures, -wx every warning, -we
# warnings are errors; the calling convention of watcom_conventions.h, with
# the library headers' extensions off (they declare data the convention's
# pragma would not fit). No -oa: the option table writes settings through
# pointers, which relaxed alias checking may not see.
set(PICK_WATCOM_FLAGS -zq -0 -ms -bt=dos -os -ol -s -zl -zp1 -zastd=c++0x -wx -we
    -fi=${CMAKE_CURRENT_SOURCE_DIR}/watcom_conventions.h -d_NO_EXT_KEYS
    -i=${PICK_WATCOM}/h -i=${CMAKE_SOURCE_DIR})

set(PICK_WATCOM_DIR ${CMAKE_CURRENT_BINARY_DIR}/watcom)
list(TRANSFORM PICK_ROOMS PREPEND "${CMAKE_SOURCE_DIR}/" OUTPUT_VARIABLE PICK_WATCOM_ROOMS)
list(TRANSFORM PICK_WATCOM_ROOMS APPEND "/*.h" OUTPUT_VARIABLE PICK_WATCOM_HEADER_GLOBS)
file(GLOB PICK_WATCOM_HEADERS CONFIGURE_DEPENDS ${PICK_WATCOM_HEADER_GLOBS}
     ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/dos/*.h)

set(PICK_WATCOM_OBJECTS)
foreach(name start86 interrupts86)
  set(object ${PICK_WATCOM_DIR}/${name}.obj)
  add_custom_command(OUTPUT ${object}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PICK_WATCOM_DIR}
                     COMMAND ${PICK_NASM} -f obj -o ${object}
                             ${CMAKE_CURRENT_SOURCE_DIR}/${name}.asm
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.asm
                     COMMENT "nasm ${name}.asm (8086)")
  list(APPEND PICK_WATCOM_OBJECTS ${object})
endforeach()

foreach(source ${PICK_CORE_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/console.cc
               ${CMAKE_CURRENT_SOURCE_DIR}/process.cc ${CMAKE_CURRENT_SOURCE_DIR}/streams.cc)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(REPLACE "/" "_" stem ${relative})
  string(REGEX REPLACE "\\.cc$" "" stem ${stem})
  set(object ${PICK_WATCOM_DIR}/${stem}.obj)
  add_custom_command(OUTPUT ${object}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PICK_WATCOM_DIR}
                     COMMAND ${PICK_WATCOM}/binl64/wpp ${PICK_WATCOM_FLAGS} -fo=${object} ${source}
                     DEPENDS ${source} ${PICK_WATCOM_HEADERS}
                     COMMENT "wpp ${relative}"
                     VERBATIM)
  list(APPEND PICK_WATCOM_OBJECTS ${object})
endforeach()

set(PICK_EXE ${CMAKE_BINARY_DIR}/dos/PICK.EXE)
set(PICK_WATCOM_LINK ${PICK_WATCOM_DIR}/pick.lnk)
# start86.obj first: its segment order (code, then the data group with BSS
# and stack last) is the image's.
set(PICK_WATCOM_DIRECTIVES "format dos\nname ${PICK_EXE}\noption quiet, nodefaultlibs, statics, map=${CMAKE_BINARY_DIR}/dos/PICK.map\n")
foreach(object ${PICK_WATCOM_OBJECTS})
  string(APPEND PICK_WATCOM_DIRECTIVES "file ${object}\n")
endforeach()
file(GENERATE OUTPUT ${PICK_WATCOM_LINK} CONTENT "${PICK_WATCOM_DIRECTIVES}")

add_custom_command(OUTPUT ${PICK_EXE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dos
                   COMMAND ${PICK_WATCOM}/binl64/wlink @${PICK_WATCOM_LINK}
                   COMMAND ${CMAKE_COMMAND} -DEXE=${PICK_EXE} -DLIMIT=${PICK_EXE_LIMIT}
                           -P ${CMAKE_CURRENT_SOURCE_DIR}/size_check.cmake
                   DEPENDS ${PICK_WATCOM_OBJECTS} ${PICK_WATCOM_LINK}
                           ${CMAKE_CURRENT_SOURCE_DIR}/size_check.cmake
                   COMMENT "Linking PICK.EXE (8086)")
add_custom_target(pick_exe ALL DEPENDS ${PICK_EXE})
set(PICK_EXE ${PICK_EXE} PARENT_SCOPE)
