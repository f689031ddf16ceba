/* The entry DOS calls for a critical error (interrupt 24h). DOS calls it in
   the middle of one of its services, on its own stack, with its own DS: the
   entry loads the program's data segment, moves to a stack of its own,
   gives the handler the interrupted registers as an interrupt_frame and
   answers DOS with the handler's AL. Everything else is put back as it was,
   as DOS requires. Critical errors do not nest, so one stack serves. */
    .code16
    .text
    .globl dos_critical_entry
dos_critical_entry:
    pushw   %ds
    pushw   %es
    pushal
    pushw   %ax
    movw    %cs:dos_code_data_segment, %ax
    movw    %ax, %ds
    popw    critical_frame
    movw    %bx, critical_frame + 2
    movw    %cx, critical_frame + 4
    movw    %dx, critical_frame + 6
    movw    %si, critical_frame + 8
    movw    %di, critical_frame + 10
    movw    %ss, caller_stack_segment
    movl    %esp, caller_stack_pointer
    movw    %ax, %ss
    movl    $critical_stack_top, %esp
    movw    %ax, %es
    cld
    movl    $critical_frame, %eax
    calll   *dos_critical_handler
    movw    caller_stack_segment, %ss
    movl    caller_stack_pointer, %esp
    popal
    movb    critical_frame, %al
    popw    %es
    popw    %ds
    iret

    .section .bss.critical_entry,"aw",@nobits
    .balign 4
critical_frame:
    .skip   12
caller_stack_pointer:
    .skip   4
caller_stack_segment:
    .skip   2
    .balign 4
critical_stack:
    .skip   1024
critical_stack_top:
