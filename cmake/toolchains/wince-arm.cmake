# ARM Windows CE with an external cross toolchain of the mingw32ce / cegcc
# kind (arm-mingw32ce-gcc, arm-mingw32ce-g++, arm-mingw32ce-windres). Not part
# of this project's builds and untested here: it documents how the module is
# built for the device. The module's sources include <windows.h> from the
# toolchain's Windows CE headers (see src/platform.h); the host, the tests and
# the Linux system layer are not built for the device.
#
#   cmake -S . -B build/wince -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wince-arm.cmake \
#         -DCE_TOOLCHAIN_ROOT=/opt/mingw32ce -DBUILD_TESTING=OFF
#   cmake --build build/wince --target ztk_hourdial
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_SYSTEM_VERSION 3.0)  # the Windows CE 3.0 user interface

set(CE_TOOLCHAIN_ROOT "/opt/mingw32ce" CACHE PATH "where the CE cross toolchain is installed")
set(CE_TOOLCHAIN_PREFIX "arm-mingw32ce" CACHE STRING "the cross tools' name prefix")

set(CMAKE_C_COMPILER ${CE_TOOLCHAIN_ROOT}/bin/${CE_TOOLCHAIN_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${CE_TOOLCHAIN_ROOT}/bin/${CE_TOOLCHAIN_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${CE_TOOLCHAIN_ROOT}/bin/${CE_TOOLCHAIN_PREFIX}-windres)

# Windows CE: Unicode only, the CE API level, no console start-up code.
add_compile_definitions(UNICODE _UNICODE _WIN32_WCE=0x0300 UNDER_CE WINCE)

set(CMAKE_FIND_ROOT_PATH ${CE_TOOLCHAIN_ROOT}/${CE_TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
