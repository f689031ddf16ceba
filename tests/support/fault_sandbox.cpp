/*
 * Fills the scratch directory through its write(), which makes missing parent folders, so the
 * order of the lines is free.
 */
#include "fault_sandbox.h"

#include <string>

void lay_out_fault_sandbox(const scratch_directory& scratch) {
    scratch.write("c/src/a.txt", "alpha\n");
    scratch.write("c/src/b.txt", "the new b\n");
    std::string big;
    // The count stops after 13518, at 70004 bytes that differ from block to block.
    for (int i = 0; big.size() < 70000; ++i)
        big += std::to_string(i) + " ";
    scratch.write("c/src/big.bin", big);
    scratch.write("c/src/tree/x.txt", "x\n");
    scratch.write("c/src/tree/sub/y.txt", "y\n");
    scratch.write("d/dst/b.txt", "the old b\n");
    scratch.write("d/dst/keep.txt", "not asked for\n");
    scratch.write("outside/keep.txt", "beside the drives\n");
}
