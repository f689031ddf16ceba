# The program's data-segment budget. In the small model of the DOS build,
# everything the program reaches through a pointer shares one 64 KiB data
# segment: its static data, its stack, its heap and the runtime's stream
# buffers. This check adds them up and fails the build when they need more
# than the budget, naming the largest static items.
#
# The static data is measured from the program's own objects (the host is
# not counted), compiled for size as the DOS build compiles them. They are
# 64-bit objects: their pointers and longs are wider than the DOS build's,
# so the figure errs on the safe side.
#
# Input: ARCHIVE (the program's objects), optional EXTRA_OBJECTS (more
# objects counted with them), OBJDUMP, NM, BUDGET, STACK, HEAP, STREAMS,
# CRITICAL_STACK (bytes), optional REPORT (a file that gets the figures).

foreach(input ARCHIVE OBJDUMP NM BUDGET STACK HEAP STREAMS CRITICAL_STACK)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "check_data_budget: ${input} not given")
  endif()
endforeach()
set(objects ${ARCHIVE} ${EXTRA_OBJECTS})

# Sections the data segment holds: initialised, zeroed and constant data,
# and the settings image.
execute_process(COMMAND ${OBJDUMP} -h ${objects} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "check_data_budget: ${OBJDUMP} could not read ${objects}")
endif()
set(static_bytes 0)
string(REGEX MATCHALL "\n +[0-9]+ +[.][^ \n]+ +[0-9a-f]+" sections "${headers}")
foreach(section IN LISTS sections)
  string(REGEX REPLACE "\n +[0-9]+ +([^ ]+) +([0-9a-f]+)" "\\1;\\2" fields "${section}")
  list(GET fields 0 name)
  list(GET fields 1 size)
  if(name MATCHES "^[.](data|bss|rodata|tdata|tbss|torv[.]settings)([.]|$)")
    math(EXPR static_bytes "${static_bytes} + 0x${size}")
  endif()
endforeach()

# The largest named items, for the message.
execute_process(COMMAND ${NM} -S -C ${objects} OUTPUT_VARIABLE symbols)
string(REGEX MATCHALL "[0-9a-f]+ [0-9a-f]+ [bBdDrRvV] [^\n]+" items "${symbols}")
set(sized_items "")
foreach(item IN LISTS items)
  string(REGEX REPLACE "^[0-9a-f]+ ([0-9a-f]+) . (.+)$" "\\1;\\2" fields "${item}")
  list(GET fields 0 size)
  list(GET fields 1 name)
  math(EXPR size "0x${size}")
  if(size GREATER_EQUAL 256)
    # Zero-padded, so that a text sort is a sort by size.
    string(LENGTH "${size}" digits)
    math(EXPR pad "10 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    list(APPEND sized_items "${zeros}${size} ${name}")
  endif()
endforeach()
list(SORT sized_items ORDER DESCENDING)
list(SUBLIST sized_items 0 6 largest)
set(largest_text "")
foreach(item IN LISTS largest)
  string(REGEX REPLACE "^0*([0-9]+) (.+)$" "\\2 \\1" item "${item}")
  string(APPEND largest_text "\n  ${item}")
endforeach()

math(EXPR total "${static_bytes} + ${STACK} + ${HEAP} + ${STREAMS} + ${CRITICAL_STACK}")
set(figures
  "data segment: ${total} of ${BUDGET} bytes\n"
  " static data ${static_bytes}, stack ${STACK}, heap ${HEAP}, stream buffers ${STREAMS},"
  " critical-error stack ${CRITICAL_STACK}\n"
  " largest static items:${largest_text}\n")
string(CONCAT figures ${figures})
if(DEFINED REPORT)
  file(WRITE ${REPORT} "${figures}")
endif()
if(total GREATER BUDGET)
  message(FATAL_ERROR "The program's data is over its budget.\n${figures}")
endif()
