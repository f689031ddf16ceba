# Fails the build when the settings image does not lie where TORVSET writes:
# the first copy of the signature in the file must stand right after the
# block, behind the block's preset drive table.
# Run as: cmake -DFILE=<TORV.EXE> -DBLOCK_OFFSET=<offset> -DBLOCK_SIZE=<size>
#         -DSIGNATURE=<text> -P check_settings_image.cmake
set(block_offset ${BLOCK_OFFSET})
set(block_size ${BLOCK_SIZE})
set(signature "${SIGNATURE}")
set(drive_table_offset 286)
set(drive_table_preset "410142014304")

file(READ "${FILE}" content HEX)
string(HEX "${signature}" signature_hex)
string(FIND "${content}" "${signature_hex}" found)
math(EXPR expected "(${block_offset} + ${block_size}) * 2")
if(NOT found EQUAL expected)
  math(EXPR found_offset "${found} / 2")
  message(FATAL_ERROR "${FILE}: settings signature at file offset ${found_offset}, "
                      "expected ${block_offset} + ${block_size}")
endif()
math(EXPR drive_table_hex "(${block_offset} + ${drive_table_offset}) * 2")
string(SUBSTRING "${content}" ${drive_table_hex} 12 drive_table)
if(NOT drive_table STREQUAL drive_table_preset)
  message(FATAL_ERROR "${FILE}: no preset drive table at file offset ${block_offset} + ${drive_table_offset}")
endif()
