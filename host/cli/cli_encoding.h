// cli_encoding.h: the texts of sfxhost's files (UTF-8) as the host's 8-bit
// texts, in the ANSI code page of the scenario's locale (1252, 949, 932; on
// Windows the system's), and back for the trace and the expectations.
#ifndef SFXHOST_CLI_ENCODING_H
#define SFXHOST_CLI_ENCODING_H

#include <string>
#include <vector>

#include "cli_form.h"
#include "cli_scenario.h"
#include "cli_text.h"
#include "sfxhost/system.h"

namespace cli {

// Empty when this system can convert texts of the code page; else why not.
std::string CodePageProblem(UINT code_page);

// A file's text (UTF-8 with raw bytes, see RAW_BYTE) in code page
// `code_page`. False with *why naming the first character the page has no
// form for, or the page when this system cannot convert it at all.
bool ToHostText(const std::string& text, UINT code_page, std::string* host, std::string* why);

// A host text in code page `code_page` as UTF-8; a byte that is no character
// there shows as the page's default character.
std::string FromHostText(const std::string& host, UINT code_page);

// The form's texts (title, fields' texts and labels, property values) in
// the code page; false with *problem naming the line.
bool EncodeForm(FormSpec* form, UINT code_page, Problem* problem);

// The texts of one step (typed text, method arguments, expected texts and
// rows) in the code page; false with *why.
bool EncodeStep(Step* step, UINT code_page, std::string* why);

// The locale the form opens in: that of the `locale` steps before the
// scenario's first action or expectation; en-US without one.
std::string OpeningLocale(const std::vector<Step>& steps);

// Every step's texts in the code page of the locale in force at that step,
// from `opening` on. False with *problem naming the file and line.
bool EncodeScenario(std::vector<Step>* steps, const std::string& opening, Problem* problem);

}  // namespace cli

#endif
