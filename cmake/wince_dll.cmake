# Windows CE ARM DLLs from C++ sources, the way the device file is built:
#
#   clang++ -c      each source to LLVM bitcode
#   llvm-link, opt  one module of the whole DLL, everything but its exports
#                   and the compiler's runtime routines made internal, so
#                   that the code is optimised for size across its sources
#                   (as the ELF and win64 modules are at link time)
#   clang++ -S      that module as ARMv4 assembly (ARM mode, APCS, no bx)
#   ce-asm-filter   ELF-only directives dropped, sections renamed for PE,
#                   epilogs made one ldm sp! into pc, the unwind entries
#                   (.pdata) of the functions written
#   as              a PE/COFF object
#   ld              the DLL: Windows CE GUI subsystem 3.0, entry DllMain, in
#                   three sections (cmake/wince_dll.ld)
#   pe_directories  the export, resource and exception directories pointed
#                   at their tables inside the code section
#
# with Debian's clang, LLVM tools and mingw-w64 headers and the arm-mingw32ce
# binutils that scripts/bootstrap builds (SFX_CE_TOOLS_DIR,
# cmake/toolchains/wince.cmake).

find_program(SFX_CE_CLANG NAMES clang++-14 clang++ REQUIRED)
find_program(SFX_CE_LLVM_LINK NAMES llvm-link-14 llvm-link REQUIRED)
find_program(SFX_CE_OPT NAMES opt-14 opt REQUIRED)
find_program(SFX_AWK NAMES awk mawk gawk REQUIRED)
foreach(tool as ld dlltool windres)
  string(TOUPPER ${tool} var)
  find_program(SFX_CE_${var} ${SFX_CE_TOOL_PREFIX}${tool} PATHS ${SFX_CE_TOOLS_DIR} NO_DEFAULT_PATH)
  if(NOT SFX_CE_${var})
    message(FATAL_ERROR "${SFX_CE_TOOL_PREFIX}${tool} not found in ${SFX_CE_TOOLS_DIR}: run scripts/bootstrap")
  endif()
