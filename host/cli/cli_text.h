// cli_text.h: the line reader shared by sfxhost's form and scenario files.
// A line is a list of words separated by blanks; "double quotes" keep blanks
// and take the escapes \" \\ \n \t; a word may end in a quoted part
// (FORMTITLE="Start time"); # outside quotes begins a comment.
#ifndef SFXHOST_CLI_TEXT_H
#define SFXHOST_CLI_TEXT_H

#include <stdint.h>

#include <string>
#include <vector>

namespace cli {

// One word of a line.
struct Word {
    std::string Text;     // the word without its quotes, escapes resolved
    bool Quoted = false;  // the whole word was one quoted text
};

// Where a line came from, for messages: "examples/timesheet.scn:12".
struct Place {
    std::string File;
    int Line = 0;
    std::string Describe() const;
};

// One line of a file, split into words.
struct Line {
    Place Where;
    std::vector<Word> Words;
};

// A problem found in a file, with the place it was found.
struct Problem {
    Place Where;
    std::string Text;
    std::string Describe() const;  // "FILE:LINE: text", or "FILE: text" without a line
};

// Splits one line of text into words. False with *why set for an
// unterminated quote or an unknown escape.
bool SplitLine(const std::string& text, std::vector<Word>* words, std::string* why);

// Reads a whole file into its non-empty lines. False with *problem set when
// the file cannot be read or a line cannot be split.
bool ReadLines(const std::string& path, std::vector<Line>* lines, Problem* problem);

// A decimal integer with an optional sign that fits in 32 bits, nothing else.
bool ParseInt(const std::string& text, int32_t* value);
// An integer from low to high.
bool ParseRange(const std::string& text, long low, long high, long* value);

// Text as a double-quoted word that SplitLine reads back.
std::string Quote(const std::string& text);

// Lowercase copy, for names that are not case-sensitive.
std::string Lower(std::string text);

// Every line of the text with a prefix in front.
std::string Indent(const std::string& text, const std::string& prefix);

}  // namespace cli

#endif
