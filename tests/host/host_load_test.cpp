// Tests of the host's loading of module files that are not there, not
// loadable, or not extension modules: each fails with a message that names
// the file and what is wrong, and leaves the host with nothing open.
#include <stdio.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sfxhost/host.h"

using namespace sfxhost;
using ::testing::HasSubstr;

namespace {

struct BadModule {
    const char* name;
    const char* file;      // the file handed to Load
    const char* contents;  // written first when not null
    const char* expected;  // part of the message after the file's name
};

const BadModule BAD_MODULES[] = {
    {"missing", "no_such_module.sfx", nullptr, "not found"},
    {"text file", "host_load_test_text.sfx", "this is not a library\n", "is not a loadable module"},
    {"empty file", "host_load_test_empty.sfx", "", "is not a loadable module"},
    {"library without exports", "not_an_extension.sfx", nullptr,
     "is not an extension module: it does not export OnExtensionLoad"},
};


TEST(HostLoad, BadModuleFilesFailWithAMessageNamingTheFile) {
    for (const BadModule& bad : BAD_MODULES) {
        SCOPED_TRACE(bad.name);
        if (bad.contents) {
            FILE* f = fopen(bad.file, "wb");
            ASSERT_NE(f, nullptr);
            fputs(bad.contents, f);
            fclose(f);
        }
        Host host;
        EXPECT_FALSE(host.Load(bad.file));
        EXPECT_THAT(host.LoadError(), HasSubstr(std::string("'") + bad.file + "'"));
        EXPECT_THAT(host.LoadError(), HasSubstr(bad.expected));
        EXPECT_FALSE(host.IsOpen());
        EXPECT_EQ(host.Linkage(), nullptr);
        EXPECT_EQ(host.Verdict(), "clean");
        if (bad.contents) remove(bad.file);
    }
}


TEST(HostLoad, OnlyOneHostAtATime) {
    Host host;
    EXPECT_EQ(Host::Current(), &host);
    EXPECT_DEATH({ Host second; }, "second host");
}

}  // namespace
