// 64-bit divisions with their quotients and remainders (C's rounding toward
// zero), shared by the host's unit tests and the table runner of the DOS
// build, where the runtime's own division helpers compute them.
#pragma once

#include <cstdint>

struct divide64_case {
    int64_t dividend;
    int64_t divisor;
    int64_t quotient;
    int64_t remainder;
};

inline constexpr divide64_case divide64_cases[] = {
    {0, 7, 0, 0},
    {500'000'000'000, 1024, 488'281'250, 0},
    {500'000'000'001, 1000, 500'000'000, 1},
    {4'294'967'296, 3, 1'431'655'765, 1},
    {0x7FFF'FFFF'FFFF'FFFF, 0x1'0000'0001, 0x7FFF'FFFF, 0x8000'0000},
    {-7, 2, -3, -1},
    {7, -2, -3, 1},
    {-500'000'000'000, -1024, 488'281'250, 0},
    {1'099'511'627'776, 1'099'511'627'776, 1, 0},
    {12345, 1'099'511'627'776, 0, 12345},
};
