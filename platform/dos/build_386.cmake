# PICK386.EXE, the 386 build: the core and platform/dos compiled by the host
# g++ as 16-bit real-mode code (-m16), start_386.asm and interrupts_386.asm
# assembled by nasm, linked by link_386.ld into an MZ executable.
# Included by platform/dos/CMakeLists.txt once nasm is known to be here.

# The flags below are g++'s (clang++, in the fuzz build, knows some of them
# not).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  pick_left_out("${CMAKE_CXX_COMPILER} is not g++: PICK386.EXE is not built")
  return()
endif()
set(PICK_386_PROBE ${CMAKE_CURRENT_BINARY_DIR}/m16_probe.cc)
file(WRITE ${PICK_386_PROBE} "int probe(int x) { return x + 1; }\n")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m16 -march=i386 -ffreestanding -c
                        ${PICK_386_PROBE} -o ${PICK_386_PROBE}.o
                RESULT_VARIABLE PICK_M16_PROBE_RESULT OUTPUT_QUIET ERROR_QUIET)
if(NOT PICK_M16_PROBE_RESULT EQUAL 0)
  pick_left_out("${CMAKE_CXX_COMPILER} cannot build -m16 code: PICK386.EXE is not built")
  return()
endif()

# The 386 build takes the flags of every 16-bit g++ object (PICK_M16_FLAGS,
# the top CMakeLists.txt).
set(PICK_386_FLAGS ${PICK_M16_FLAGS})
# Link-time optimisation keeps PICK386.EXE well inside 16 KiB. The memory
# helpers stay outside it: the compiler calls them on its own, so they must
# be ordinary objects that the optimiser cannot drop.
set(PICK_386_LTO -flto -fno-fat-lto-objects)

add_library(pick_386_objects OBJECT ${PICK_CORE_SOURCES} ${PICK_DOS_SOURCES})
target_include_directories(pick_386_objects PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(pick_386_objects PRIVATE ${PICK_386_FLAGS} ${PICK_386_LTO})
target_compile_definitions(pick_386_objects PRIVATE PICK_DOS_REAL_MODE=1)

add_library(pick_386_mem_functions OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/mem_functions_386.cc)
target_compile_options(pick_386_mem_functions PRIVATE ${PICK_386_FLAGS})

pick_dos_assemble(PICK_386_ASM_OBJECTS elf32 ${CMAKE_CURRENT_BINARY_DIR}
                  start_386 interrupts_386)

set(PICK386_EXE ${CMAKE_BINARY_DIR}/dos/PICK386.EXE)
set(PICK_386_LINK_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/link_386.ld)
# start_386.o first: the entry must be the image's first byte after the
# header.
add_custom_command(OUTPUT ${PICK386_EXE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dos
                   COMMAND ${CMAKE_CXX_COMPILER} ${PICK_386_FLAGS} ${PICK_386_LTO}
                           -static -no-pie -Wl,--gc-sections -Wl,--no-undefined
                           -Wl,--defsym=PICK386_EXE_LIMIT=${PICK386_EXE_LIMIT}
                           -Wl,-Map=${CMAKE_BINARY_DIR}/dos/PICK386.map
                           -T ${PICK_386_LINK_SCRIPT} -o ${PICK386_EXE}
                           ${PICK_386_ASM_OBJECTS} $<TARGET_OBJECTS:pick_386_objects>
                           $<TARGET_OBJECTS:pick_386_mem_functions>
                   DEPENDS ${PICK_386_ASM_OBJECTS} $<TARGET_OBJECTS:pick_386_objects>
                           $<TARGET_OBJECTS:pick_386_mem_functions>
                           pick_386_objects pick_386_mem_functions ${PICK_386_LINK_SCRIPT}
                   COMMAND_EXPAND_LISTS
                   COMMENT "Linking PICK386.EXE")
# The sizes of the heap's records as g++ -m16 lays them out, for pick-sim's
# model of this heap (check/dos_builds.py reads them).
set(PICK386_EXE_RECORDS ${CMAKE_CURRENT_BINARY_DIR}/dos_records_probe_386.o)
add_custom_command(OUTPUT ${PICK386_EXE_RECORDS}
                   COMMAND ${CMAKE_CXX_COMPILER} ${PICK_386_FLAGS} -DPICK_DOS_REAL_MODE=1
                           -I${CMAKE_SOURCE_DIR} -c -o ${PICK386_EXE_RECORDS}
                           ${CMAKE_SOURCE_DIR}/check/dos_records_probe.cc
                   DEPENDS ${CMAKE_SOURCE_DIR}/check/dos_records_probe.cc
                           ${CMAKE_SOURCE_DIR}/menu/model.h ${CMAKE_SOURCE_DIR}/shell/batch.h
                   COMMENT "g++ -m16 check/dos_records_probe.cc"
                   VERBATIM)
add_custom_target(pick386_exe ALL DEPENDS ${PICK386_EXE} ${PICK386_EXE_RECORDS})
set(PICK386_EXE ${PICK386_EXE} PARENT_SCOPE)
set(PICK386_EXE_RECORDS ${PICK386_EXE_RECORDS} PARENT_SCOPE)
