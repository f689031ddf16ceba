// A planted fault for the link checks: more code than one segment holds.
asm(".section .text.planted_fault,\"ax\",@progbits\n"
    ".globl planted_fault\n"
    "planted_fault:\n"
    ".fill 70000, 1, 0x90\n"
    ".previous");
