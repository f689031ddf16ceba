// The cases of a TORV.CNF number, shared by the host's unit tests and the
// table runner of the DOS build: the same expected values on both.
#pragma once

#include <cstdint>

struct cnf_number_case {
    const char* field;
    int bits;
    uint16_t value;
};

inline constexpr cnf_number_case cnf_number_cases[] = {
    {"23", 16, 23},     {"0x17", 16, 23},
    {"0x17h", 16, 23},  {"017", 16, 17},
    {"0X17", 16, 0},    {"-1", 16, 0xFFFF},
    {"-1", 8, 0xFF},    {"256", 8, 0},
    {"0x1e", 16, 0x1E}, {"30", 16, 0x1E},
    {"0X1E", 16, 0},    {" \t42", 16, 42},
    {"+5", 16, 5},      {"7 junk", 16, 7},
    {"0x", 16, 0},      {"junk", 16, 0},
    {"", 16, 0},        {"  0x1F", 16, 0x1F},
    {"65536", 16, 0},   {"70000", 16, 4464},
    {"0x1FF", 8, 0xFF}, {"0x100", 8, 0},
    {"0x100", 16, 256}, {"-0x17", 16, 0},
    {"257", 8, 1},      {"99999999999", 16, static_cast<uint16_t>(99999999999 % 4294967296 % 65536)},
};
