// The pieces of the program that only a compiler extension can say. Another
// compiler changes this file and nothing else.
#pragma once

// Puts an object of static storage into the named section and keeps it even
// when nothing seems to read it.
#define TORV_IN_SECTION(name) [[gnu::section(name), gnu::used]]

// Makes the optimiser forget what a pointer (or any register-sized value)
// holds, so that it cannot use what it knew of the object at compile time.
#define TORV_FORGET_VALUE(value) asm volatile("" : "+r"(value))
