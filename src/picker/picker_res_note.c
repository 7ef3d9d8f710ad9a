/* picker_res_note.c: carries the compiled dialog resources (picker.res, the
   .res file that windres writes) inside the module's ELF file as one
   allocated note, so that the loaded module holds them in a PT_NOTE segment
   and the system library's FindResourceW finds them through the module
   handle. No symbol is defined: the module exports nothing more.

   Note layout: name "WinRes" (with its terminator, padded to 8 bytes), type
   1, descriptor = the .res bytes, padded to 4 bytes. PICKER_RES_FILE is the
   quoted path of the .res file, given by the build. */

#ifndef PICKER_RES_FILE
#error "PICKER_RES_FILE must name the compiled .res file"
#endif

__asm__(
    "\t.section .note.sfx.resources,\"a\",%note\n"
    "\t.balign 4\n"
    "\t.long .Lsfx_res_name_end - .Lsfx_res_name\n" /* namesz */
    "\t.long .Lsfx_res_desc_end - .Lsfx_res_desc\n" /* descsz */
    "\t.long 1\n"                                   /* type */
    ".Lsfx_res_name:\n"
    "\t.asciz \"WinRes\"\n"
    ".Lsfx_res_name_end:\n"
    "\t.balign 4\n"
    ".Lsfx_res_desc:\n"
    "\t.incbin \"" PICKER_RES_FILE "\"\n"
    ".Lsfx_res_desc_end:\n"
    "\t.balign 4\n"
    "\t.previous\n");
