// cli_text.h: the line reader shared by sfxhost's form and scenario files.
// A line is a list of words separated by blanks; "double quotes" keep blanks
// and take the escapes \" \\ \n \t; a word may end in a quoted part
// (FORMTITLE="Start time"); # outside quotes begins a comment. Files are
// UTF-8; \xNN in quotes stands for one raw byte of the host's 8-bit text.
#ifndef SFXHOST_CLI_TEXT_H
#define SFXHOST_CLI_TEXT_H

#include <stdint.h>

#include <string>
#include <vector>

namespace cli {

// In a word's text, RAW_BYTE and the byte after it are one raw byte written
// as \xNN; everything else is UTF-8. A file's text holds no NUL otherwise.
const char RAW_BYTE = '\0';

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

// Reads a whole file into its non-empty lines; a UTF-8 byte order mark at
// its start is skipped. False with *problem set when
// the file cannot be read or a line cannot be split.
bool ReadLines(const std::string& path, std::vector<Line>* lines, Problem* problem);

// True when the text is well-formed UTF-8; else *bad is the offset of the
// first byte that is not.
bool IsUtf8(const std::string& text, size_t* bad);

// UTF-8 byte by byte: whether a byte continues a character begun before it;
// how many bytes the character a lead byte begins has (0 for a byte that
// begins none); how many characters a text has.
bool IsContinuation(unsigned char byte);
size_t SequenceLength(unsigned char lead);
size_t CountCharacters(const std::string& text);

// A decimal integer with an optional sign that fits in 32 bits, nothing else.
bool ParseInt(const std::string& text, int32_t* value);
// An integer from low to high.
bool ParseRange(const std::string& text, long low, long high, long* value);

// Text as a double-quoted word that SplitLine reads back (raw bytes as \xNN).
std::string Quote(const std::string& text);

// Lowercase copy, for names that are not case-sensitive.
std::string Lower(std::string text);

// Every line of the text with a prefix in front.
std::string Indent(const std::string& text, const std::string& prefix);

}  // namespace cli

#endif
