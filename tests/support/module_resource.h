// module_resource.h: a resource of a loaded module, read as a host reads it
// (FindResourceW, SizeofResource, LoadResource, LockResource), for the tests
// that check the module file's resources byte by byte.
#ifndef TESTS_SUPPORT_MODULE_RESOURCE_H
#define TESTS_SUPPORT_MODULE_RESOURCE_H

#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "platform.h"

namespace testsupport {

// The bytes of resource id of type in module; empty, with a failure
// recorded, when it is not found or does not load.
inline std::vector<uint8_t> ModuleResourceBytes(HMODULE module, WORD id, LPCWSTR type) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    EXPECT_NE(resource, nullptr) << "FindResourceW error " << GetLastError();
    if (!resource) return {};
    DWORD size = SizeofResource(module, resource);
    HGLOBAL data = LoadResource(module, resource);
    EXPECT_NE(data, nullptr);
    if (!data) return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(data));
    EXPECT_EQ(static_cast<const void*>(bytes), data) << "LockResource gives the loaded address";
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace testsupport

#endif
