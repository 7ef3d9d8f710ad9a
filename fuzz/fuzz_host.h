// fuzz_host.h: what the fuzz targets that drive the module through the host
// share: the module file pinned for the process, a host ready for each
// input, the guard conditions of a picker record, a user who ends every
// picker that opens, and the closing verdict (no violation, no block left).
#ifndef FUZZ_HOST_H
#define FUZZ_HOST_H

#include <stdint.h>

#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "scene_builder.h"
#include "sfxhost/host.h"

namespace fuzzhost {

// The module file beside the fuzz program. The first call maps it for the
// life of the process, so that each input's host loads it (OnExtensionLoad,
// a fresh ledger) without mapping it again.
const std::string& ModuleFile();

// A host attached to the mapped module's record and started (OnExtensionLoad
// called, a fresh ledger); aborts when that fails.
void LoadModule(sfxhost::Host& host);

// The host and form of the targets that keep one for the process, made at
// the first call (making a host and its form anew cost more than a short
// input): the bound field 12, a second edit field 13 when secondField is
// true (other is 0 without it), and the picker control 3. Each input gives
// them their texts (Host::SetText) and the picker its properties
// (Host::SetProperties); Finish resets the host for the next one.
struct KeptForm : testscene::SceneIds {
    sfxhost::Host host;
};
KeptForm& TheKeptForm(bool secondField);

// Unloads, aborts unless the host's verdict is clean, and puts the windows,
// clock and locale back for the next input; the host is reset (Host::Reset),
// ready for the next input on the same forms.
void Finish(sfxhost::Host& host);

// The control's record as the module keeps it; aborts unless it is a live
// block of at least the documented size. Null when the host holds none.
bool ReadRecord(sfxhost::Host& host, uint32_t control, sfxhost::PickerRecordView* out);

// Aborts when a record breaks a guard condition: flags 0 or 1, StartPos at
// most 9, HMode 0 to 100, MMode one of 0, 5, 6, 10, 15, FormTitle terminated
// within its 32 bytes.
void CheckRecord(const sfxhost::PickerRecordView& record);

// Arms a user for the next picker: a few taps and keys chosen by the input,
// then OK or Cancel. Runs as the layer's idle hook, so the modal loop never
// waits; aborts if a picker stays open after the user has closed it.
void ArmUser(FuzzedDataProvider& input);

// Makes every dialog template unreadable to the layer until Finish: the
// module's picker then cannot be created and its invocation yields -1 at
// once. The targets that fuzz the methods and the filter run so, and the
// picker itself runs in fuzz_picker; a dialog per input would cost ten
// times the rest of the input.
void RefuseDialogs();

// True while a picker dialog is on the screen.
bool PickerOpen();

// Aborts when a seconds result of the picker is neither -1 nor a time the
// modes allow: hours 0 to 23 (hourMode 0) or 0 to hourMode, minutes in the
// steps of the minute mode.
void CheckPicked(int32_t seconds, int32_t hourMode, int32_t minuteMode);

// When the input says so, fixes the clock at an hour and minute it chooses
// (on one day, with seconds and milliseconds that a reading must drop);
// otherwise the clock stays as it is.
void MaybeFixClock(FuzzedDataProvider& input);

// A text for a property or an argument: empty, numbers of every sign and
// size, control references of every shape, long runs, control characters
// and bytes above 0x7F.
std::string SomeText(FuzzedDataProvider& input, size_t longest = 300);

// A signed 32-bit value, the edges and the small values more often.
int32_t SomeInt(FuzzedDataProvider& input);

}  // namespace fuzzhost

#endif
