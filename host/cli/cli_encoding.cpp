// cli_encoding.cpp: file texts to host texts and back.
#include "cli_encoding.h"

#include <stdio.h>

#include "cli_driver.h"

namespace cli {

using sfxhost::Utf16ToUtf8;
using sfxhost::Utf8ToUtf16;
using sfxhost::WideToCodePage;

namespace {

// The UTF-16 text in the code page; false when a unit had to become the
// default character (or nothing could be converted).
bool Encode(const std::vector<WCHAR>& wide, UINT code_page, std::string* out) {
    if (wide.empty()) return true;
    BOOL used_default = FALSE;
    int bytes = WideToCodePage(code_page, wide.data(), (int)wide.size(), nullptr, 0, &used_default);
    if (bytes <= 0 || used_default) return false;
    std::string text((size_t)bytes, '\0');
    WideToCodePage(code_page, wide.data(), (int)wide.size(), &text[0], bytes, &used_default);
    if (used_default) return false;
    *out += text;
    return true;
}


// The first character of the UTF-16 text the code page has no form for.
std::string Unencodable(const std::vector<WCHAR>& wide, UINT code_page) {
    for (size_t i = 0; i < wide.size(); ++i) {
        size_t n = (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) ? 2 : 1;
        std::vector<WCHAR> one(wide.begin() + (long)i, wide.begin() + (long)(i + n));
        std::string ignored;
        if (!Encode(one, code_page, &ignored)) {
            uint32_t c = n == 2 ? 0x10000 + (((uint32_t)wide[i] - 0xD800) << 10) + ((uint32_t)wide[i + 1] - 0xDC00)
                                : (uint32_t)(uint16_t)wide[i];
            char code[16];
            snprintf(code, sizeof code, "U+%04X", (unsigned)c);
            return "'" + Utf16ToUtf8(one.data(), one.size()) + "' (" + code + ")";
        }
        i += n - 1;
    }
    return "a character";
}

}  // namespace


// A character each built-in code page has, and whether the system converts it.
std::string CodePageProblem(UINT code_page) {
    const WCHAR probe = code_page == 949 ? (WCHAR)0xC624 : code_page == 932 ? (WCHAR)0x5348 : (WCHAR)0x00E9;
    char bytes[4];
    BOOL used_default = FALSE;
    int n = WideToCodePage(code_page, &probe, 1, bytes, sizeof bytes, &used_default);
    if (n > 0 && !used_default) return std::string();
    return "this system cannot convert texts of code page " + std::to_string(code_page) +
           " (the C library has no converter for it)";
}


bool ToHostText(const std::string& text, UINT code_page, std::string* host, std::string* why) {
    std::string out, run;
    auto flush = [&]() {
        if (run.empty()) return true;
        std::vector<WCHAR> wide = Utf8ToUtf16(run);
        if (!Encode(wide, code_page, &out)) {
            std::string problem = CodePageProblem(code_page);
            *why = !problem.empty() ? problem
                                    : Unencodable(wide, code_page) + " has no form in code page " +
                                          std::to_string(code_page) + ", the host's 8-bit texts; write "
                                          "its bytes in that code page as \\xNN, or choose a locale "
                                          "whose code page has it";
            return false;
        }
        run.clear();
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == RAW_BYTE && i + 1 < text.size()) {
            if (!flush()) return false;
            out += text[++i];
        } else {
            run += text[i];
        }
    }
    if (!flush()) return false;
    *host = out;
    return true;
}


std::string FromHostText(const std::string& host, UINT code_page) {
    std::vector<WCHAR> wide = sfxhost::ToUtf16(code_page, host);
    return wide.empty() ? host : Utf16ToUtf8(wide.data(), wide.size());
}


bool EncodeForm(FormSpec* form, UINT code_page, Problem* problem) {
    std::string why;
    auto encode = [&](std::string* text, const Place& where, const std::string& what) {
        if (ToHostText(*text, code_page, text, &why)) return true;
        problem->Where = where;
        problem->Text = what + ": " + why;
        return false;
    };
    if (!encode(&form->Title, form->TitleWhere, "form title")) return false;
    for (EditSpec& e : form->Edits) {
        const std::string who = "edit " + std::to_string(e.Number);
        if (!encode(&e.Text, e.Where, who + ": text") || !encode(&e.Label, e.Where, who + ": label"))
            return false;
    }
    for (PickerSpec& p : form->Pickers)
        for (auto& property : p.Properties) {
            auto at = p.Places.find(property.first);
            if (!encode(&property.second, at == p.Places.end() ? p.Where : at->second,
                        "picker " + std::to_string(p.Number) + ": " + property.first))
                return false;
        }
    return true;
}


bool EncodeStep(Step* step, UINT code_page, std::string* why) {
    if (step->Kind == StepKind::LOCALE) return true;
    bool ok = ToHostText(step->Text, code_page, &step->Text, why) &&
              ToHostText(step->RowText, code_page, &step->RowText, why) &&
              ToHostText(step->Check.Selected, code_page, &step->Check.Selected, why);
    for (sfxhost::Arg& a : step->Args)
        ok = ok && (!a.IsString || ToHostText(a.Text, code_page, &a.Text, why));
    for (std::string& item : step->Check.Items) ok = ok && ToHostText(item, code_page, &item, why);
    return ok;
}


std::string OpeningLocale(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        if (s.Kind == StepKind::LOCALE) return s.Text;
        if (s.Kind != StepKind::CLOCK && s.Kind != StepKind::CLOCK_REAL) break;
    }
    return "en-US";
}


bool EncodeScenario(std::vector<Step>* steps, const std::string& opening, Problem* problem) {
    UINT code_page = LocaleCodePage(opening);
    for (Step& s : *steps) {
        if (s.Kind == StepKind::LOCALE) code_page = LocaleCodePage(s.Text);
        std::string why;
        if (!EncodeStep(&s, code_page, &why)) {
            problem->Where = s.Where;
            problem->Text = why;
            return false;
        }
    }
    return true;
}

}  // namespace cli
