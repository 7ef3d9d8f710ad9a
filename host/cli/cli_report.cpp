// cli_report.cpp: sfxhost run's results as TAP and JUnit XML.
#include "cli_report.h"

#include <stdio.h>

#include "cli_text.h"

namespace cli {

// Text for XML 1.0 in UTF-8: markup characters as entities; control
// characters XML does not allow, and bytes that are not UTF-8, as U+FFFD.
std::string XmlEscape(const std::string& text) {
    const char REPLACEMENT[] = "\xEF\xBF\xBD";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        if (c >= 0x80) {
            size_t n = SequenceLength(c), bad = 0;
            std::string one = text.substr(i, n);
            bool ok = n != 0 && one.size() == n && IsUtf8(one, &bad) &&
                      one != "\xEF\xBF\xBE" && one != "\xEF\xBF\xBF";  // U+FFFE, U+FFFF
            out += ok ? one : REPLACEMENT;
            i += ok ? n : 1;
            continue;
        }
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') out += REPLACEMENT;
        else out += (char)c;
        ++i;
    }
    return out;
}


// A TAP test point's description: one line, and no '#', which would begin
// a directive (# SKIP, # TODO).
std::string TapDescription(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '#') out += "\\#";
        else if (c == '\n' || c == '\r') out += ' ';
        else out += c;
    }
    return out;
}



void TapBegin(FILE* out) {
    fprintf(out, "TAP version 13\n");
}


void TapPoint(FILE* out, int number, const Result& result) {
    std::string what = result.Where.Describe() + ": " + result.Step;
    fprintf(out, "%s %d - %s\n", result.Held ? "ok" : "not ok", number, TapDescription(what).c_str());
    if (!result.Held) fprintf(out, "  ---\n  message: %s\n  ...\n", Quote(result.Failure).c_str());
}


void TapEnd(FILE* out, int points, const std::string& summary) {
    fprintf(out, "1..%d\n", points);
    if (!summary.empty()) fprintf(out, "# %s\n", summary.c_str());
}


void WriteJUnit(FILE* out, const std::vector<ScenarioRun>& runs, bool with_trace) {
    int total = 0, failures = 0;
    for (const ScenarioRun& r : runs)
        for (const Result& result : r.Results) ++total, failures += !result.Held;
    fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    fprintf(out, "<testsuites name=\"sfxhost\" tests=\"%d\" failures=\"%d\">\n", total, failures);
    for (const ScenarioRun& r : runs) {
        int f = 0;
        for (const Result& result : r.Results) f += !result.Held;
        const std::string suite = XmlEscape(r.Name);
        fprintf(out, "  <testsuite name=\"%s\" tests=\"%d\" failures=\"%d\">\n", suite.c_str(),
                (int)r.Results.size(), f);
        for (const Result& result : r.Results) {
            std::string name = XmlEscape(result.Where.Describe() + ": " + result.Step);
            if (result.Held) {
                fprintf(out, "    <testcase classname=\"%s\" name=\"%s\"/>\n", suite.c_str(), name.c_str());
            } else {
                fprintf(out, "    <testcase classname=\"%s\" name=\"%s\">\n", suite.c_str(), name.c_str());
                fprintf(out, "      <failure message=\"%s\"/>\n    </testcase>\n",
                        XmlEscape(result.Failure).c_str());
            }
        }
        if (with_trace) fprintf(out, "    <system-out>%s</system-out>\n", XmlEscape(r.Trace).c_str());
        fprintf(out, "  </testsuite>\n");
    }
    fprintf(out, "</testsuites>\n");
}

}  // namespace cli
