# Windows CE ARM DLLs from C++ sources, the way the device file is built:
#
#   clang++ -S      each source to ARMv4 assembly (ARM mode, APCS, no bx)
#   ce-asm-filter   ELF-only directives dropped, sections renamed for PE
#   as              a PE/COFF object
#   ld              the DLL: Windows CE GUI subsystem 3.0, entry DllMain
#
# with Debian's clang and mingw-w64 headers and the arm-mingw32ce binutils
# that scripts/bootstrap builds (SFX_CE_TOOLS_DIR, cmake/toolchains/wince.cmake).

find_program(SFX_CE_CLANG NAMES clang++ clang++-14 REQUIRED)
find_program(SFX_AWK NAMES awk mawk gawk REQUIRED)
foreach(tool as ld dlltool windres)
  string(TOUPPER ${tool} var)
  find_program(SFX_CE_${var} ${SFX_CE_TOOL_PREFIX}${tool} PATHS ${SFX_CE_TOOLS_DIR} NO_DEFAULT_PATH)
  if(NOT SFX_CE_${var})
    message(FATAL_ERROR "${SFX_CE_TOOL_PREFIX}${tool} not found in ${SFX_CE_TOOLS_DIR}: run scripts/bootstrap")
  endif()
endforeach()
# Debian's mingw-w64 headers give <windows.h>; the CE defines select the
# device's API level (src/platform.h).
find_path(SFX_MINGW_INCLUDE windows.h PATHS /usr/share/mingw-w64/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set(SFX_CE_FILTER ${PROJECT_SOURCE_DIR}/scripts/ce-asm-filter.awk)
set(SFX_CE_CXX_FLAGS
  --target=armv4-none-eabi -mabi=apcs-gnu -marm -mfloat-abi=soft
  -fshort-wchar -fsigned-char -mms-bitfields
  -fno-unwind-tables -fno-asynchronous-unwind-tables
  -std=c++17 -fno-exceptions -fno-rtti -Os -ffunction-sections -fdata-sections
  -Wall -Wextra
  -fdeclspec -nostdlibinc -isystem ${SFX_MINGW_INCLUDE}
  -D_WIN32 -DWIN32 -D_WIN32_WCE=0x0300 -DUNDER_CE -DARM -D_ARM_ -DUNICODE -D_UNICODE
  -I${PROJECT_SOURCE_DIR}/src)

# sfx_wince_dll(TARGET OUTPUT file DEF exports.def SOURCES a.cpp ...
#               [INPUTS objects-or-libraries ...])
# The DLL at OUTPUT, exporting what DEF lists, built by target TARGET. No
# ASLR or NX flags, which CE does not know; no time stamp, so that the same
# sources give the same file; a link map beside the objects.
function(sfx_wince_dll target)
  cmake_parse_arguments(D "" "OUTPUT;DEF" "SOURCES;INPUTS" ${ARGN})
  set(objects)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target})
  foreach(source ${D_SOURCES})
    get_filename_component(stem ${source} NAME_WE)
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}/${stem})
    add_custom_command(
      OUTPUT ${base}.o
      COMMAND ${SFX_CE_CLANG} ${SFX_CE_CXX_FLAGS} -MD -MF ${base}.d -MT ${base}.o -S ${source} -o ${base}.s
      COMMAND ${SFX_AWK} -v output=${base}.pe.s -f ${SFX_CE_FILTER} ${base}.s
      COMMAND ${SFX_CE_AS} -o ${base}.o ${base}.pe.s
      DEPENDS ${source} ${SFX_CE_FILTER}
      DEPFILE ${base}.d
      COMMENT "Compiling ${stem} for the device"
      VERBATIM)
    list(APPEND objects ${base}.o)
  endforeach()
  add_custom_command(
    OUTPUT ${D_OUTPUT}
    COMMAND ${SFX_CE_LD} --dll -e DllMain --subsystem wince:3.0 --major-os-version 3 --minor-os-version 0
            --disable-dynamicbase --disable-nxcompat --no-insert-timestamp --gc-sections -s
            -Map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map
            -o ${D_OUTPUT} ${D_DEF} ${objects} ${D_INPUTS}
    DEPENDS ${D_DEF} ${objects} ${D_INPUTS}
    COMMENT "Linking the device DLL ${D_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${D_OUTPUT})
endfunction()
