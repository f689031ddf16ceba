/* Places the settings image at file offset 40480 of TORV.EXE.
   Added to the default link script (INSERT): right after .interp, in the
   first loaded segment, where an address equals its file offset, a padding
   section of real zero bytes fills up to 40480, and the image follows. */
SECTIONS
{
  torv_settings_padding_start = .;
  .torv.settings.padding :
  {
    BYTE(0)
    . = 40480 - torv_settings_padding_start;
  }
  .torv.settings :
  {
    KEEP(*(.torv.settings))
  }
}
INSERT AFTER .interp;

ASSERT(ADDR(.torv.settings) == 40480, "the settings image must start at file offset 40480");
ASSERT(SIZEOF(.torv.settings) == 354, "the settings image must be the block of 338 bytes and its signature");
