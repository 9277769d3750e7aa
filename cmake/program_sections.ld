/* Added to GNU ld's own script for the program (INSERT keeps the rest of it; cmake/
   win32_program.cmake). The unwind tables of the toolchain's objects are dropped: nothing in the
   program throws or unwinds, no unwinder is linked and nothing registers the tables (the
   program's entry, runtime/startup_win.cpp, does not), so they were 588 bytes in a section of
   their own, padded to 1 KiB in the file. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .text;
