// fuzz_host.cpp: the shared part of the fuzz targets that run the module
// through the host.
#include "fuzz_host.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "coredll_auto.h"
#include "fuzz_check.h"

namespace fuzzhost {

namespace {

// The module file's two exports, found once.
struct Exports {
    sfxhost::LinkageView* linkage;
    sfxhost::LoadHandler onLoad;
};

const Exports& ModuleExports() {
    static Exports exports = [] {
        ModuleFile();
        void* module = dlopen(ModuleFile().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        FUZZ_CHECK(module != nullptr, "the module file is not mapped");
        Exports e;
        e.linkage = (sfxhost::LinkageView*)dlsym(module, "g_ExtLinkage");
        e.onLoad = (sfxhost::LoadHandler)dlsym(module, "OnExtensionLoad");
        FUZZ_CHECK(e.linkage && e.onLoad, "the module file lacks its exports");
        return e;
    }();
    return exports;
}

}  // namespace


const std::string& ModuleFile() {
    static std::string path = [] {
        char self[PATH_MAX] = {0};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string dir = n > 0 ? std::string(self, (size_t)n) : std::string("./x");
        dir = dir.substr(0, dir.rfind('/'));
        std::string file = dir + "/ztk_hourdial.sfx";
        FUZZ_CHECK(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr, "cannot map %s: %s",
                   file.c_str(), dlerror());
        return file;
    }();
    return path;
}


// The host is handed the mapped module's record and load function rather
// than the file: opening the file anew (a stat, the layer's look at its
// headers) cost more than the rest of a short input.
void LoadModule(sfxhost::Host& host) {
    const Exports& exports = ModuleExports();
    host.Attach(exports.linkage, exports.onLoad);
    int32_t loaded = host.Start();
    FUZZ_CHECK(loaded == 1, "OnExtensionLoad returned %d", loaded);
}


KeptForm& TheKeptForm(bool secondField) {
    static KeptForm* kept = [secondField] {
        KeptForm* k = new KeptForm;
        testscene::AddSceneForm(k->host, *k, "", secondField);
        testscene::AddScenePicker(k->host, *k, {});
        return k;
    }();
    return *kept;
}


void Finish(sfxhost::Host& host) {
    host.Unload();
    std::string verdict = host.Verdict();
    FUZZ_CHECK(verdict == "clean", "%s", verdict.c_str());
    FUZZ_CHECK(!PickerOpen(), "a picker dialog outlived its call");
    AutoSetDialogTemplateBound(0);
    AutoResetWindows();
    AutoResetTimeAndLocale();
    host.Reset();
}


bool ReadRecord(sfxhost::Host& host, uint32_t control, sfxhost::PickerRecordView* out) {
    const void* record = host.InstanceData(control);
    if (!record) return false;
    const sfxhost::Block* block = host.Memory().Find(record);
    FUZZ_CHECK(block && !block->Freed && block->Size >= sizeof *out,
               "the instance data is no live block of %zu bytes", sizeof *out);
    memcpy(out, record, sizeof *out);
    return true;
}


void CheckRecord(const sfxhost::PickerRecordView& r) {
    FUZZ_CHECK(r.UseCurrTime <= 1 && r.AllowEdits <= 1 && r.EmptyOnly <= 1 && r.Enabled <= 1,
               "flags %u %u %u %u", r.UseCurrTime, r.AllowEdits, r.EmptyOnly, r.Enabled);
    FUZZ_CHECK(r.StartPos <= sfxhost::STARTPOS_MAX - 1, "StartPos %u", r.StartPos);
    FUZZ_CHECK(r.HMode >= 0 && r.HMode <= sfxhost::HMODE_MAX, "HMode %d", r.HMode);
    FUZZ_CHECK(sfxhost::IsMinuteMode(r.MMode), "MMode %d", r.MMode);
    bool labels = false;
    for (int value : sfxhost::HOURLABELS_VALUES)
        labels = labels || r.HourLabels == (value ^ sfxhost::HOURLABELS_STORED_AS);
    FUZZ_CHECK(labels, "HourLabels %u", r.HourLabels);
    FUZZ_CHECK(memchr(r.FormTitle, 0, sizeof r.FormTitle) != nullptr,
               "FormTitle not terminated within its 32 bytes");
}


namespace {

// The user's actions, in order; the last one closes the dialog.
struct User {
    std::vector<uint8_t> steps;
    size_t next = 0;
    int idleAfterClosing = 0;
};
User g_user;

HWND PickerDialog() {
    return AutoFindWindow("#32770", nullptr);
}


// One action on the open dialog: a row of a list, a key, a tap anywhere.
void Act(HWND dialog, uint8_t step, uint8_t detail) {
    static const int LISTS[] = {sfxhost::DIALOG_HOUR_LIST, sfxhost::DIALOG_MINUTE_LIST, sfxhost::DIALOG_UNIT_LIST};
    static const UINT KEYS[] = {VK_UP, VK_DOWN, VK_TAB, VK_LEFT, VK_RIGHT, VK_SPACE, VK_HOME};
    switch (step % 5) {
    case 0: case 1:
        AutoTapListRow(GetDlgItem(dialog, LISTS[detail % 3]), detail / 3 % 24);
        break;
    case 2:
        AutoKey(KEYS[detail % (sizeof KEYS / sizeof KEYS[0])], (detail & 0x80) != 0);
        break;
    case 3:
        AutoTap(detail % 240, (detail * 7) % 320);
        break;
    default:
        AutoType((detail & 1) ? "1" : "a");
        break;
    }
}


bool UserAtIdle() {
    HWND dialog = PickerDialog();
    if (!dialog) return false;  // nothing to do: the hook goes
    if (g_user.next < g_user.steps.size()) {
        uint8_t step = g_user.steps[g_user.next];
        uint8_t detail = g_user.next + 1 < g_user.steps.size() ? g_user.steps[g_user.next + 1] : 0;
        g_user.next += 2;
        Act(dialog, step, detail);
        return true;
    }
    // Closing: OK or Cancel, by key or by tapping the button, then the
    // dialog's own Cancel command should it still be there.
    int closing = g_user.idleAfterClosing++;
    FUZZ_CHECK(closing < 8, "the picker stays open after the user closed it");
    uint8_t how = g_user.steps.empty() ? 0 : g_user.steps.back();
    if (closing == 0) {
        switch (how % 4) {
        case 0: AutoKey(VK_RETURN); break;
        case 1: AutoKey(VK_ESCAPE); break;
        case 2: AutoTapWindow(GetDlgItem(dialog, IDOK)); break;
        default: AutoTapWindow(GetDlgItem(dialog, IDCANCEL)); break;
        }
    } else {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    return true;
}

}  // namespace


void ArmUser(FuzzedDataProvider& input) {
    g_user = User();
    size_t count = input.ConsumeIntegralInRange<size_t>(0, 8);
    for (size_t i = 0; i < count; i++) {
        g_user.steps.push_back(input.ConsumeIntegral<uint8_t>());
        g_user.steps.push_back(input.ConsumeIntegral<uint8_t>());
    }
    g_user.steps.push_back(input.ConsumeIntegral<uint8_t>());  // how the user closes it
    AutoSetIdleHook(UserAtIdle);
}


void RefuseDialogs() {
    AutoSetDialogTemplateBound(1);  // shorter than any template's header
}


bool PickerOpen() {
    return PickerDialog() != nullptr;
}


void CheckPicked(int32_t seconds, int32_t hourMode, int32_t minuteMode) {
    if (seconds == -1) return;
    int32_t hours = seconds / 3600, minutes = seconds % 3600;
    int32_t lastHour = hourMode == 0 ? 23 : hourMode;
    FUZZ_CHECK(seconds >= 0 && hours <= lastHour && minutes % 60 == 0,
               "picked %d seconds under hour mode %d", seconds, hourMode);
    minutes /= 60;
    int32_t step = minuteMode == 0 ? 1 : minuteMode;
    FUZZ_CHECK(minutes < 60 && minutes % step == 0, "picked minute %d under minute mode %d",
               minutes, minuteMode);
}


void MaybeFixClock(FuzzedDataProvider& input) {
    if (!input.ConsumeBool()) return;
    SYSTEMTIME now = {2024, 3, 2, 5, input.ConsumeIntegralInRange<WORD>(0, 23),
                      input.ConsumeIntegralInRange<WORD>(0, 59), 42, 500};
    AutoSetFixedClock(now);
}


std::string SomeText(FuzzedDataProvider& input, size_t longest) {
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        return "";
    case 1:
        return std::to_string(SomeInt(input));
    case 2: {  // a control reference, right or wrong in one place
        std::string ref = "%F001.C012";
        ref[2 + input.ConsumeIntegralInRange<int>(0, 2)] = input.ConsumeIntegral<char>();
        for (int i = 7; i < 10; i++) ref[i] = input.ConsumeIntegral<char>();
        if (input.ConsumeBool()) ref[input.ConsumeIntegralInRange<int>(0, 9)] = input.ConsumeIntegral<char>();
        if (input.ConsumeBool()) ref.resize(input.ConsumeIntegralInRange<size_t>(0, 12), '1');
        return ref;
    }
    case 3: {  // a long run of one character
        size_t n = input.ConsumeIntegralInRange<size_t>(0, longest);
        return std::string(n, (char)input.ConsumeIntegralInRange<int>(1, 255));
    }
    case 4:
        return " \t" + std::to_string(SomeInt(input)) + input.ConsumeRandomLengthString(8);
    default:
        return input.ConsumeRandomLengthString(longest);
    }
}


int32_t SomeInt(FuzzedDataProvider& input) {
    static const int32_t EDGES[] = {0, 1, -1, 2, 5, 6, 7, 9, 10, 11, 15, 23, 24, 59, 60, 99, 100,
                                    101, 3600, 5400, 86399, 86400, 3596399, 3596400, -60, -61,
                                    -360000, INT32_MIN, INT32_MAX, INT32_MIN + 1};
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: return EDGES[input.ConsumeIntegralInRange<size_t>(0, sizeof EDGES / sizeof EDGES[0] - 1)];
    case 1: return input.ConsumeIntegralInRange<int32_t>(-200, 200);
    default: return input.ConsumeIntegral<int32_t>();
    }
}

}  // namespace fuzzhost


// Maps the module before the first input, so that libFuzzer counts its
// coverage from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::ModuleFile();
    return 0;
}
