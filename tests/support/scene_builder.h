// scene_builder.h: the form the module's scenes stand on, built on any host
// (the tests' FormScene, the fuzz targets' kept form): form 1 with the
// bound edit field 12, the other edit field 13 and the picker control 3.
// Needs nothing beside the host.
#ifndef TESTS_SUPPORT_SCENE_BUILDER_H
#define TESTS_SUPPORT_SCENE_BUILDER_H

#include <stdint.h>

#include <map>
#include <string>

#include "sfxhost/host.h"

namespace testscene {

using Properties = std::map<std::string, std::string>;

// Where the two fields stand on the form.
const sfxhost::Rect FIELD_RECT{10, 20, 110, 40};
const sfxhost::Rect OTHER_FIELD_RECT{10, 60, 110, 80};

// The scene's form and controls, for the fixtures that name them.
struct SceneIds {
    int form = 0;
    uint32_t edit = 0, other = 0, picker = 0;
};

// Form 1 and its edit field 12 holding fieldText; with otherField, the
// empty edit field 13 too (other stays 0 without it).
inline void AddSceneForm(sfxhost::Host& host, SceneIds& ids, const std::string& fieldText,
                         bool otherField = true) {
    ids.form = host.AddForm("Form");
    ids.edit = host.AddEdit(ids.form, 12, fieldText, FIELD_RECT);
    if (otherField) ids.other = host.AddEdit(ids.form, 13, "", OTHER_FIELD_RECT);
}

// Picker control 3 on the scene's form, with these properties.
inline uint32_t AddScenePicker(sfxhost::Host& host, SceneIds& ids, const Properties& properties) {
    ids.picker = host.AddExtension(ids.form, 3, properties);
    return ids.picker;
}

}  // namespace testscene

#endif
