// dialog_template.cpp: the layer's dialog-template reader on arbitrary
// bytes. The bytes lie at the end of a heap block of exactly their size and
// the layer is told that bound (AutoSetDialogTemplateBound), so a read past
// the template is an AddressSanitizer report, and a template that needs
// more bytes than it has must be refused with ERROR_INVALID_PARAMETER. A
// dialog that is made must be a real window with at most as many controls
// as the template counts; destroying it must leave no window behind.
#include <stdlib.h>
#include <string.h>

#include <fuzzer/FuzzedDataProvider.h>

#include "coredll_auto.h"
#include "fuzz_check.h"

namespace {

int g_initAnswer = 0;  // what the procedure answers WM_INITDIALOG: 0, 1, or 2 to destroy
int g_initCalls = 0;

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    g_initCalls++;
    if (g_initAnswer == 2) {
        DestroyWindow(dialog);
        return FALSE;
    }
    return g_initAnswer;
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the owner and the procedure's answer; the rest
    // is the template.
    uint8_t choice = data[0];
    size_t length = size - 1;
    unsigned char* bytes = (unsigned char*)malloc(length ? length : 1);
    memcpy(bytes, data + 1, length);

    HWND owner = nullptr;
    if (choice & 1) {
        owner = CreateWindowExW(0, u"STATIC", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                                nullptr, nullptr, nullptr, nullptr);
        FUZZ_CHECK(owner != nullptr, "no owner window");
    }
    g_initAnswer = (choice >> 1) % 3;
    g_initCalls = 0;
    AutoSetDialogTemplateBound(length ? length : 1);
    if (!length) bytes[0] = 0;  // a one-byte template: cut in its first field
    SetLastError(0);
    HWND dialog = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)bytes, owner,
                                             (choice & 8) ? Procedure : nullptr, 0);
    DWORD error = GetLastError();

    WORD count = 0;
    if (length >= 10) memcpy(&count, bytes + 8, sizeof count);
    if (dialog) {
        FUZZ_CHECK(IsWindow(dialog), "CreateDialogIndirectParamW gave a handle that is no window");
        FUZZ_CHECK(length >= 18, "a dialog from %zu bytes, shorter than the header", length);
        // A template may name a class of its own (an atom), whose window
        // procedure never passes WM_INITDIALOG on to the dialog procedure:
        // only a procedure that ran can have destroyed the dialog.
        FUZZ_CHECK(g_initAnswer != 2 || g_initCalls == 0, "a dialog its procedure destroyed");
        size_t children = AutoChildWindows(dialog).size();
        FUZZ_CHECK(children <= count, "%zu controls from a template of %u items", children, count);
        DWORD style = (DWORD)GetWindowLongW(dialog, GWL_STYLE);
        if ((style & (WS_POPUP | WS_CHILD)) == WS_POPUP)
            FUZZ_CHECK(GetParent(dialog) == owner, "the pop-up dialog's owner is not the one given");
        DestroyWindow(dialog);
        FUZZ_CHECK(!IsWindow(dialog), "the dialog outlived DestroyWindow");
    } else if (length < 18) {
        FUZZ_CHECK(error == ERROR_INVALID_PARAMETER, "a %zu-byte template refused with error %u",
                   length, (unsigned)error);
    }
    if (owner) DestroyWindow(owner);
    FUZZ_CHECK(AutoTopLevelWindows().empty(), "%zu windows left behind",
               AutoTopLevelWindows().size());
    AutoSetDialogTemplateBound(0);
    AutoResetWindows();
    free(bytes);
    return 0;
}
