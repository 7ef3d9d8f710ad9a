// methods.h: the script-method dispatcher.
#ifndef HOURDIAL_METHODS_H
#define HOURDIAL_METHODS_H

#include <stdint.h>

enum {
    METHOD_ABOUT = 0,
    METHOD_PICKTIME = 1,
    METHOD_PICKFROMVALUE = 2,
    METHOD_ALLOWEDITS = 10,
    METHOD_EMPTYONLY = 11,
    METHOD_ENABLED = 12,
    METHOD_USECURRTIME = 13,
    METHOD_STARTPOS = 14,
    METHOD_FORMTITLE = 15,
    METHOD_HMODE = 20,
    METHOD_MMODE = 21,
    METHOD_ADDTIMES = 22,
    METHOD_SUBTRACTTIMES = 23,
    METHOD_DURATIONTEXT = 24,
    METHOD_RELEASEFOCUS = 25,
};

// Handler at ENTRY_METHOD.
void OnMethodCall(int32_t method);

#endif
