// cli_text.cpp: splitting the lines of sfxhost's files into words.
#include "cli_text.h"

#include <errno.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace cli {

std::string Place::Describe() const {
    return Line > 0 ? File + ":" + std::to_string(Line) : File;
}


std::string Problem::Describe() const {
    return Where.Describe() + ": " + Text;
}


bool SplitLine(const std::string& text, std::vector<Word>* words, std::string* why) {
    words->clear();
    size_t i = 0, n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        if (i >= n || text[i] == '#') break;
        Word word;
        bool plain = false;   // characters outside quotes
        bool quotes = false;  // a quoted part
        while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
            if (text[i] != '"') {
                word.Text += text[i++];
                plain = true;
                continue;
            }
            quotes = true;
            ++i;
            for (;;) {
                if (i >= n) {
                    *why = "unterminated quoted text (a \" is missing)";
                    return false;
                }
                char c = text[i++];
                if (c == '"') break;
                if (c != '\\') {
                    word.Text += c;
                    continue;
                }
                if (i >= n) {
                    *why = "unterminated quoted text (a \" is missing)";
                    return false;
                }
                char e = text[i++];
                switch (e) {
                    case '"': word.Text += '"'; break;
                    case '\\': word.Text += '\\'; break;
                    case 'n': word.Text += '\n'; break;
                    case 't': word.Text += '\t'; break;
                    default:
                        *why = std::string("unknown escape \\") + e + " in quoted text";
                        return false;
                }
            }
        }
        word.Quoted = quotes && !plain;
        words->push_back(word);
    }
    return true;
}


bool ReadLines(const std::string& path, std::vector<Line>* lines, Problem* problem) {
    lines->clear();
    problem->Where = Place{path, 0};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem->Text = "cannot read the file (it is missing or not readable)";
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (text.find('\0') != std::string::npos) {
            problem->Where.Line = number;
            problem->Text = "not a text file (a NUL byte)";
            return false;
        }
        Line line;
        line.Where = Place{path, number};
        std::string why;
        if (!SplitLine(text, &line.Words, &why)) {
            problem->Where.Line = number;
            problem->Text = why;
            return false;
        }
        if (!line.Words.empty()) lines->push_back(line);
    }
    if (in.bad()) {
        problem->Text = "cannot read the file";
        return false;
    }
    return true;
}


bool ParseInt(const std::string& text, int32_t* value) {
    long v = 0;
    if (!ParseRange(text, INT32_MIN, INT32_MAX, &v)) return false;
    *value = (int32_t)v;
    return true;
}


bool ParseRange(const std::string& text, long low, long high, long* value) {
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i >= text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    errno = 0;
    long long v = strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < low || v > high) return false;
    *value = (long)v;
    return true;
}


std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out + "\"";
}


std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}


std::string Indent(const std::string& text, const std::string& prefix) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out += prefix + line + "\n";
    return out;
}

}  // namespace cli
