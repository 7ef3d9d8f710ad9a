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



namespace {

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


// The trace as it comes, a line naming each scenario file, and the summary
// when more than one ran.
class TextReporter : public Reporter {
public:
    TextReporter(bool quiet, FILE* out) : quiet_(quiet), out_(out) {}
    void Attach(Session&, ScenarioRun&) override {}
    void Started(const ScenarioRun& run, bool named) override {
        if (named && !quiet_) fprintf(out_, "scenario %s\n", run.Name.c_str());
    }
    void Point(const Result&) override {}
    void Finished(const ScenarioRun& run) override {
        if (run.Status != 0) fprintf(stderr, "sfxhost: %s: %d failed\n", run.Name.c_str(), run.Failed);
    }
    void End(const std::vector<ScenarioRun>& runs, int failed_runs, const std::string& summary) override {
        if (runs.size() > 1 && (!quiet_ || failed_runs)) fprintf(out_, "%s\n", summary.c_str());
    }
    bool WarnsAfterFailure() const override { return true; }

private:
    bool quiet_;
    FILE* out_;
};


// TAP version 13: a test point a result, numbered from 1, the trace as
// comments; the plan and the summary at the end.
class TapReporter : public Reporter {
public:
    TapReporter(bool quiet, FILE* out) : quiet_(quiet), out_(out) {}
    void Begin() override { fprintf(out_, "TAP version 13\n"); }
    void Attach(Session& session, ScenarioRun&) override {
        session.SetSink([this](const std::string& text) {
            if (!quiet_) fputs(Indent(text, "# ").c_str(), out_);
        });
    }
    void Started(const ScenarioRun&, bool) override {}
    void Point(const Result& result) override {
        std::string what = result.Where.Describe() + ": " + result.Step;
        fprintf(out_, "%s %d - %s\n", result.Held ? "ok" : "not ok", ++points_, TapDescription(what).c_str());
        if (!result.Held) fprintf(out_, "  ---\n  message: %s\n  ...\n", Quote(result.Failure).c_str());
    }
    void Finished(const ScenarioRun&) override {}
    void End(const std::vector<ScenarioRun>&, int, const std::string& summary) override {
        fprintf(out_, "1..%d\n", points_);
        if (!quiet_) fprintf(out_, "# %s\n", summary.c_str());
    }

private:
    bool quiet_;
    FILE* out_;
    int points_ = 0;
};


// JUnit XML, one testsuite a scenario, written whole at the end; each run's
// trace in system-out unless quiet.
class JUnitReporter : public Reporter {
public:
    JUnitReporter(bool quiet, FILE* out) : quiet_(quiet), out_(out) {}
    void Attach(Session& session, ScenarioRun& run) override {
        session.SetSink([&run](const std::string& text) { run.Trace += text; });
    }
    void Started(const ScenarioRun&, bool) override {}
    void Point(const Result&) override {}
    void Finished(const ScenarioRun&) override {}
    void End(const std::vector<ScenarioRun>& runs, int, const std::string&) override {
        WriteJUnit(out_, runs, !quiet_);
    }

private:
    bool quiet_;
    FILE* out_;
};

}  // namespace


std::unique_ptr<Reporter> MakeReporter(const std::string& format, bool quiet, FILE* out) {
    if (format == "tap") return std::make_unique<TapReporter>(quiet, out);
    if (format == "junit") return std::make_unique<JUnitReporter>(quiet, out);
    return std::make_unique<TextReporter>(quiet, out);
}

}  // namespace cli
