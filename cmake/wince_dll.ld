/* wince_dll.ld: the link of a Windows CE ARM DLL (cmake/wince_dll.cmake).

   The device copies a DLL into RAM section by section, each section into
   pages of its own, and the file pads each section to the 512-byte file
   alignment. So the file has as few sections as the loader needs, by what
   it does with them:

     .text    read and run: the export tables, the code, the read-only
              data, the unwind entries and the resources
     .idata   read and written: the import tables (the loader fills in the
              import addresses), the initialised data and the few zeroed
              bytes, written out as zeros
     .reloc   the base relocations, which the linker writes last

   A loader finds the export, resource and exception tables through the
   header's data directories, whatever section holds them. The linker sets
   those directories only for output sections named .edata, .rsrc and
   .pdata, so the symbols below mark the three ranges, and the build's next
   step (pe_directories.cpp) points the directories at them. */
OUTPUT_FORMAT(pei-arm-wince-little)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    /* First: the linker writes the export tables' addresses from the start
       of the output section that holds them, wherever in it they lie. */
    __sfx_edata_start = .;
    *(.edata)
    __sfx_edata_end = .;
    . = ALIGN(4);
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    *(.glue_7t)
    *(.glue_7)
    . = ALIGN(4);
    *(.rdata)
    *(SORT(.rdata$*))
    . = ALIGN(4);
    __sfx_pdata_start = .;
    KEEP (*(.pdata*))
    __sfx_pdata_end = .;
    . = ALIGN(4);
    __sfx_rsrc_start = .;
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
    __sfx_rsrc_end = .;
  }
  .idata BLOCK(__section_alignment__) :
  {
    /* The import descriptors, their end, the lookup and address tables,
       the names: in the order the linker's own script gives them. */
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
    *(.data)
    *(.data2)
    *(SORT(.data$*))
    *(.bss)
    *(COMMON)
  }
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }
  /DISCARD/ :
  {
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
  }
}
