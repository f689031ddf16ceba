// TORVSET: writes the settings of TORV.CNF into TORV.EXE, both in DOS's
// current directory. Returns the exit code:
//   0  the patch was written
//   2  TORV.CNF cannot be opened
//   3  the command line holds an argument
//   5  TORV.EXE cannot be opened
//   6  TORV.EXE does not carry the settings block, or is not a whole
//      program file: cut short, or its header damaged (nothing written)
//   7  TORV.CNF ends before all five sections are complete (nothing written)
//   8  TORV.CNF cannot be read to its end (nothing written)
//   9  TORV.EXE cannot be opened for writing (nothing written)
//  10  a seek or write into TORV.EXE failed (the patch may be partial)
//  11  the patch was written, but TORV.EXE's date and time were not kept
#pragma once

#include <cstdint>

uint8_t torvset_main();
