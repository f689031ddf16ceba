/* KEYFEED.COM: a resident key feeder and screen reader for tests of the DOS
   programs in DOSBox.

   KEYFEED FILE   loads FILE, a run of 16-bit key words (AH scan code, AL
                  character; FFFFh takes a snapshot), hooks interrupt 16h
                  and stays resident.
   KEYFEED /SAVE  takes a last snapshot, then writes each snapshot to
                  SNAPnn.BIN in the current directory: a word of columns, a
                  word of rows, then the text screen's cells.

   A key waits for the program to be idle, as on the test machine: two
   polls in a row found nothing (01h/11h) with no disk or file service of
   DOS between them (a copy polls for a break between its files), or the
   program waits for a key (00h/10h). A snapshot is taken at the same moment, when it is the next
   word. DOS reads the console through interrupt 16h, so its input gets the
   keys as well. When the script is done, the BIOS answers again. */
    .code16
    .text
    .globl _start
_start:
    jmp     install

/* ---- resident part -------------------------------------------------- */
    .set    MAX_KEYS, 512
    .set    SNAP_BYTES, 4000            /* 80 x 25 cells */
    .set    SNAP_SIZE, SNAP_BYTES + 4
    .set    MAX_SNAPS, 12
    .set    SNAP_WORD, 0xFFFF
    .set    ASK_PRESENT, 0xF0
    .set    ASK_SAVE, 0xF1
    .set    PRESENT, 0x4B46             /* "FK" */

previous_vector:
    .long   0
previous_dos_vector:
    .long   0
script_length:
    .word   0
script_at:
    .word   0
empty_polls:
    .word   0
snap_count:
    .word   0
snap_name:
    .ascii  "SNAP00.BIN\0"

keyboard_entry:
    cmpb    $0x00, %ah
    je      1f
    cmpb    $0x10, %ah
    je      1f
    cmpb    $0x01, %ah
    je      2f
    cmpb    $0x11, %ah
    je      2f
    cmpb    $ASK_PRESENT, %ah
    je      answer_present
    cmpb    $ASK_SAVE, %ah
    je      save_snaps
chain:
    ljmp    *%cs:previous_vector

    /* A key in the BIOS's own buffer (one the program stored there, or
       typed) comes before the script's. */
1:  call    bios_has_key
    jnz     chain
    jmp     read_key
2:  call    bios_has_key
    jnz     chain
    jmp     check_key

/* ZF clear when the BIOS holds a key; asks with the check of the same
   family as the function in AH (01h for 00h, 11h for 10h). */
bios_has_key:
    pushw   %ax
    orb     $0x01, %ah
    pushf
    lcall   *%cs:previous_vector
    popw    %ax
    ret

/* Interrupt 21h: a drive, directory or file service is work, not waiting,
   so the empty polls start again (the services the test machine counts:
   0Eh, 36h to 57h, 73h). */
dos_entry:
    cmpb    $0x0E, %ah
    je      1f
    cmpb    $0x73, %ah
    je      1f
    cmpb    $0x36, %ah
    jb      2f
    cmpb    $0x57, %ah
    ja      2f
1:  movw    $0, %cs:empty_polls
2:  ljmp    *%cs:previous_dos_vector

answer_present:
    movw    $PRESENT, %ax
    iret

/* Takes the snapshots that stand next in the script. CF set when no key
   is left to give; otherwise AX is the next key. */
next_key:
    movw    %cs:script_at, %bx
    cmpw    %cs:script_length, %bx
    jae     1f
    shlw    $1, %bx
    movw    %cs:script(%bx), %ax
    cmpw    $SNAP_WORD, %ax
    jne     2f
    call    take_snap
    incw    %cs:script_at
    jmp     next_key
1:  stc
    ret
2:  clc
    ret

check_key:
    pushw   %bx
    movw    %cs:script_at, %bx
    cmpw    %cs:script_length, %bx
    jae     3f
    cmpw    $2, %cs:empty_polls
    jae     1f
    incw    %cs:empty_polls
    popw    %bx
    xorw    %ax, %ax                    /* ZF set: nothing waiting */
    sti
    lret    $2
1:  call    next_key
    jc      3f
    popw    %bx
    sti
    testw   %ax, %ax                    /* ZF clear: a key waits (no key word is 0) */
    lret    $2
3:  popw    %bx
    jmp     chain

read_key:
    pushw   %bx
    call    next_key
    jc      1f
    incw    %cs:script_at
    movw    $0, %cs:empty_polls
    popw    %bx
    iret
1:  popw    %bx
    jmp     chain

/* Copies the text screen into the next snapshot; from the BIOS data area:
   the columns (word at 4Ah) and the rows minus one (byte at 84h). */
