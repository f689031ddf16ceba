# The DOS programs beside the host's: the DOS build is a project of its own
# (platform/dos/CMakeLists.txt) that this build runs in its dos/ folder.
# Where the machine lacks a piece of its toolchain, TORV_DOS_MISSING says
# which, and the DOS tests report themselves skipped.
set(TORV_DOS_BINARY_DIR ${PROJECT_BINARY_DIR}/dos)
set(TORV_DOS_MISSING "")
find_program(TORV_DOS_CXX g++)
find_program(TORV_DOS_LD_PROGRAM NAMES ld.bfd ld)
find_program(TORV_DOS_OBJCOPY_PROGRAM objcopy)
if(NOT TORV_DOS_CXX)
  set(TORV_DOS_MISSING "g++ is not installed (Debian: g++)")
elseif(NOT TORV_DOS_LD_PROGRAM OR NOT TORV_DOS_OBJCOPY_PROGRAM)
  set(TORV_DOS_MISSING "ld or objcopy is not installed (Debian: binutils)")
else()
  file(WRITE ${PROJECT_BINARY_DIR}/dos_probe.cpp "int probe(int a) { return a + 1; }\n")
  execute_process(
    COMMAND ${TORV_DOS_CXX} -m16 -march=i386 -ffreestanding -c ${PROJECT_BINARY_DIR}/dos_probe.cpp
            -o ${PROJECT_BINARY_DIR}/dos_probe.o
    RESULT_VARIABLE TORV_DOS_PROBE OUTPUT_QUIET ERROR_QUIET)
  if(NOT TORV_DOS_PROBE EQUAL 0)
    set(TORV_DOS_MISSING "${TORV_DOS_CXX} cannot make 16-bit code (-m16)")
  endif()
endif()

if(TORV_DOS_MISSING)
  message(STATUS "DOS build skipped: ${TORV_DOS_MISSING}")
else()
  include(ExternalProject)
  ExternalProject_Add(torv_dos_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/platform/dos
    BINARY_DIR ${TORV_DOS_BINARY_DIR}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${TORV_DOS_CXX} -DCMAKE_ASM_COMPILER=${TORV_DOS_CXX}
               -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
               -DTORV_DOS_LD=${TORV_DOS_LD_PROGRAM} -DTORV_DOS_OBJCOPY=${TORV_DOS_OBJCOPY_PROGRAM}
               -DTORV_SETTINGS_BLOCK_OFFSET=${TORV_SETTINGS_BLOCK_OFFSET}
               -DTORV_SETTINGS_BLOCK_SIZE=${TORV_SETTINGS_BLOCK_SIZE}
               "-DTORV_SETTINGS_SIGNATURE=${TORV_SETTINGS_SIGNATURE}"
               -DTORV_SETTINGS_IMAGE_SIZE=${TORV_SETTINGS_IMAGE_SIZE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD OFF)
endif()
