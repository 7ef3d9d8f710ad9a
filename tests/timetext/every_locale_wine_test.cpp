// Every locale Wine knows, each in a program of its own: the user's and the
// system's locale come from LC_ALL when a Wine program starts, and with them
// the designators, the system's time format and the code page. For each,
// the time texts of formats 0 to 8 and the system format, on minutes of both
// day halves and of 12 o'clock, are written and read back:
// - every text that fits the module's buffer is written, and the longest is
//   measured (units and bytes);
// - a text reads back as the time it shows. It loses the day half only by
//   design: a 12-hour picture without designators (h:mm, h.mm, and the
//   system formats so made), or designators that are empty, alike, or not
//   in the code page. Such a text reads as the 12-hour clock's time as it
//   stands, and those rows are listed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "timetext/timetext.h"

namespace {

const int32_t SYSTEM_FORMAT = 9;
const char CHILD_REPORT[] = "SFX_LOCALE_REPORT";    // where a child writes what it found
const char LOCALE_LIST[] = "SFX_LOCALE_LIST";        // the file of the locale names
const char LOCALE_REPORTS[] = "SFX_LOCALE_REPORTS";  // the folder of the children's reports

const WCHAR* const PICTURES[] = {L"h:mm", L"h:mm tt", L"H:mm", L"h.mm", L"h.mm tt",
                                 L"H.mm", L"h tt",    L"H",    L"H,mm"};

// Minutes of both day halves, 12 o'clock in each, and two-digit hours.
const int SAMPLE_MINUTES[] = {0,       30,      59,      1 * 60 + 1, 9 * 60 + 5, 10 * 60 + 10,
                              11 * 60 + 59, 12 * 60, 12 * 60 + 30, 13 * 60 + 45, 21 * 60 + 5,
                              22 * 60 + 22, 23 * 60 + 59};

std::string Utf8(const std::wstring& text) {
    char out[512];
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
    return n > 0 ? std::string(out) : std::string("?");
}


std::wstring LocaleText(LCTYPE type) {
    WCHAR text[128] = {0};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 128);
    return text;
}


// The designator narrowed as the module narrows it; "" when it has a
// character the code page lacks.
std::string Narrowed(const std::wstring& text) {
    char out[128];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out, sizeof out, nullptr, &usedDefault);
    return n > 1 && !usedDefault ? std::string(out) : std::string();
}


// Whether picture is a 12-hour one that shows the day half ('tt' outside
// quotes), and whether it shows the hour as 12-hour ('h').
struct PictureTraits {
    bool twelveHour = false;
    bool designators = false;
};

PictureTraits Traits(const std::wstring& picture) {
    PictureTraits traits;
    bool quoted = false;
    for (WCHAR c : picture) {
        if (c == L'\'') quoted = !quoted;
        if (quoted) continue;
        if (c == L'h') traits.twelveHour = true;
        if (c == L't') traits.designators = true;
    }
    return traits;
}


// One row's findings in a child: a line "format units bytes lost unread failure".
struct Row {
    int format = 0;
    int units = 0;   // the longest text, with the terminator
    int bytes = 0;
    bool lost = false;   // some text lost its day half, as designed
    std::string unread;  // the first text read as another time
    std::string failure;
};

// The seconds that the text of minute in format shows.
int32_t Exact(int minute, int32_t format) {
    if (format == 6 || format == 7) return minute / 60 * 3600;
    return minute * 60;
}

// A reading that lost only the day half: the exact one, twelve hours off
// (24:00 for 12:00 read with a p).
bool DayHalfLost(int32_t read, int32_t exact) {
    return read >= 0 && read < 3 * 43200 && (read - exact) % 43200 == 0;
}


