/* What the DOS program file must be, checked by every link: a small-model
   program has one code and one data segment of at most 64 KiB each, and no
   start-up of its own for static objects (nothing runs constructors or
   registers unwind tables on DOS). Real mode never tells when an offset
   wraps past 64 KiB, so this is the only place an overflow is caught. */
ASSERT(SIZEOF(.code) <= 65536, "the code segment passes 64 KiB")
ASSERT(dos_stack_top <= 0xFFF0, "the data segment passes 64 KiB")
ASSERT(dos_heap_end >= dos_heap_start, "the data segment passes 64 KiB: no room for the stack")
ASSERT(SIZEOF(.constructors) == 0, "a static object needs a constructor or an unwind table")
