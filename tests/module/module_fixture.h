// module_fixture.h: the module's tests load the built module file through the
// host, the way the host forms runtime does, in the shared form scene (not
// running: no windows), and finish every test with the host's verdict: no
// violation, no block left with the module.
#ifndef TESTS_MODULE_FIXTURE_H
#define TESTS_MODULE_FIXTURE_H

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "form_scene.h"
#include "sfxhost/host.h"

namespace moduletest {

using testscene::MODULE_FILE;


// The module opened but not yet started: the record as the system loaded it.
class OpenModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scene.Open()); }

    // Unloads the module and asks the host for its verdict.
    void TearDown() override { scene.End(); }

    testscene::FormScene scene;
    sfxhost::Host& host = scene.host();
};


// The module loaded, with a form holding two edit controls (numbers 12 and
// 13) that picker controls can be bound to.
class LoadedModule : public OpenModule, protected testscene::SceneIds {
protected:
    void SetUp() override {
        OpenModule::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(host.Start(), 1);
        scene.AddForm();
        static_cast<testscene::SceneIds&>(*this) = scene;
    }

    // A picker control with these properties, its instance created.
    uint32_t MakePicker(const std::map<std::string, std::string>& properties) {
        uint32_t picker = host.AddExtension(form, 3, properties);
        host.CreateInstance(picker);
        pickers.push_back(picker);
        return picker;
    }

    // Instances a test left alive go the way a closing form sends them.
    void TearDown() override {
        for (uint32_t picker : pickers)
            if (host.InstanceData(picker)) host.DestroyInstance(picker);
        OpenModule::TearDown();
    }

    // The control's record as the module holds it, or all zero bytes with a
    // failure when the module holds none of the documented size.
    sfxhost::PickerRecordView Record(uint32_t picker) {
        sfxhost::PickerRecordView view;
        memset(&view, 0, sizeof view);
        const void* record = host.InstanceData(picker);
        const sfxhost::Block* block = host.Memory().Find(record);
        if (!record || !block || block->Freed || block->Size < sizeof view) {
            ADD_FAILURE() << "no live record of " << sizeof view << " bytes for the control";
            return view;
        }
        memcpy(&view, record, sizeof view);
        return view;
    }

    std::vector<uint32_t> pickers;
};

}  // namespace moduletest

#endif