endforeach()
# Debian's mingw-w64 headers give <windows.h>; the CE defines select the
# device's API level (platform/include/platform.h).
find_path(SFX_MINGW_INCLUDE windows.h PATHS /usr/share/mingw-w64/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# The link's script, the project's own: three sections (code and
# read-only data; imports and data; relocations) where the linker's own
# script makes eight, each padded to the 512-byte file alignment and mapped
# in pages of its own (cmake/wince_dll.ld says which goes where). The
# directories of the tables the script moves into the code section are set
# after the link by pe_directories, built here for the build machine with
# the device build's clang.
set(SFX_CE_LD_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/wince_dll.ld)
set(SFX_CE_DIRECTORIES ${CMAKE_BINARY_DIR}/pe_directories)
if(NOT TARGET sfx_pe_directories)
  set(directories_flags -std=c++17 -O2 -Wall -Wextra)
  if(SFX_WARNINGS_AS_ERRORS)
    list(APPEND directories_flags -Werror)
  endif()
  add_custom_command(
    OUTPUT ${SFX_CE_DIRECTORIES}
    COMMAND ${SFX_CE_CLANG} ${directories_flags} ${PROJECT_SOURCE_DIR}/cmake/pe_directories.cpp
            -o ${SFX_CE_DIRECTORIES}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/pe_directories.cpp
    COMMENT "Building pe_directories for the build machine"
    VERBATIM)
  add_custom_target(sfx_pe_directories DEPENDS ${SFX_CE_DIRECTORIES})
endif()

set(SFX_CE_FILTER ${PROJECT_SOURCE_DIR}/scripts/ce-asm-filter.awk)
# Prologs of the one form the system's unwinder reads back (stmdb sp! of
# the saved registers and lr, then sub sp): no frame pointer, and no
# shrink-wrapping, which would move the saving away from the entry. No tail
# calls: a function that saved lr and leaves by a branch after restoring it
# has no epilog the unwinder knows (the filter makes the rest of the
# epilogs its one form, ldm sp!, {..., pc}).
set(SFX_CE_CODE_FLAGS
  --target=armv4-none-eabi -mabi=apcs-gnu -marm -mfloat-abi=soft
  -fno-unwind-tables -fno-asynchronous-unwind-tables -Os -ffunction-sections -fdata-sections
  -fomit-frame-pointer -fno-optimize-sibling-calls -mllvm -enable-shrink-wrap=false)
# For the code generation of the whole module only: the small globals that
# the optimiser split into scalars merged again behind one base address
# (one literal load a function where there were one a scalar), and constant
# strings used by one function placed in its own literal pool (an adr in
# place of a load of their address, and no relocation for it). Same
# instructions or fewer on every path, 72 bytes less code.
set(SFX_CE_CODEGEN_FLAGS -mllvm -arm-global-merge=true -mllvm -arm-promote-constant)
set(SFX_CE_CXX_FLAGS ${SFX_CE_CODE_FLAGS}
  -fshort-wchar -fsigned-char -mms-bitfields
  -std=c++17 -fno-exceptions -fno-rtti
  -Wall -Wextra
  -fdeclspec -nostdlibinc -isystem ${SFX_MINGW_INCLUDE}
  -D_WIN32 -DWIN32 -D_WIN32_WCE=0x0300 -DUNDER_CE -DARM -D_ARM_ -DUNICODE -D_UNICODE
  -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/platform/include -I${SFX_VERSION_INCLUDE})
if(SFX_WARNINGS_AS_ERRORS)
  list(APPEND SFX_CE_CXX_FLAGS -Werror)
endif()

# sfx_wince_dll(TARGET OUTPUT file DEF exports.def SOURCES a.cpp ...
#               [RUNTIME names ...] [INPUTS objects-or-libraries ...])
# The DLL at OUTPUT, exporting what DEF lists, built by target TARGET.
# RUNTIME names the routines that the code generator calls (and what only
# assembly calls), which must survive the whole-program step. No ASLR or NX
# flags, which CE does not know; no time stamp, so that the same sources give
# the same file; three sections (SFX_CE_LD_SCRIPT), their directories set
# after the link; a link map beside the objects.
function(sfx_wince_dll target)
  cmake_parse_arguments(D "" "OUTPUT;DEF" "SOURCES;RUNTIME;INPUTS" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(bitcode)
  foreach(source ${D_SOURCES})
    get_filename_component(stem ${source} NAME_WE)
    add_custom_command(
      OUTPUT ${dir}/${stem}.bc
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${SFX_CE_CLANG} ${SFX_CE_CXX_FLAGS} -MD -MF ${dir}/${stem}.d -MT ${dir}/${stem}.bc
              -emit-llvm -c ${source} -o ${dir}/${stem}.bc
      DEPENDS ${source}
      DEPFILE ${dir}/${stem}.d
      COMMENT "Compiling ${stem} for the device"
      VERBATIM)
    list(APPEND bitcode ${dir}/${stem}.bc)
  endforeach()

  # What stays external: DllMain, the exports, the runtime routines (read
  # when configuring: a change of the exports configures again).
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${D_DEF})
  file(STRINGS ${D_DEF} def_lines)
  set(keep DllMain ${D_RUNTIME})
  set(in_exports FALSE)
  foreach(line ${def_lines})
    if(line MATCHES "^EXPORTS")
      set(in_exports TRUE)
    elseif(in_exports AND line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND keep ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # The linker keeps what these reach (--gc-sections); the unwind entries
  # that the filter writes are for those functions alone.
  set(roots ${keep})
  list(REMOVE_ITEM roots ${D_RUNTIME})
  list(JOIN roots " " roots)
  list(JOIN keep "," keep)

  set(object ${dir}/${target}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${SFX_CE_LLVM_LINK} ${bitcode} -o ${dir}/whole.bc
    COMMAND ${SFX_CE_OPT} -passes=internalize,globaldce -internalize-public-api-list=${keep}
            ${dir}/whole.bc -o ${dir}/internal.bc
    COMMAND ${SFX_CE_CLANG} ${SFX_CE_CODE_FLAGS} ${SFX_CE_CODEGEN_FLAGS} -Wno-unused-command-line-argument
            -S ${dir}/internal.bc -o ${dir}/${target}.s
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
            ${SFX_AWK} -v output=${dir}/${target}.pe.s -v "roots=${roots}" -f ${SFX_CE_FILTER} ${dir}/${target}.s
    COMMAND ${SFX_CE_AS} -o ${object} ${dir}/${target}.pe.s
    DEPENDS ${bitcode} ${D_DEF} ${SFX_CE_FILTER}
    COMMENT "Generating the device code of ${target}"
    VERBATIM)

  # The export, resource and exception directories on the ranges that the
  # script marks (0 export, 2 resource, 3 exception).
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  add_custom_command(
    OUTPUT ${D_OUTPUT}
    COMMAND ${SFX_CE_LD} --dll -e DllMain --subsystem wince:3.0 --major-os-version 3 --minor-os-version 0
            --disable-dynamicbase --disable-nxcompat --no-insert-timestamp --gc-sections -s
            -T ${SFX_CE_LD_SCRIPT} -Map ${map}
            -o ${D_OUTPUT} ${D_DEF} ${object} ${D_INPUTS}
    COMMAND ${SFX_CE_DIRECTORIES} ${D_OUTPUT} ${map} 0=__sfx_edata_start,__sfx_edata_end
            2=__sfx_rsrc_start,__sfx_rsrc_end 3=__sfx_pdata_start,__sfx_pdata_end
    DEPENDS ${D_DEF} ${object} ${D_INPUTS} ${SFX_CE_LD_SCRIPT} ${SFX_CE_DIRECTORIES}
    COMMENT "Linking the device DLL ${D_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${D_OUTPUT})
  add_dependencies(${target} sfx_pe_directories)
endfunction()
