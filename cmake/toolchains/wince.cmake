# The device build. The module file, build/wince/ztk_hourdial.sfx, is an ARM
# PE DLL for Windows CE: Debian's clang writes ARMv4 assembly of the module's
# sources (src/device/CMakeLists.txt has the route), and binutils for
# arm-mingw32ce, which scripts/bootstrap builds from Debian's source package,
# assemble and link it. Everything else (the system layer, the host, the
# tests) is the armhf build, run under qemu-arm, whose LoadLibraryW maps the
# PE file, so the suites that load the module run the device file's code.
include(${CMAKE_CURRENT_LIST_DIR}/armhf.cmake)

set(SFX_DEVICE_MODULE ON CACHE BOOL "Build ztk_hourdial.sfx as the Windows CE ARM DLL")
set(SFX_CE_TOOLS_DIR /opt/arm-mingw32ce/bin CACHE PATH "Where the arm-mingw32ce binutils are")
set(SFX_CE_TOOL_PREFIX arm-mingw32ce- CACHE STRING "Name prefix of those tools")
