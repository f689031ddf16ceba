// The sandbox the fault suites put the file commands to work in: two
// drives, c (the sources below c/src: two small files, one larger than a
// transfer block and a directory tree) and d (d/dst, where one file has a
// namesake among the sources and another was not asked for), and a file
// beside the drives.
#pragma once

#include "scenario.h"

void lay_out_fault_sandbox(const scratch_directory& scratch);
