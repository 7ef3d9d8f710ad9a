// cli_opens.cpp: the reasons a tap opens no picker.
#include "cli_opens.h"

#include <ctype.h>

namespace cli {

long ReadLikeModule(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isspace((unsigned char)text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && isdigit((unsigned char)text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > 0x7FFFFFFFLL) v = 0x80000000LL;  // keeps out-of-range values out of range
    }
    return (long)(negative ? -v : v);
}


uint16_t BoundField(const FormSpec& form, const PickerSpec& picker, long* number) {
    if (number) *number = 0;
    auto found = picker.Properties.find("EDITCTRL");
    if (found == picker.Properties.end()) return 0;
    const std::string& ref = found->second;
    if (ref.size() != 10 || ref[0] != '%' || ref[1] != 'F' || ref[5] != '.' || ref[6] != 'C') return 0;
    uint16_t n = (uint16_t)(unsigned long)ReadLikeModule(ref.substr(7));
    if (number) *number = n;
    return form.FindEdit(n) ? n : 0;
}


uint16_t TappedField(const FormSpec& form, const Step& tap) {
    if (tap.Kind == StepKind::TAP_FIELD) return tap.Field;
    if (tap.Kind != StepKind::TAP_POINT) return 0;
    for (const EditSpec& e : form.Edits)
        if (tap.X >= e.Left && tap.X < e.Right && tap.Y >= e.Top && tap.Y < e.Bottom) return e.Number;
    return 0;
}


std::string ShutReason(const FormSpec& form, const Step& tap, const TapState& state) {
    if (tap.Kind == StepKind::TAP_POINT && !TappedField(form, tap))
        return "the tap at " + std::to_string(tap.X) + " " + std::to_string(tap.Y) + " hits no field";
    uint16_t field = TappedField(form, tap);
    if (!field) return std::string();
    const PickerSpec* picker = nullptr;
    for (const PickerSpec& p : form.Pickers)
        if (!picker && BoundField(form, p) == field) picker = &p;
    const std::string who = "field " + std::to_string(field);
    if (!picker) return "no picker binds " + who;
    if (state.HadFocus) return who + " has the focus already: its picker opens when it takes the focus";
    auto value = [picker](const char* name, long missing) {
        auto at = picker->Properties.find(name);
        return at == picker->Properties.end() ? missing : ReadLikeModule(at->second);
    };
    if (state.SettingsKnown && value("ENABLED", 1) == 0)
        return who + "'s picker " + std::to_string(picker->Number) + " is disabled (ENABLED=0)";
    if (state.SettingsKnown && value("EMPTYONLY", 0) != 0 && state.Text && !state.Text->empty())
        return who + " holds text and its picker " + std::to_string(picker->Number) +
               " opens only on an empty field (EMPTYONLY=1)";
    return std::string();
}

}  // namespace cli
