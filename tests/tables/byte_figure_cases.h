// The cases of a byte figure in its field (64-bit values divided down to
// K, M or G), shared by the host's unit tests and the table runner of the
// DOS build: the same expected values on both.
#pragma once

#include <cstdint>

struct byte_figure_case {
    uint64_t value;
    int width;
    uint16_t kilo_1024;
    const char* shown;
};

inline constexpr byte_figure_case byte_figure_cases[] = {
    {999, 11, 1, "        999"},
    {40ull << 20, 11, 1, " 41,943,040"},
    {4294967295ull, 11, 1, " 4294967295"},  // every digit still fits
    {4294967296ull, 11, 1, " 4,194,304K"},  // beyond 32 bits
    {500'000'000'000ull, 11, 1, " 488281250K"},
    {500'000'000'000ull, 11, 0, " 500000000K"},
    {500'000'000'000ull, 10, 1, "488281250K"},
    {500'000'000'000ull, 8, 1, "476,837M"},
    {500'000'000'000ull, 6, 1, "  465G"},
    {3ull << 40, 11, 1, "3221225472K"},
};
