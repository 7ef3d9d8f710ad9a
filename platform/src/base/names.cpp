// names.cpp: the file names the device compares (text.h).
#include "base/text.h"

namespace coredll {

namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace


bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}


std::string_view BaseName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}


std::string WithDefaultExtension(std::string name) {
    std::string_view base = BaseName(name);
    if (!base.empty() && base.back() == '.') {
        name.pop_back();
    } else if (base.find('.') == std::string_view::npos) {
        name += ".dll";
    }
    return name;
}

}  // namespace coredll
