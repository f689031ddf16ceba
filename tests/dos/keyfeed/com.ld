/* A .COM program: one segment, loaded at offset 100h behind the program
   segment prefix. */
OUTPUT_FORMAT("binary")
OUTPUT_ARCH(i386)
SECTIONS
{
  . = 0x100;
  .text : { *(.text) *(.data) }
  /* Kept resident, counted from the program segment prefix. */
  resident_paragraphs = (resident_end + 15) / 16;
  /DISCARD/ : { *(.note*) *(.comment) }
}
