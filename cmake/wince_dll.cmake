# Windows CE ARM DLLs from C++ sources, the way the device file is built:
#
#   clang++ -c      each source to LLVM bitcode
#   llvm-link, opt  one module of the whole DLL, everything but its exports
#                   and the compiler's runtime routines made internal, so
#                   that the code is optimised for size across its sources
#                   (as the ELF and win64 modules are at link time)
#   clang++ -S      that module as ARMv4 assembly (ARM mode, APCS, no bx)
#   ce-asm-filter   ELF-only directives dropped, sections renamed for PE,
#                   the unwind entries (.pdata) of the functions written
#   as              a PE/COFF object
#   ld              the DLL: Windows CE GUI subsystem 3.0, entry DllMain, the
#                   exception directory on .pdata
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

# The linker's own script with one change: the initialised data go into the
# section of the imports (both written: the loader fills in the import
# addresses), not into a section of their own. Each section is padded to the
# 512-byte file alignment, and the module's 80 bytes of data would cost a
# whole block of the device file's 16 KB. A loader finds the imports through
# the header's directory entry, whatever section holds them.
execute_process(COMMAND ${SFX_CE_LD} --verbose OUTPUT_VARIABLE ld_verbose RESULT_VARIABLE ld_result)
string(FIND "${ld_verbose}" "==================================================" script_start)
string(FIND "${ld_verbose}" "==================================================" script_end REVERSE)
if(NOT ld_result EQUAL 0 OR script_start EQUAL -1 OR script_end LESS_EQUAL script_start)
  message(FATAL_ERROR "${SFX_CE_LD} --verbose gave no linker script")
endif()
math(EXPR script_start "${script_start} + 50")
math(EXPR script_length "${script_end} - ${script_start}")
string(SUBSTRING "${ld_verbose}" ${script_start} ${script_length} ld_script)
string(REGEX MATCH "\n  [.]data BLOCK[(]__section_alignment__[)] :\n  {\n([^}]*)  }\n" data_block "${ld_script}")
set(data_inputs "${CMAKE_MATCH_1}")
set(last_import "    KEEP (SORT(*)(.idata$7))\n")
string(FIND "${ld_script}" "${last_import}" at_imports)
if(data_block STREQUAL "" OR NOT data_inputs MATCHES "[*][(][.]data[)]" OR at_imports EQUAL -1)
  message(FATAL_ERROR "${SFX_CE_LD}'s script has not the .data and .idata sections expected")
endif()
string(REPLACE "${data_block}" "\n" ld_script "${ld_script}")
string(REPLACE "${last_import}" "${last_import}${data_inputs}" ld_script "${ld_script}")
set(SFX_CE_LD_SCRIPT ${CMAKE_BINARY_DIR}/wince_dll.ld)
file(WRITE ${SFX_CE_LD_SCRIPT} "${ld_script}")

set(SFX_CE_FILTER ${PROJECT_SOURCE_DIR}/scripts/ce-asm-filter.awk)
# Prologs of the one form the system's unwinder reads back (stmdb sp! of
# the saved registers and lr, then sub sp): no frame pointer, and no
# shrink-wrapping, which would move the saving away from the entry.
set(SFX_CE_CODE_FLAGS
  --target=armv4-none-eabi -mabi=apcs-gnu -marm -mfloat-abi=soft
  -fno-unwind-tables -fno-asynchronous-unwind-tables -Os -ffunction-sections -fdata-sections
  -fomit-frame-pointer -mllvm -enable-shrink-wrap=false)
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
# the same file; the data among the imports (SFX_CE_LD_SCRIPT); a link map
# beside the objects.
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

  # What stays external: DllMain, the exports, the runtime routines.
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
    COMMAND ${SFX_CE_CLANG} ${SFX_CE_CODE_FLAGS} -Wno-unused-command-line-argument
            -S ${dir}/internal.bc -o ${dir}/${target}.s
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
            ${SFX_AWK} -v output=${dir}/${target}.pe.s -v "roots=${roots}" -f ${SFX_CE_FILTER} ${dir}/${target}.s
    COMMAND ${SFX_CE_AS} -o ${object} ${dir}/${target}.pe.s
    DEPENDS ${bitcode} ${D_DEF} ${SFX_CE_FILTER}
    COMMENT "Generating the device code of ${target}"
    VERBATIM)

  add_custom_command(
    OUTPUT ${D_OUTPUT}
    COMMAND ${SFX_CE_LD} --dll -e DllMain --subsystem wince:3.0 --major-os-version 3 --minor-os-version 0
            --disable-dynamicbase --disable-nxcompat --no-insert-timestamp --gc-sections -s
            -T ${SFX_CE_LD_SCRIPT} -Map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map
            -o ${D_OUTPUT} ${D_DEF} ${object} ${D_INPUTS}
    DEPENDS ${D_DEF} ${object} ${D_INPUTS} ${SFX_CE_LD_SCRIPT}
    COMMENT "Linking the device DLL ${D_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${D_OUTPUT})
endfunction()
