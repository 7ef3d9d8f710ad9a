// bench_timetext: the module's time text code against the C library doing
// the same work on the same inputs. Each pair runs in one program and the
// ratio (module time / C library time) is printed at the end.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "coredll_auto.h"
#include "ratio_reporter.h"
#include "fake_services.h"
#include "linkage/host_services.h"
#include "timetext/timetext.h"

namespace {

const char* const TEXTS[] = {"9:05 PM", "12:30 AM", "13:45:20", "7:30 AM", "23:59:59", "0:30 PM"};
const char* const STRPTIME_FORMATS[] = {"%I:%M %p", "%I:%M %p", "%H:%M:%S", "%I:%M %p", "%H:%M:%S",
                                        "%I:%M %p"};
const size_t TEXT_COUNT = sizeof TEXTS / sizeof TEXTS[0];

const int32_t SECONDS[] = {0, 5400, 7740, 86399, 360000, 3596399, 45000, 75900};
const size_t SECONDS_COUNT = sizeof SECONDS / sizeof SECONDS[0];

HostServices g_table{};

// Heap blocks, which the timing frees with free() as its baseline does.
void InstallHost() {
    fakehost::Reset();
    g_table.MemAlloc = &fakehost::MallocBlock;
    g_table.MemFree = &fakehost::FreeBlock;
    fakehost::Install(&g_ExtLinkage, &g_table);
}


void ParseTimeText_Module(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseTimeText(TEXTS[i]));
        i = (i + 1) % TEXT_COUNT;
    }
}

void ParseTimeText_strptime(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        struct tm tm;
        memset(&tm, 0, sizeof tm);
        strptime(TEXTS[i], STRPTIME_FORMATS[i], &tm);
        benchmark::DoNotOptimize(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
        i = (i + 1) % TEXT_COUNT;
    }
}

// One text each, against strptime with the one format that reads it: a
// 24-hour text without a letter, which needs no designator, and a 12-hour
// text with the user's PM designator.
void ParseOneText(benchmark::State& state, const char* text) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseTimeText(text));
}

void StrptimeOneText(benchmark::State& state, const char* text, const char* format) {
    for (auto _ : state) {
        struct tm tm;
        memset(&tm, 0, sizeof tm);
        strptime(text, format, &tm);
        benchmark::DoNotOptimize(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    }
}

void Parse2130_Module(benchmark::State& state) { ParseOneText(state, "21:30"); }
void Parse2130_strptime(benchmark::State& state) { StrptimeOneText(state, "21:30", "%H:%M"); }
void Parse905PM_Module(benchmark::State& state) { ParseOneText(state, "9:05 PM"); }
void Parse905PM_strptime(benchmark::State& state) { StrptimeOneText(state, "9:05 PM", "%I:%M %p"); }

void FormatDuration_Module(benchmark::State& state) {
    InstallHost();
    size_t i = 0;
    for (auto _ : state) {
        char* text = FormatDuration(SECONDS[i]);
        benchmark::DoNotOptimize(text);
        free(text);
        i = (i + 1) % SECONDS_COUNT;
    }
}

void FormatDuration_snprintf(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        int32_t r = SECONDS[i] % 3596400;
        char* text = (char*)malloc(7);
        snprintf(text, 7, "%u:%02u", (unsigned)(r / 3600) % 1000u, (unsigned)(r / 60) % 60u);
        benchmark::DoNotOptimize(text);
        free(text);
        i = (i + 1) % SECONDS_COUNT;
    }
}

void FormatTimeOfDay_Module(benchmark::State& state) {
    size_t i = 0;
    char out[TIME_TEXT_SIZE];
    for (auto _ : state) {
        FormatTimeOfDay(out, (TimeValue)SECONDS[i] % 86400, 1, TIME_TEXT_UNITS);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % SECONDS_COUNT;
    }
}

void FormatTimeOfDay_strftime(benchmark::State& state) {
    size_t i = 0;
    char out[TIME_TEXT_SIZE];
    for (auto _ : state) {
        int32_t value = SECONDS[i] % 86400;
        struct tm tm;
        memset(&tm, 0, sizeof tm);
        tm.tm_year = 4;
        tm.tm_mday = 1;
        tm.tm_hour = value / 3600;
        tm.tm_min = value / 60 % 60;
        strftime(out, sizeof out, "%l:%M %p", &tm);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % SECONDS_COUNT;
    }
}

BENCHMARK(ParseTimeText_Module);
BENCHMARK(ParseTimeText_strptime);
BENCHMARK(Parse2130_Module);
BENCHMARK(Parse2130_strptime);
BENCHMARK(Parse905PM_Module);
BENCHMARK(Parse905PM_strptime);
BENCHMARK(FormatDuration_Module);
BENCHMARK(FormatDuration_snprintf);
BENCHMARK(FormatTimeOfDay_Module);
BENCHMARK(FormatTimeOfDay_strftime);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    AutoResetTimeAndLocale();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const char* pairs[][2] = {
        {"ParseTimeText_Module", "ParseTimeText_strptime"},
        {"Parse2130_Module", "Parse2130_strptime"},
        {"Parse905PM_Module", "Parse905PM_strptime"},
        {"FormatDuration_Module", "FormatDuration_snprintf"},
        {"FormatTimeOfDay_Module", "FormatTimeOfDay_strftime"},
    };
    printf("\n%-26s %-26s %s\n", "module", "C library", "ratio (module / C library)");
    for (auto& pair : pairs) {
        auto a = reporter.nanosPerIteration.find(pair[0]);
        auto b = reporter.nanosPerIteration.find(pair[1]);
        if (a == reporter.nanosPerIteration.end() || b == reporter.nanosPerIteration.end() ||
            b->second <= 0) {
            continue;  // one of the pair was filtered out
        }
        printf("%-26s %-26s %.2f\n", pair[0], pair[1], a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
