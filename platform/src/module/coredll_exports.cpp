// coredll_exports.cpp: the names the device's COREDLL exports, from
// coredll_exports.txt beside this file, as a table sorted at build time
// (platform/CMakeLists.txt writes coredll_exports.inc) and searched by
// halves.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "module/coredll_exports.h"

namespace coredll::module {
namespace {

constexpr std::string_view COREDLL_EXPORTS[] = {
#include "module/coredll_exports.inc"
};


constexpr bool Ascending() {
    for (size_t i = 1; i < std::size(COREDLL_EXPORTS); i++) {
        if (!(COREDLL_EXPORTS[i - 1] < COREDLL_EXPORTS[i])) return false;
    }
    return true;
}
static_assert(Ascending(), "the table must be sorted and free of repeats for the search");

}  // namespace


bool CoredllExports(std::string_view name) {
    return std::binary_search(std::begin(COREDLL_EXPORTS), std::end(COREDLL_EXPORTS), name);
}

}  // namespace coredll::module
