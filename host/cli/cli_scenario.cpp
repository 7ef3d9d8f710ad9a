// cli_scenario.cpp: reading scenario files: each line to the row of the
// step table (cli_steps.cpp) whose keyword it begins with, read by that
// row's reader; and the order of the steps.
#include "cli_scenario.h"

#include <string.h>

namespace cli {

bool Step::InDialog() const {
    return Entry && (Entry->Role == StepRole::DIALOG_INPUT || Entry->Role == StepRole::DIALOG_LOOK);
}


bool Step::IsAction() const {
    return Entry && Entry->Role == StepRole::ACTION;
}


const KeyName KEY_NAMES[13] = {
    {"Tab", VK_TAB},     {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE},  {"Up", VK_UP},
    {"Down", VK_DOWN},   {"Left", VK_LEFT},    {"Right", VK_RIGHT}, {"Back", VK_BACK},
    {"Space", VK_SPACE}, {"Home", VK_HOME},    {"End", VK_END},     {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
};


const char* NameOfKey(UINT code) {
    for (const KeyName& k : KEY_NAMES)
        if (k.Code == code) return k.Name;
    return "a key";
}


namespace {

std::string Joined(const std::vector<Word>& words) {
    std::string text;
    for (const Word& w : words) text += (text.empty() ? "" : " ") + (w.Quoted ? Quote(w.Text) : w.Text);
    return text;
}


// The number of the line's words that `keyword` ("dialog expect caption")
// matches from the front; 0 when it does not match.
size_t Matches(const char* keyword, const std::vector<Word>& w) {
    size_t n = 0;
    for (const char* k = keyword; *k;) {
        const char* end = strchr(k, ' ');
        std::string part = end ? std::string(k, end) : std::string(k);
        if (n >= w.size() || (n == 0 && w[0].Quoted) || Lower(w[n].Text) != part) return 0;
        ++n;
        k = end ? end + 1 : k + part.size();
    }
    return n;
}


std::string FirstWord(const char* keyword) {
    const char* end = strchr(keyword, ' ');
    return end ? std::string(keyword, end) : std::string(keyword);
}


// The second words of the steps that begin with `first`: "text, focus, ...".
std::string SecondWords(const std::string& first) {
    std::string list, last;
    for (size_t i = 0; i < STEP_COUNT; ++i) {
        const char* k = STEP_TABLE[i].Keyword;
        if (FirstWord(k) != first || !strchr(k, ' ')) continue;
        std::string second = FirstWord(strchr(k, ' ') + 1);
        if (second == last) continue;
        list += (list.empty() ? "" : ", ") + second;
        last = second;
    }
    return list;
}

}  // namespace



const StepRow* FindStepRow(const std::string& keyword) {
    for (size_t i = 0; i < STEP_COUNT; ++i)
        if (keyword == STEP_TABLE[i].Keyword) return &STEP_TABLE[i];
    return nullptr;
}


bool IsStepWord(const std::string& word) {
    for (size_t i = 0; i < STEP_COUNT; ++i)
        if (FirstWord(STEP_TABLE[i].Keyword) == word) return true;
    return false;
}


bool ReadStep(const Line& line, const FormSpec& form, const std::vector<std::string>& locales, bool lenient,
              bool dialog_open, Step* step, std::string* why) {
    *step = Step();
    step->Where = line.Where;
    step->Source = Joined(line.Words);
    std::vector<Word> w = line.Words;
    const std::string verb = w[0].Quoted ? "" : Lower(w[0].Text);
    if (lenient && dialog_open && verb != "dialog" && FindStepRow("dialog " + verb) != nullptr)
        w.insert(w.begin(), Word{"dialog", false});
    // The row whose keyword matches most words.
    const StepRow* row = nullptr;
    size_t best = 0;
    for (size_t i = 0; i < STEP_COUNT; ++i) {
        size_t n = Matches(STEP_TABLE[i].Keyword, w);
        if (n > best) best = n, row = &STEP_TABLE[i];
    }
    const std::string first = w[0].Quoted ? "" : Lower(w[0].Text);
    if (!row) {
        std::string seconds = SecondWords(first);
        const std::string second = w.size() > 1 ? w[1].Text : std::string();
        if (first == "expect")
            *why = "unknown expectation '" + second + "' (expect " + seconds + ")";
        else if (first == "dialog")
            *why = "unknown dialog step '" + second + "' (dialog " + seconds + ")";
        else if (!seconds.empty())
            *why = "unknown step '" + first + " " + second + "' (" + first + " " + seconds + ")";
        else {
            std::string words, last;
            for (size_t i = 0; i < STEP_COUNT; ++i) {
                std::string f = FirstWord(STEP_TABLE[i].Keyword);
                if (words.find(f + ",") == std::string::npos && f != last)
                    words += f + ", ";
                last = f;
            }
            *why = "unknown step '" + w[0].Text + "' (steps: " + words.substr(0, words.size() - 2) + " ...)";
        }
        return false;
    }
    step->Entry = row;
    return row->Read(StepWords{w, form, locales, lenient}, step, why);
}


bool ReadScenario(const std::string& path, const FormSpec& form, const std::vector<std::string>& locales,
                  std::vector<Step>* steps, Problem* problem) {
    steps->clear();
    std::vector<Line> lines;
    if (!ReadLines(path, &lines, problem)) return false;
    for (const Line& line : lines) {
        Step step;
        std::string why;
        if (!ReadStep(line, form, locales, false, false, &step, &why)) {
            problem->Where = line.Where;
            problem->Text = why;
            return false;
        }
        if (step.InDialog() && (steps->empty() || (!steps->back().IsAction() && !steps->back().InDialog()))) {
            problem->Where = line.Where;
            problem->Text = std::string("the picker is not open ") +
                            (steps->empty() ? "at the scenario's first step" : "after " + steps->back().Source) +
                            ": a dialog step must follow the step that opens the picker "
                            "(tap, type, key or call) or another dialog step";
            return false;
        }
        steps->push_back(step);
    }
    return true;
}


}  // namespace cli
