/* Sections that would need run-time support the DOS start-up does not
   have: collected so that the checks can see that none was made. */
.constructors 0 : AT(0)
{
  KEEP(*(.ctors .ctors.* .init_array .init_array.* .preinit_array .preinit_array.*))
  KEEP(*(.dtors .dtors.* .fini_array .fini_array.*))
  KEEP(*(.eh_frame .eh_frame.* .eh_frame_hdr .gcc_except_table .gcc_except_table.*))
  KEEP(*(.tdata .tdata.* .tbss .tbss.*))
}
