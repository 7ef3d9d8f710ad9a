// cli_runners.h: the runners of the step table's rows (cli_steps.cpp), one a
// row. Each acts its step out in the session; `dialog` is the open picker
// for a dialog step, else null. True when it queued input for the picker.
#ifndef SFXHOST_CLI_RUNNERS_H
#define SFXHOST_CLI_RUNNERS_H

#include "cli_scenario.h"
#include "cli_session.h"

namespace cli {

bool RunClock(Session& s, const Step& step, HWND dialog);
bool RunLocale(Session& s, const Step& step, HWND dialog);
bool RunTap(Session& s, const Step& step, HWND dialog);
bool RunType(Session& s, const Step& step, HWND dialog);
bool RunKey(Session& s, const Step& step, HWND dialog);
bool RunCall(Session& s, const Step& step, HWND dialog);
bool RunShow(Session& s, const Step& step, HWND dialog);
bool RunExpectText(Session& s, const Step& step, HWND dialog);
bool RunExpectFocus(Session& s, const Step& step, HWND dialog);
bool RunExpectResult(Session& s, const Step& step, HWND dialog);
bool RunExpectError(Session& s, const Step& step, HWND dialog);
bool RunExpectMessage(Session& s, const Step& step, HWND dialog);
bool RunDialogTap(Session& s, const Step& step, HWND dialog);
bool RunDialogSelect(Session& s, const Step& step, HWND dialog);
bool RunDialogKey(Session& s, const Step& step, HWND dialog);
bool RunDialogShow(Session& s, const Step& step, HWND dialog);
bool RunDialogCaption(Session& s, const Step& step, HWND dialog);
bool RunDialogFocus(Session& s, const Step& step, HWND dialog);
bool RunDialogClosed(Session& s, const Step& step, HWND dialog);
bool RunDialogList(Session& s, const Step& step, HWND dialog);

}  // namespace cli

#endif
