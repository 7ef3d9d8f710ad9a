// coredll_exports.h: the names the device's COREDLL exports, the only ones
// a PE image may import from it.
#ifndef COREDLL_MODULE_COREDLL_EXPORTS_H
#define COREDLL_MODULE_COREDLL_EXPORTS_H

#include <string_view>

namespace coredll::module {

// Whether the device's COREDLL exports a function of that name (compared
// with case), whatever this library has.
bool CoredllExports(std::string_view name);

}  // namespace coredll::module

#endif
