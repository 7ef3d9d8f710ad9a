// cli_report.h: sfxhost run's results for CI systems: TAP version 13 (the
// trace as comments) and JUnit XML (the trace in system-out).
#ifndef SFXHOST_CLI_REPORT_H
#define SFXHOST_CLI_REPORT_H

#include <stdio.h>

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

// TAP: the version line; one test point, numbered from 1; the plan and,
// unless empty, the summary as a comment.
void TapBegin(FILE* out);
void TapPoint(FILE* out, int number, const Result& result);
void TapEnd(FILE* out, int points, const std::string& summary);

// The whole JUnit document, one testsuite a scenario; each run's trace in
// system-out when `with_trace`.
void WriteJUnit(FILE* out, const std::vector<ScenarioRun>& runs, bool with_trace);

}  // namespace cli

#endif