Row CheckFormat(int32_t format, bool halvesApart) {
    Row row;
    row.format = format;
    std::wstring picture = format == SYSTEM_FORMAT ? LocaleText(LOCALE_STIMEFORMAT | LOCALE_NOUSEROVERRIDE)
                                                   : std::wstring(PICTURES[format]);
    PictureTraits traits = Traits(picture);
    bool lossAllowed = traits.twelveHour && (!traits.designators || !halvesApart);
    for (int minute : SAMPLE_MINUTES) {
        SYSTEMTIME time{};
        if (!TimeValueToSystemTime(static_cast<TimeValue>(minute) * 60, &time)) {
            row.failure = "no calendar fields";
            return row;
        }
        WCHAR wide[256];
        int units = GetTimeFormatW(LOCALE_NEUTRAL, format == SYSTEM_FORMAT ? LOCALE_NOUSEROVERRIDE : 0, &time,
                                   format == SYSTEM_FORMAT ? nullptr : PICTURES[format], wide, 256);
        int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        row.units = std::max(row.units, units);
        row.bytes = std::max(row.bytes, bytes);

        char out[TIME_TEXT_SIZE + 4];
        memset(out, 0x5A, sizeof out);
        int32_t written = FormatTimeOfDay(out, static_cast<TimeValue>(minute) * 60, format, TIME_TEXT_UNITS);
        std::ostringstream where;
        where << "minute " << minute << " \"" << Utf8(wide) << "\"";
        if (out[TIME_TEXT_SIZE] != 0x5A) {
            row.failure = "wrote past its bytes, " + where.str();
            return row;
        }
        bool fits = units > 0 && units <= TIME_TEXT_UNITS && bytes > 0 && bytes <= TIME_TEXT_SIZE;
        if (written != (fits ? 1 : 0)) {
            row.failure = "written " + std::to_string(written) + ", " + where.str();
            return row;
        }
        if (!fits) continue;
        int32_t read = ParseTimeText(out);
        if (read == Exact(minute, format)) continue;
        if (lossAllowed && DayHalfLost(read, Exact(minute, format))) {
            row.lost = true;
            continue;
        }
        if (row.unread.empty()) row.unread = "read " + std::to_string(read) + ", " + where.str();
    }
    return row;
}


// A child: the locale it runs in and each format's row, one line each.
TEST(LocaleChild, WritesWhatItsLocaleGives) {
    const char* report = std::getenv(CHILD_REPORT);
    if (!report) GTEST_SKIP() << "run by tests/timetext/every_locale.sh";
    WCHAR name[LOCALE_NAME_MAX_LENGTH] = {0};
    GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    std::wstring am = LocaleText(LOCALE_S1159), pm = LocaleText(LOCALE_S2359);
    std::string narrowAm = Narrowed(am), narrowPm = Narrowed(pm);
    bool halvesApart = !narrowAm.empty() && !narrowPm.empty() && narrowAm != narrowPm;
    std::ofstream out(report);
    out << Utf8(name) << "\t" << GetACP() << "\t" << Utf8(am) << "\t" << Utf8(pm) << "\t"
        ;
    out << "\n";
    for (int32_t format = 0; format <= SYSTEM_FORMAT; format++) {
        Row row = CheckFormat(format, halvesApart);
        out << row.format << "\t" << row.units << "\t" << row.bytes << "\t" << row.lost << "\t"
            << row.unread << "\t" << row.failure << "\n";
    }
}


BOOL CALLBACK AddLocale(LPWSTR name, DWORD, LPARAM names) {
    if (name[0]) reinterpret_cast<std::vector<std::string>*>(names)->push_back(Utf8(name));
    return TRUE;
}


// The names of every specific locale Wine knows, one a line, for the
// script that starts a child for each.
TEST(LocaleList, NamesEveryLocale) {
    const char* list = std::getenv(LOCALE_LIST);
    if (!list) GTEST_SKIP() << "run by tests/timetext/every_locale.sh";
    std::vector<std::string> names;
    ASSERT_TRUE(EnumSystemLocalesEx(AddLocale, LOCALE_SPECIFICDATA, reinterpret_cast<LPARAM>(&names), nullptr));
    ASSERT_GT(names.size(), 100u) << "Wine knows a few hundred locales";
    std::ofstream out(list);
    for (const std::string& name : names) out << name << "\n";
}


struct Finding {
    std::string locale;  // as the child ran in it
    std::string am, pm;
    unsigned codePage = 0;
    std::vector<Row> rows;
};

bool ReadReport(const std::string& path, Finding* finding) {
    std::ifstream in(path.c_str());
    std::string line;
    if (!std::getline(in, line)) return false;
    std::stringstream head(line);
    std::string page;
    std::getline(head, finding->locale, '\t');
    std::getline(head, page, '\t');
    std::getline(head, finding->am, '\t');
    std::getline(head, finding->pm, '\t');
    finding->codePage = static_cast<unsigned>(std::atoi(page.c_str()));
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        Row row;
        std::string value;
        std::getline(fields, value, '\t'); row.format = std::atoi(value.c_str());
        std::getline(fields, value, '\t'); row.units = std::atoi(value.c_str());
        std::getline(fields, value, '\t'); row.bytes = std::atoi(value.c_str());
        std::getline(fields, value, '\t'); row.lost = value == "1";
        std::getline(fields, row.unread, '\t');
        std::getline(fields, row.failure);
        finding->rows.push_back(row);
    }
    return finding->rows.size() == SYSTEM_FORMAT + 1u;
}


