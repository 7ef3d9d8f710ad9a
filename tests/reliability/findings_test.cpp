// findings_test.cpp: what the fuzz targets found, kept as regression cases.
// Built with the sanitizers (the linux-asan preset) each case also shows
// that nothing reads, writes or computes out of bounds on its way.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coredll_auto.h"
#include "sfxhost/host.h"

namespace {

const char MODULE_FILE[] = "ztk_hourdial.sfx";


// STARTPOS texts at the ends of the 32-bit range: the row is v - 1 limited
// to 0 to 9 as a signed number, and the most negative number must not
// overflow on its way to row 0.
TEST(Findings, StartPosAtTheEndsOfTheRange) {
    struct Case { const char* text; uint8_t row; };
    const Case cases[] = {
        {"-2147483648", 0}, {"-2147483647", 0}, {"2147483647", 9}, {"-1", 0}, {"1", 0}, {"10", 9},
    };
    for (const Case& c : cases) {
        sfxhost::Host host;
        ASSERT_TRUE(host.Load(MODULE_FILE)) << host.LoadError();
        int form = host.AddForm("Form");
        uint32_t picker = host.AddExtension(form, 3, {{"STARTPOS", c.text}});
        ASSERT_TRUE(host.CreateInstance(picker));
        const sfxhost::PickerRecordView* record = (const sfxhost::PickerRecordView*)host.InstanceData(picker);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->StartPos, c.row) << "STARTPOS " << c.text;
        host.DestroyInstance(picker);
        host.Unload();
        EXPECT_EQ(host.Verdict(), "clean");
    }
}


// Registering and unregistering a class many times over: every
// registration gets a class atom (never 0), so a host that opens and
// closes forms all day can always register its form class again.
TEST(Findings, ClassAtomsAreReused) {
    AutoResetWindows();
    WNDCLASSW wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ReliabilityClass";
    for (int i = 0; i < 0x4000 + 100; i++) {
        ATOM atom = RegisterClassW(&wc);
        ASSERT_NE(atom, 0) << "registration " << i << ", error " << GetLastError();
        ASSERT_GE(atom, 0xC000) << "registration " << i;
        ASSERT_TRUE(UnregisterClassW(wc.lpszClassName, nullptr)) << "registration " << i;
    }
    AutoResetWindows();
}


// The picker's dialog template, read back from the module file's resources.
std::vector<unsigned char> PickerTemplate() {
    sfxhost::Host host;
    EXPECT_TRUE(host.Open(MODULE_FILE)) << host.LoadError();
    HMODULE module = GetModuleHandleW(u"ztk_hourdial.sfx");
    EXPECT_NE(module, nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(5));
    EXPECT_NE(found, nullptr);
    const unsigned char* bytes = (const unsigned char*)LoadResource(module, found);
    DWORD size = SizeofResource(module, found);
    std::vector<unsigned char> copy(bytes, bytes + size);
    host.Close();
    return copy;
}


// Templates cut anywhere: under an explicit bound the reader never reads
// past it and refuses every cut template with ERROR_INVALID_PARAMETER; the
// whole template makes the dialog with its seven controls. Each template
// lies at the end of a block of exactly its size.
TEST(Findings, CutDialogTemplatesAreRefusedWithinTheirBound) {
    std::vector<unsigned char> whole = PickerTemplate();
    ASSERT_EQ(whole.size(), 274u);
    for (size_t length = 1; length <= whole.size(); length++) {
        unsigned char* bytes = (unsigned char*)malloc(length);
        memcpy(bytes, whole.data(), length);
        AutoSetDialogTemplateBound(length);
        SetLastError(0);
        HWND dialog = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes, nullptr, nullptr, 0);
        DWORD error = GetLastError();
        // The last item ends 2 bytes before the end: its creation-data count
        // is the template's last field.
        if (length >= whole.size()) {
            EXPECT_NE(dialog, nullptr) << "the whole template";
            if (dialog) {
                EXPECT_EQ(AutoChildWindows(dialog).size(), 7u);
            }
        } else {
            EXPECT_EQ(dialog, nullptr) << "cut at " << length;
            EXPECT_EQ(error, (DWORD)ERROR_INVALID_PARAMETER) << "cut at " << length;
        }
        if (dialog) DestroyWindow(dialog);
        AutoSetDialogTemplateBound(0);
        free(bytes);
        AutoResetWindows();
    }
}


// An item whose text is an ordinal (0xFFFF, n) and no terminator behind it
// before the bound: the control gets no text and nothing past the template
// is read.
TEST(Findings, OrdinalItemTextIsNotReadAsAString) {
    // Header: style WS_POPUP, one item, no menu, class or caption.
    std::vector<uint16_t> words = {
        0x0000, 0x8000, 0, 0, 1, 0, 0, 50, 20,  // style, ex style, count, x, y, cx, cy
        0, 0, 0,                                 // menu, class, caption
        // item at offset 24 (DWORD-aligned): style WS_CHILD | WS_VISIBLE
        0x0000, 0x5000, 0, 0, 0, 0, 10, 10, 7,   // style, ex style, x, y, cx, cy, id
        0xFFFF, 0x0082,                          // class: static
        0xFFFF, 0x0065,                          // text: ordinal 101
        0,                                       // no creation data
    };
    size_t length = words.size() * 2;
    unsigned char* bytes = (unsigned char*)malloc(length);
    memcpy(bytes, words.data(), length);
    AutoSetDialogTemplateBound(length);
    HWND dialog = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes, nullptr, nullptr, 0);
    AutoSetDialogTemplateBound(0);
    ASSERT_NE(dialog, nullptr) << "error " << GetLastError();
    HWND item = GetDlgItem(dialog, 7);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(item), 0) << "an ordinal names a resource, not text";
    DestroyWindow(dialog);
    free(bytes);
    AutoResetWindows();
}

}  // namespace
