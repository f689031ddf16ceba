/* The code segment, behind everything the data segment holds in the file,
   on a paragraph so that CS:0 is its first byte. */
.code 0 : AT(ALIGN(dos_data_file_end, 16))
{
  KEEP(*(.startup))
  *(.text .text.*)
}
dos_code_paragraph = (LOADADDR(.code) - dos_header_size) / 16;
dos_file_size = LOADADDR(.code) + SIZEOF(.code);
/* What the program keeps of the memory DOS gave it: its program segment
   prefix (16 paragraphs), the data segment and the code. */
dos_program_paragraphs = 16 + (dos_file_size - dos_header_size + 15) / 16;
/DISCARD/ : { *(.comment) *(.note .note.*) *(.gnu.* ) *(.group) }
