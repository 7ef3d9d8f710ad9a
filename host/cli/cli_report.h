// cli_report.h: sfxhost run's results for CI systems: TAP version 13 (the
// trace as comments) and JUnit XML (the trace in system-out).
#ifndef SFXHOST_CLI_REPORT_H
#define SFXHOST_CLI_REPORT_H

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "cli_session.h"

namespace cli {

// One scenario's results, for the summary and the reports.
struct ScenarioRun {
    std::string Name;
    std::vector<Result> Results;
    std::string Trace;
    int Failed = 0;
    int Status = 0;
};

// Text for XML 1.0 in UTF-8: markup characters as entities; control
// characters XML does not allow, and bytes that are not UTF-8, as U+FFFD.
std::string XmlEscape(const std::string& text);

// A TAP test point's description: one line, and no '#', which would begin
// a directive (# SKIP, # TODO).
std::string TapDescription(const std::string& text);

// How the results of sfxhost run are written, one kind a format: text (the
// trace itself), tap, junit. Run hands each the same events in order.
class Reporter {
public:
    virtual ~Reporter() = default;
    // Before the first scenario.
    virtual void Begin() {}
    // A session about to start `run`: where its trace goes.
    virtual void Attach(Session& session, ScenarioRun& run) = 0;
    // The session started; `named` when a scenario file is run (not the
    // form alone).
    virtual void Started(const ScenarioRun& run, bool named) = 0;
    // Each result as it comes (its place named already), the verdict last.
    virtual void Point(const Result& result) = 0;
    // The session finished, with run's status and failures set.
    virtual void Finished(const ScenarioRun& run) = 0;
    // After the last scenario: every run, how many failed, and the summary
    // line.
    virtual void End(const std::vector<ScenarioRun>& runs, int failed_runs, const std::string& summary) = 0;
    // Whether the form's warnings are written on stderr after a quiet run
    // that failed (the text's readers see them there).
    virtual bool WarnsAfterFailure() const { return false; }
};

// The reporter of a format ("text", "tap", "junit"), writing to `out`;
// `quiet` leaves out what -q leaves out.
std::unique_ptr<Reporter> MakeReporter(const std::string& format, bool quiet, FILE* out);

}  // namespace cli

#endif
