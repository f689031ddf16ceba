// The cases of the pattern match, shared by the host's unit tests and the
// table runner of the DOS build: the same expected values on both.
#pragma once

struct wild_match_case {
    const char* pattern;
    const char* text;
    int matches;
};

inline constexpr wild_match_case wild_match_cases[] = {
    {"", "", 1},
    {"", "A", 0},
    {"ASM", "ASM", 1},
    {"ASM", "AS", 0},
    {"AS", "ASM", 0},
    {"ASM", "asm", 0},  // case-sensitive
    {"*", "", 1},
    {"*", "ANYTHING", 1},
    {"A*", "A", 1},
    {"A*", "ABC", 1},
    {"A*", "BA", 0},
    {"A?", "AB", 1},
    {"A?", "A", 0},
    {"A?", "ABC", 0},
    {"?", "", 0},
    {"??", "AB", 1},
    {"?B", "AB", 1},
    {"?B", "AC", 0},
    // "*" takes the rest: what follows it in the pattern is not looked at.
    {"*C", "AB", 1},
    {"A*C", "AXY", 1},
    {"NO", "NO", 1},
    {"\x95\x5C", "\x95\x5C", 1},
    {"\x95?", "\x95\x5C", 1},
};
