/* The MZ header of a DOS program file, written by the link itself: two
   paragraphs, no relocations (a small-model program holds no segment
   values: the start-up reads its segments from the registers DOS sets).
   DOS loads everything behind the header; the data segment comes first,
   the code segment behind it. The stack's segment is the data segment, so
   that SS = DS from the first instruction. */
dos_header_size = 32;
.mzheader 0 : AT(0)
{
  SHORT(0x5A4D)                             /* "MZ" */
  SHORT(dos_file_size % 512)                /* bytes in the last page */
  SHORT((dos_file_size + 511) / 512)        /* pages of 512 bytes, the last one counted */
  SHORT(0)                                  /* relocations */
  SHORT(dos_header_size / 16)               /* header paragraphs */
  SHORT(0)                                  /* no memory beyond the file is needed */
  SHORT(0xFFFF)                             /* take all memory; the start-up gives back the rest */
  SHORT(0)                                  /* SS, relative to the load segment */
  SHORT(dos_stack_top)                      /* SP */
  SHORT(0)                                  /* checksum, unused */
  SHORT(_start)                             /* IP */
  SHORT(dos_code_paragraph)                 /* CS, relative to the load segment */
  SHORT(0x1C)                               /* relocation table offset */
  SHORT(0)                                  /* overlay number */
  . = dos_header_size;
}
