/* The start of a DOS program of the small model. DOS enters with CS:IP and
   SS:SP from the header (SS is the data segment) and DS = ES = the program
   segment prefix. The compiled code wants DS = ES = SS and a stack pointer
   whose upper half is zero, since it keeps 32-bit addresses. */
    .code16
    .section .startup,"ax",@progbits
    .globl _start
_start:
    movw    %ds, %bx
    movw    %ss, %ax
    cli
    movw    %ax, %ds
    movw    %ax, %es
    movl    $dos_stack_top, %esp
    sti
    cld
    xorl    %ebp, %ebp
    movw    %ax, %cs:dos_code_data_segment
    movw    %bx, dos_psp_segment
    calll   dos_program_entry
    /* dos_program_entry ends the program; should it return, end it here. */
    movw    $0x4CFF, %ax
    int     $0x21

    /* The data segment, kept in the code segment where an interrupt entry
       finds it before it can load DS. */
    .globl dos_code_data_segment
dos_code_data_segment:
    .word   0

    .section .bss.dos_psp_segment,"aw",@nobits
    .globl dos_psp_segment
dos_psp_segment:
    .word   0
