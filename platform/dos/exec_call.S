/* EXEC (4B00h): runs the program at DS:path with the parameter block at
   DS:block. DOS 2 returns with every register but CS:IP lost, so the stack
   and the data segment are kept in the code segment and taken back from
   there. Called with the compiler's register convention: EAX = path,
   EDX = block. Returns 0, or the DOS error code with bit 16 set. */
    .code16
    .text
    .globl dos_exec_program
dos_exec_program:
    pushal
    pushw   %es
    movw    %ss, %cs:saved_stack_segment
    movl    %esp, %cs:saved_stack_pointer
    movl    %edx, %ebx
    movl    %eax, %edx
    movw    $0x4B00, %ax
    int     $0x21
    cli
    movw    %cs:saved_stack_segment, %ss
    movl    %cs:saved_stack_pointer, %esp
    sti
    movw    %ss, %bx
    movw    %bx, %ds
    cld
    popw    %es
    movl    $0, %ebx
    jnc     1f
    movzwl  %ax, %ebx
    orl     $0x10000, %ebx
1:  movl    %ebx, exec_answer
    popal
    movl    exec_answer, %eax
    retl

saved_stack_pointer:
    .long   0
saved_stack_segment:
    .word   0

    .section .bss.exec_answer,"aw",@nobits
    .balign 4
exec_answer:
    .skip   4
