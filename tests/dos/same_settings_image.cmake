# Passes when the settings image (the block and its signature) stands at the
# same file offset with the same bytes in both program files: the DOS
# build's TORV.EXE carries the built-in defaults exactly as the host's.
# Run as: cmake -DHOST_EXE=... -DDOS_EXE=... -DOFFSET=... -DSIZE=... [-DMISSING=why]
#         -P same_settings_image.cmake
# The test reads "skipped:" as its skip.
if(MISSING)
  message("skipped: ${MISSING}")
  return()
endif()
file(READ "${HOST_EXE}" host_image OFFSET ${OFFSET} LIMIT ${SIZE} HEX)
file(READ "${DOS_EXE}" dos_image OFFSET ${OFFSET} LIMIT ${SIZE} HEX)
string(LENGTH "${host_image}" host_length)
math(EXPR expected_length "${SIZE} * 2")
if(NOT host_length EQUAL expected_length)
  message(FATAL_ERROR "${HOST_EXE} is too short for the settings image")
endif()
if(NOT host_image STREQUAL dos_image)
  message(FATAL_ERROR "the settings images differ:\nhost ${host_image}\nDOS  ${dos_image}")
endif()
message("the same ${SIZE} bytes at file offset ${OFFSET}")
