// The record's caption copied out for the picker, linked from the module's
// own objects over the small fake host: the copy is terminated at its 32nd
// byte whatever the caller's buffer held, and empty without a record.
#include <gtest/gtest.h>
#include <string.h>

#include "fake_services.h"
#include "instance/instance.h"

namespace {

class TitleCopy : public ::testing::Test {
protected:
    void SetUp() override {
        fakehost::Reset();
        table_ = fakehost::Table();
        fakehost::Install(&g_ExtLinkage, &table_);
    }

    HostServices table_;
};

TEST_F(TitleCopy, TheCopyIsTerminatedOverWhateverTheBufferHeld) {
    struct Case {
        const char* what;
        const char* stored;
    };
    const Case cases[] = {
        {"31 characters", "Start of the shift, hour:minute"},
        {"a short one", "End"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFormTitle(c.stored);
        char title[FORM_TITLE_SIZE + 4];
        memset(title, 'x', sizeof title);
        CopyFormTitle(title);
        EXPECT_EQ(title[FORM_TITLE_SIZE - 1], '\0');
        EXPECT_STREQ(title, c.stored);
        EXPECT_EQ(title[FORM_TITLE_SIZE], 'x') << "nothing is written past the title";
    }
}

// A record whose title fills all 32 bytes (no terminator of its own) still
// gives 31 characters and the terminator.
TEST_F(TitleCopy, ARecordWithoutATerminatorGives31Characters) {
    memset(fakehost::TheState().record.FormTitle, 'T', FORM_TITLE_SIZE);
    char title[FORM_TITLE_SIZE];
    memset(title, 'x', sizeof title);
    CopyFormTitle(title);
    EXPECT_EQ(std::string(title), std::string(FORM_TITLE_SIZE - 1, 'T'));
}

TEST_F(TitleCopy, WithoutARecordTheCopyIsEmpty) {
    fakehost::TheState().current = nullptr;
    char title[FORM_TITLE_SIZE];
    memset(title, 'x', sizeof title);
    CopyFormTitle(title);
    EXPECT_EQ(title[0], '\0');
}

}  // namespace
