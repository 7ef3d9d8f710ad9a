// form_scene.h: the one scene the module's end-to-end tests play in: the
// built module file loaded by the host stand-in, form 1 with two edit fields
// (numbers 12 and 13, the first holding a time) and a picker control (number
// 3). The scene only builds and ends; the input comes from a driver beside
// it: the layer's automation on Linux and the device, SendInput on the real
// Windows API. At its end the host's verdict must be "clean": every text the
// host handed over freed once, nothing else freed, no breach of contract.
#ifndef TESTS_SUPPORT_FORM_SCENE_H
#define TESTS_SUPPORT_FORM_SCENE_H

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene_builder.h"
#include "sfxhost/host.h"

namespace testscene {

// The module file, beside the test program in the build folder.
const char MODULE_FILE[] = "ztk_hourdial.sfx";

// What the filter saw of a tap on a field, whichever driver made it: the
// button-down on the field's window and the field's EN_SETFOCUS, with every
// message left unhandled (the flag the host set cleared) and, when current
// is given, each with that control current.
inline ::testing::AssertionResult FilterSawTheTap(const sfxhost::Host& host, uint32_t field,
                                                  uint16_t number, uint32_t current = 0) {
    bool tap = false, setfocus = false;
    auto result = ::testing::AssertionFailure();
    bool failed = false;
    for (const sfxhost::FilterCall& call : host.FilterCalls()) {
        if (call.Handled != 0) {
            result << "message 0x" << std::hex << call.Message << std::dec << " left handled "
                   << int(call.Handled) << "\n";
            failed = true;
        }
        if (current && call.Control != current) {
            result << "message 0x" << std::hex << call.Message << std::dec << " with control "
                   << call.Control << " current, not " << current << "\n";
            failed = true;
        }
        if (call.Message == WM_LBUTTONDOWN && call.Window == host.ControlWindow(field)) tap = true;
        if (call.Message == WM_COMMAND && HIWORD(call.WParam) == EN_SETFOCUS &&
            LOWORD(call.WParam) == number)
            setfocus = true;
    }
    if (!tap) result << "no button-down on the field\n", failed = true;
    if (!setfocus) result << "no EN_SETFOCUS from the field\n", failed = true;
    if (failed) return result;
    return ::testing::AssertionSuccess();
}

class FormScene : public SceneIds {
public:
    FormScene() : host_(new sfxhost::Host) {}

    sfxhost::Host& host() { return *host_; }
    const sfxhost::Host& host() const { return *host_; }

    // A fresh host with the module file opened and started (Load), or only
    // opened, its record as the system loaded it (Open).
    ::testing::AssertionResult Load() { return Fresh(host().Load(MODULE_FILE)); }
    ::testing::AssertionResult Open() { return Fresh(host().Open(MODULE_FILE)); }

    // Form 1 and its two edit fields, the first holding fieldText.
    void AddForm(const std::string& fieldText = "9:05 PM") { AddSceneForm(host(), *this, fieldText); }

    // Picker control 3 with these properties.
    uint32_t AddPicker(const Properties& properties) {
        return AddScenePicker(host(), *this, properties);
    }

    // The whole scene, loaded and started, not yet running.
    ::testing::AssertionResult Build(const Properties& properties,
                                     const std::string& fieldText = "9:05 PM") {
        ::testing::AssertionResult loaded = Load();
        if (!loaded) return loaded;
        AddForm(fieldText);
        AddPicker(properties);
        return ::testing::AssertionSuccess();
    }

    // The form opened, its start-up messages handled and the filter's calls
    // so far forgotten; with record, the host records every call from here.
    ::testing::AssertionResult Run(bool record) {
        if (!host().OpenForm(form)) return ::testing::AssertionFailure() << "the form did not open";
#if defined(_WIN32)
        SetForegroundWindow(host().FormWindow(form));
#endif
        host().RunMessages();
        host().ClearFilterCalls();
        if (record) host().Record(true);
        return ::testing::AssertionSuccess();
    }

    // Closes the form, unloads the module and asks the host for its verdict.
    // On the real Windows API the closing form's messages are handled first.
    void End() {
        if (ended_) return;
        ended_ = true;
        if (form) host().CloseForm(form);
#if defined(_WIN32)
        host().RunMessages();
#endif
        host().Unload();
        EXPECT_EQ(host().Verdict(), "clean");
    }
    bool Ended() const { return ended_; }

    // The scene held ends and goes; a fresh one takes its place, the whole
    // scene built and, with run, running and recording. The held scene is
    // there even when the building fails, for its host's load error.
    static ::testing::AssertionResult Begin(std::unique_ptr<FormScene>& held,
                                            const Properties& properties,
                                            const std::string& fieldText = "9:05 PM",
                                            bool run = true) {
        End(held);
        held.reset(new FormScene);
        ::testing::AssertionResult built = held->Build(properties, fieldText);
        if (!built || !run) return built;
        return held->Run(true);
    }

    // The scene held, if any, ends (the verdict checked) and goes.
    static void End(std::unique_ptr<FormScene>& held) {
        if (!held) return;
        held->End();
        held.reset();
    }

    // Recorded calls of one slot, in order.
    std::vector<sfxhost::ServiceCall> CallsOf(int slot) const {
        std::vector<sfxhost::ServiceCall> calls;
        for (const sfxhost::ServiceCall& call : host().Calls())
            if (call.Slot == slot) calls.push_back(call);
        return calls;
    }

private:
    ::testing::AssertionResult Fresh(bool loaded) {
        if (loaded) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << host().LoadError();
    }

    std::unique_ptr<sfxhost::Host> host_;
    bool ended_ = false;
};

}  // namespace testscene

#endif
