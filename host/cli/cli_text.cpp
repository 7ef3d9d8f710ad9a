// cli_text.cpp: splitting the lines of sfxhost's files into words.
#include "cli_text.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>

#include <stdio.h>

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
                    case 'x': {
                        int value = 0, digits = 0;
                        for (; digits < 2 && i < n && isxdigit((unsigned char)text[i]); ++digits, ++i)
                            value = value * 16 + (isdigit((unsigned char)text[i]) ? text[i] - '0'
                                                                                   : (text[i] | 0x20) - 'a' + 10);
                        if (digits != 2) {
                            *why = "\\x takes two hexadecimal digits, as \\xE9";
                            return false;
                        }
                        if (value == 0) {
                            *why = "\\x00 would end the text; a text cannot hold a NUL byte";
                            return false;
                        }
                        word.Text += RAW_BYTE;
                        word.Text += (char)value;
                        break;
                    }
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
        // Editors on Windows begin a UTF-8 file with a byte order mark.
        if (number == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        if (text.find('\0') != std::string::npos) {
            problem->Where.Line = number;
            problem->Text = "not a text file (a NUL byte)";
            return false;
        }
        size_t bad = 0;
        if (!IsUtf8(text, &bad)) {
            char byte[8];
            snprintf(byte, sizeof byte, "0x%02X", (unsigned char)text[bad]);
            problem->Where.Line = number;
            problem->Text = std::string("not UTF-8: byte ") + byte + " at column " + std::to_string(bad + 1) +
                            " (the files are UTF-8; write a raw byte of the code page as \\x" +
                            std::string(byte + 2) + " in quotes)";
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


bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}


size_t SequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}


size_t CountCharacters(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += !IsContinuation(c);
    return n;
}


bool IsUtf8(const std::string& text, size_t* bad) {
    const unsigned char* s = (const unsigned char*)text.data();
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char lead = s[i];
        size_t length = SequenceLength(lead), extra = length ? length - 1 : 0;
        bool ok = length != 0 && i + extra < n;
        uint32_t c = lead & (0x3F >> extra);
        for (size_t k = 1; ok && k <= extra; ++k) {
            ok = IsContinuation(s[i + k]);
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        static const uint32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
        if (ok && extra > 0 && (c < LEAST[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            *bad = i;
            return false;
        }
        i += 1 + extra;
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
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == RAW_BYTE && i + 1 < text.size()) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", (unsigned char)text[++i]);
            out += hex;
        } else if (c == '"' || c == '\\') out += '\\', out += c;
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