// The rows that lose the day half by design beyond h:mm and h.mm, which
// lose it everywhere: by locale, the formats. Also in docs/reference.md.
const std::map<std::string, std::string> LOSING_ROWS = {
    {"ar-001", "1 4 6 9"}, {"ar-DJ", "1 4 6 9"}, {"ar-EH", "1 4 6 9"}, {"ar-ER", "1 4 6 9"},
    {"ar-IL", "1 4 6"}, {"ar-KM", "1 4 6"}, {"ar-MR", "1 4 6 9"}, {"ar-PS", "1 4 6 9"},
    {"ar-SD", "1 4 6 9"}, {"ar-SO", "1 4 6 9"}, {"ar-SS", "1 4 6 9"}, {"ar-TD", "1 4 6 9"},
    {"bas-CM", "1 4 6"}, {"bo-IN", "1 4 6 9"}, {"brx-IN", "1 4 6"}, {"bs-Cyrl-BA", "1 4 6"},
    {"byn-ER", "1 4 6 9"}, {"cu-RU", "1 4 6"}, {"dje-NE", "1 4 6"}, {"doi-Deva-IN", "1 4 6 9"},
    {"dua-CM", "1 4 6"}, {"ee-GH", "1 4 6"}, {"ee-TG", "1 4 6"}, {"ewo-CM", "1 4 6"},
    {"ff-Adlm-BF", "1 4 6"}, {"ff-Adlm-CM", "1 4 6"}, {"ff-Adlm-GH", "1 4 6 9"},
    {"ff-Adlm-GM", "1 4 6 9"}, {"ff-Adlm-GN", "1 4 6"}, {"ff-Adlm-GW", "1 4 6"},
    {"ff-Adlm-LR", "1 4 6 9"}, {"ff-Adlm-MR", "1 4 6 9"}, {"ff-Adlm-NE", "1 4 6"},
    {"ff-Adlm-NG", "1 4 6"}, {"ff-Adlm-SL", "1 4 6 9"}, {"ff-Adlm-SN", "1 4 6"},
    {"ff-Latn-BF", "1 4 6"}, {"ff-Latn-CM", "1 4 6"}, {"ff-Latn-GH", "1 4 6 9"},
    {"ff-Latn-GM", "1 4 6 9"}, {"ff-Latn-GN", "1 4 6"}, {"ff-Latn-GW", "1 4 6"},
    {"ff-Latn-LR", "1 4 6 9"}, {"ff-Latn-MR", "1 4 6 9"}, {"ff-Latn-NE", "1 4 6"},
    {"ff-Latn-NG", "1 4 6"}, {"ff-Latn-SL", "1 4 6 9"}, {"ff-Latn-SN", "1 4 6"},
    {"jgo-CM", "1 4 6"}, {"kab-DZ", "1 4 6 9"}, {"ksf-CM", "1 4 6"}, {"ku-Arab-IR", "1 4 6"},
    {"ky-KG", "1 4 6"}, {"ln-AO", "1 4 6"}, {"ln-CD", "1 4 6"}, {"ln-CF", "1 4 6"},
    {"ln-CG", "1 4 6"}, {"mai-IN", "1 4 6 9"}, {"mas-KE", "1 4 6"}, {"mas-TZ", "1 4 6"},
    {"mn-MN", "1 4 6"}, {"naq-NA", "1 4 6 9"}, {"nqo-GN", "1 4 6"}, {"nus-SS", "1 4 6 9"},
    {"ps-PK", "1 4 6 9"}, {"sd-Arab-PK", "1 4 6 9"}, {"shi-Latn-MA", "1 4 6"},
    {"shi-Tfng-MA", "1 4 6"}, {"sr-Cyrl-BA", "1 4 6"}, {"sr-Cyrl-ME", "1 4 6"},
    {"sr-Latn-BA", "1 4 6"}, {"sr-Latn-ME", "1 4 6"}, {"ta-MY", "1 4 6"}, {"ta-SG", "1 4 6"},
    {"tig-ER", "1 4 6 9"}, {"twq-NE", "1 4 6"}, {"tzm-Latn-DZ", "1 4 6"}, {"tzm-Latn-MA", "1 4 6"},
    {"wal-ET", "1 4 6 9"}, {"yav-CM", "1 4 6"}, {"yo-BJ", "1 4 6"}, {"yo-NG", "1 4 6"},
    {"yue-Hans-CN", "1 4 6"}, {"yue-Hant-HK", "1 4 6"}, {"zgh-Tfng-MA", "1 4 6"},
    {"zh-Hans-HK", "1 4 6"}, {"zh-Hans-MO", "1 4 6"},
};