take_snap:
    pushw   %ax
    pushw   %bx
    pushw   %cx
    pushw   %si
    pushw   %di
    pushw   %ds
    pushw   %es
    cmpw    $MAX_SNAPS, %cs:snap_count
    jae     1f
    pushw   %cs
    popw    %es
    movw    %cs:snap_count, %ax
    movw    $SNAP_SIZE, %bx
    mulw    %bx
    addw    $snaps, %ax
    movw    %ax, %di
    movw    $0x40, %ax
    movw    %ax, %ds
    movw    0x4A, %ax
    stosw
    movb    0x84, %al
    xorb    %ah, %ah
    incw    %ax
    cmpw    $1, %ax
    jne     2f
    movw    $25, %ax
2:  stosw
    movw    $0xB800, %ax
    movw    %ax, %ds
    xorw    %si, %si
    movw    $SNAP_BYTES / 2, %cx
    cld
    rep     movsw
    incw    %cs:snap_count
1:  popw    %es
    popw    %ds
    popw    %di
    popw    %si
    popw    %cx
    popw    %bx
    popw    %ax
    ret

/* Writes every snapshot to its file; AX gets the count. */
save_snaps:
    pushw   %bx
    pushw   %cx
    pushw   %dx
    pushw   %si
    pushw   %ds
    call    take_snap
    pushw   %cs
    popw    %ds
    xorw    %si, %si
1:  cmpw    snap_count, %si
    jae     2f
    movw    %si, %ax
    movb    $10, %cl
    divb    %cl
    addw    $0x3030, %ax
    movw    %ax, snap_name + 4
    movw    $0x3C00, %ax
    xorw    %cx, %cx
    movw    $snap_name, %dx
    int     $0x21
    jc      3f
    movw    %ax, %bx
    movw    %si, %ax
    movw    $SNAP_SIZE, %cx
    mulw    %cx
    addw    $snaps, %ax
    movw    %ax, %dx
    movw    $SNAP_SIZE, %cx
    movw    $0x4000, %ax
    int     $0x21
    movw    $0x3E00, %ax
    int     $0x21
3:  incw    %si
    jmp     1b
2:  movw    snap_count, %ax
    popw    %ds
    popw    %si
    popw    %dx
    popw    %cx
    popw    %bx
    iret

    .balign 2
script:
    .skip   MAX_KEYS * 2
snaps:
    .skip   MAX_SNAPS * SNAP_SIZE
    .globl  resident_end
resident_end:

/* ---- installation ----------------------------------------------------- */
install:
    movw    $0x80, %si
    movb    (%si), %cl
    xorb    %ch, %ch
    incw    %si
    /* skip blanks */
1:  testw   %cx, %cx
    jz      usage
    cmpb    $' ', (%si)
    jne     2f
    incw    %si
    decw    %cx
    jmp     1b
2:  cmpb    $'/', (%si)
    je      ask_save
    /* the file name ends at a blank or the end of the tail */
    movw    %si, %dx
3:  jcxz    4f
    cmpb    $' ', (%si)
    je      4f
    cmpb    $0x0D, (%si)
    je      4f
    incw    %si
    decw    %cx
    jmp     3b
4:  movb    $0, (%si)
    movw    $0x3D00, %ax
    int     $0x21
    jc      no_file
    movw    %ax, %bx
    movw    $0x3F00, %ax
    movw    $MAX_KEYS * 2, %cx
    movw    $script, %dx
    int     $0x21
    jc      no_file
    shrw    $1, %ax
    movw    %ax, script_length
    movw    $0x3E00, %ax
    int     $0x21
    movw    $0x3516, %ax
    int     $0x21
    movw    %bx, previous_vector
    movw    %es, previous_vector + 2
    movw    $0x2516, %ax
    movw    $keyboard_entry, %dx
    int     $0x21
    movw    $0x3521, %ax
    int     $0x21
    movw    %bx, previous_dos_vector
    movw    %es, previous_dos_vector + 2
    movw    $0x2521, %ax
    movw    $dos_entry, %dx
    int     $0x21
    movw    $resident_paragraphs, %dx
    movw    $0x3100, %ax
    int     $0x21

ask_save:
    movb    $ASK_PRESENT, %ah
    int     $0x16
    cmpw    $PRESENT, %ax
    jne     not_loaded
    movb    $ASK_SAVE, %ah
    int     $0x16
    movw    $0x4C00, %ax
    int     $0x21

usage:
    movw    $usage_text, %dx
    jmp     fail
no_file:
    movw    $no_file_text, %dx
    jmp     fail
not_loaded:
    movw    $not_loaded_text, %dx
fail:
    movb    $0x09, %ah
    int     $0x21
    movw    $0x4C01, %ax
    int     $0x21

usage_text:
    .ascii  "usage: KEYFEED FILE | KEYFEED /SAVE\r\n$"
no_file_text:
    .ascii  "KEYFEED: the key file cannot be read\r\n$"
not_loaded_text:
    .ascii  "KEYFEED: not resident\r\n$"
