// picker_fixture.h: a small stand-in for the host around the picker code:
// the shared fake services table, whose GetInstanceData hands out the record
// (or none) and counts the calls, a globals block (or none), and an active
// owner window of 240 x 268 client pixels. The built module file is loaded
// too, so that GetModuleHandleW("ztk_hourdial.sfx") finds the dialog
// template; the code under test is the copy linked into the test program.
#ifndef PICKER_TESTS_PICKER_FIXTURE_H
#define PICKER_TESTS_PICKER_FIXTURE_H

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "coredll.h"
#include "fake_services.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "linkage/linkage.h"
#include "message_sequence.h"
#include "narrow.h"
#include "picker/picker.h"

namespace picker_test {

using testsupport::Narrow;

// The record GetInstanceData hands out lives in the shared fake host.
inline PickerInstance& g_record = fakehost::TheState().record;
inline HostServices g_services;
inline ExtensionGlobals g_globals;

// The two ways the picker can lack what it reads from the host: no current
// record, or no globals block behind entry 2.
struct MissingHostData {
    const char* what;
    bool record;   // a current record
    bool globals;  // a globals block
};
inline const MissingHostData MISSING_HOST_DATA[] = {{"no current record", false, true},
                                                     {"no globals block", true, false}};

// What the fake host offers: the record and the globals block, or not.
inline void OfferHostData(bool record, bool globals) {
    fakehost::TheState().current = record ? &g_record : nullptr;
    g_ExtLinkage.Entry[ENTRY_GLOBALS] = globals ? reinterpret_cast<uintptr_t>(&g_globals) : 0;
}

// Runs once per test when the owner window receives WM_APP: the test's look
// at the open dialog and its user actions, from inside the modal loop.
inline std::function<void()> g_inLoop;
inline int g_inLoopRuns = 0;

inline LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        g_inLoopRuns++;
        if (g_inLoop) g_inLoop();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}


// What the three lists received while the picker's WM_INITDIALOG ran (the
// lists are subclassed just before it), every message in order, and the
// texts of their LB_ADDSTRING messages by list id.
inline testsupport::Recorder g_lists;
inline std::map<int, std::vector<std::string>> g_added;
inline bool g_recordLists = false;
inline WNDPROC g_listProcs[3];
inline bool g_fill = true;  // false: create the dialog from the template unfilled

inline int ListSlot(int id) { return id - IDC_HOUR_LIST; }

inline LRESULT CALLBACK RecordingListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    int id = GetDlgCtrlID(list);
    if (g_recordLists) {
        g_lists.Add(list, message, wParam, lParam);
        if (message == LB_ADDSTRING)
            g_added[id].push_back(Narrow(reinterpret_cast<const WCHAR*>(lParam)));
    }
    return CallWindowProcW(g_listProcs[ListSlot(id)], list, message, wParam, lParam);
}

// Subclasses the three lists, then hands every message to the picker's own
// procedure (or, unfilled, answers WM_INITDIALOG itself).
inline INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_lists.Clear();
        g_added.clear();
        for (int id = IDC_HOUR_LIST; id <= IDC_MINUNIT_LIST; id++) {
            HWND list = GetDlgItem(dialog, id);
            g_listProcs[ListSlot(id)] = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(list, GWL_WNDPROC));
            SetWindowLongPtrW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingListProc));
        }
        if (!g_fill) return TRUE;
        g_recordLists = true;
        INT_PTR result = PickerDialogProc(dialog, message, wParam, lParam);
        g_recordLists = false;
        return result;
    }
    return PickerDialogProc(dialog, message, wParam, lParam);
}

// The module file beside the test program, opened as this build's layer
// opens it: the device's PE file through LoadLibraryW, the ELF file through
// dlopen. Null when it does not load.
inline void* OpenModuleFile() {
#if defined(SFX_DEVICE_MODULE)
    return LoadLibraryW(u"./ztk_hourdial.sfx");
#else
    void* module = dlopen("./ztk_hourdial.sfx", RTLD_NOW | RTLD_LOCAL);
    if (!module) fprintf(stderr, "dlopen: %s\n", dlerror());
    return module;
#endif
}


// Closes what OpenModuleFile opened; true when it was closed.
inline bool CloseModuleFile(void* module) {
#if defined(SFX_DEVICE_MODULE)
    return FreeLibrary((HMODULE)module) != FALSE;
#else
    return dlclose(module) == 0;
#endif
}


class PickerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!module_) module_ = OpenModuleFile();
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = u"PickerTestOwner";
            registered = RegisterClassW(&wc) != 0;
        }
    }

    void SetUp() override {
        ASSERT_NE(module_, nullptr) << "the module file ztk_hourdial.sfx did not load";
        fakehost::Reset();
        std::memset(&g_services, 0, sizeof g_services);
        g_services.GetInstanceData = fakehost::CountedGetInstanceData;
        g_services.MemAlloc = fakehost::MemAlloc;
        g_services.MemFree = fakehost::MemFree;
        std::memset(&g_record, 0, sizeof g_record);
        g_record.TimeFormat = DEFAULT_TIME_FORMAT;
        g_record.Enabled = 1;
        g_record.StartPos = 4;
        g_globals = ExtensionGlobals{DEFAULT_TIME_FORMAT, 0, 0};
        savedServices_ = g_ExtLinkage.Entry[ENTRY_SERVICES];
        savedGlobals_ = g_ExtLinkage.Entry[ENTRY_GLOBALS];
        g_ExtLinkage.Entry[ENTRY_SERVICES] = reinterpret_cast<uintptr_t>(&g_services);
        g_ExtLinkage.Entry[ENTRY_GLOBALS] = reinterpret_cast<uintptr_t>(&g_globals);
        g_inLoop = nullptr;
        g_inLoopRuns = 0;
        g_lists.Clear();
        g_added.clear();
        g_recordLists = false;
        g_fill = true;

        owner_ = CreateWindowExW(0, u"PickerTestOwner", u"Form", WS_POPUP | WS_VISIBLE, 0, 0, 240,
                                 268, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        SetActiveWindow(owner_);
        DrainQueue();
    }

    void TearDown() override {
        if (owner_) DestroyWindow(owner_);
        DrainQueue();
        g_ExtLinkage.Entry[ENTRY_SERVICES] = savedServices_;
        g_ExtLinkage.Entry[ENTRY_GLOBALS] = savedGlobals_;
        EXPECT_EQ(fakehost::BlocksOut(), 0) << "blocks from MemAlloc left unfreed";
        EXPECT_EQ(fakehost::TheState().strayFrees, 0) << "MemFree of a block not handed out";
    }

    // Removes whatever earlier steps left in the thread's queue, WM_QUIT too.
    static void DrainQueue() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The picker dialog as FillPicker left it, created from the module's
    // template over the owner; null when none was created.
    HWND OpenFilled(int32_t hourMode, int32_t minuteMode, uint8_t startPos, int32_t initHour,
                    int32_t initMinute) {
        g_record.HMode = hourMode;
        g_record.MMode = minuteMode;
        g_record.StartPos = startPos;
        g_globals.InitHour = initHour;
        g_globals.InitMinute = initMinute;
        SetActiveWindow(owner_);
        HWND owner = nullptr;
        HWND dialog = CreatePickerDialog(PICKER_MODULE_NAME, &owner, IDD_PICKER, "Picker",
                                         RecordingDialogProc);
        EXPECT_EQ(owner, owner_) << "the active window becomes the owner";
        return dialog;
    }

    static void* module_;
    HWND owner_ = nullptr;
    uintptr_t savedServices_ = 0;
    uintptr_t savedGlobals_ = 0;
};

inline void* PickerTest::module_ = nullptr;


/* ---- Reading the dialog ---------------------------------------------- */

// Every item of a list box, in order.
inline std::vector<std::string> ListItems(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> items;
    if (!list) return items;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(static_cast<size_t>(length > 0 ? length : 0));
        items.push_back(Narrow(text));
    }
    return items;
}

inline LRESULT ListMessage(HWND dialog, int id, UINT message) {
    return SendMessageW(GetDlgItem(dialog, id), message, 0, 0);
}

inline std::string ItemText(HWND window) {
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return Narrow(std::u16string(text));
}

// A control's rectangle in the dialog's client coordinates.
inline RECT ClientRectOf(HWND dialog, int id) {
    RECT box{};
    GetWindowRect(GetDlgItem(dialog, id), &box);
    POINT topLeft{box.left, box.top};
    POINT bottomRight{box.right, box.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace picker_test

#endif