// The system formats whose texts the reader cannot read back by design: a
// text that begins with neither the hour nor a designator it can find (one
// the code page lacks, or other words), or fields set apart by more than one
// character. Also in docs/reference.md.
const std::map<std::string, std::string> UNREAD_ROWS = {
    {"brx-IN", "9"}, {"dz-BT", "9"}, {"ee-GH", "9"}, {"fr-CA", "9"}, {"nds-DE", "9"},
    {"nds-NL", "9"}, {"ta-MY", "9"}, {"ta-SG", "9"}, {"yue-Hant-HK", "9"}, {"zh-Hans-HK", "9"},
    {"zh-Hans-MO", "9"},
};

TEST(EveryLocale, EveryTextReadsBackAsTheTimeItShows) {
    const char* list = std::getenv(LOCALE_LIST);
    const char* reports = std::getenv(LOCALE_REPORTS);
    if (!list || !reports) GTEST_SKIP() << "run by tests/timetext/every_locale.sh";
    std::vector<std::string> names;
    std::ifstream in(list);
    for (std::string name; std::getline(in, name);) names.push_back(name);
    ASSERT_GT(names.size(), 100u);

    std::vector<Finding> findings;
    std::vector<std::string> unreachable;
    for (const std::string& name : names) {
        Finding finding;
        bool read = ReadReport(std::string(reports) + "\\" + name + ".txt", &finding);
        if (!read || finding.locale != name) {
            unreachable.push_back(name + (read ? " (ran as " + finding.locale + ")" : ""));
            continue;
        }
        findings.push_back(finding);
    }

    int longestUnits = 0, longestBytes = 0;
    std::string longestUnitsAt, longestBytesAt;
    std::map<std::string, std::string> losing, unread;
    for (const Finding& f : findings) {
        for (const Row& row : f.rows) {
            std::string at = f.locale + " format " + std::to_string(row.format);
            EXPECT_EQ(row.failure, "") << at << " (code page " << f.codePage << ", designators \"" << f.am
                                       << "\" and \"" << f.pm << "\")";
            if (row.units > longestUnits) longestUnits = row.units, longestUnitsAt = at;
            if (row.bytes > longestBytes) longestBytes = row.bytes, longestBytesAt = at;
            if (row.lost && row.format != 0 && row.format != 3) {
                std::string& formats = losing[f.locale];
                formats += (formats.empty() ? "" : " ") + std::to_string(row.format);
            }
            if (!row.unread.empty()) {
                unread[f.locale] += (unread[f.locale].empty() ? "" : " ") + std::to_string(row.format);
                std::printf("  not read back: %s: %s\n", at.c_str(), row.unread.c_str());
            }
        }
    }
    std::printf("%zu locales run, %zu not reachable through LC_ALL\n", findings.size(), unreachable.size());
    for (const std::string& name : unreachable) std::printf("  not reachable: %s\n", name.c_str());
    std::printf("longest text: %d units with the terminator (%s), %d bytes (%s)\n", longestUnits,
                longestUnitsAt.c_str(), longestBytes, longestBytesAt.c_str());
    for (const auto& row : losing) std::printf("  loses the day half: %s: formats %s\n", row.first.c_str(), row.second.c_str());

    EXPECT_LE(longestUnits, TIME_TEXT_UNITS) << longestUnitsAt;
    EXPECT_LE(longestBytes, TIME_TEXT_SIZE) << longestBytesAt;
    EXPECT_EQ(losing, LOSING_ROWS);
    EXPECT_EQ(unread, UNREAD_ROWS);
    EXPECT_GT(findings.size(), names.size() * 9 / 10) << "most locales reachable";
}

}  // namespace
