// binding.h: the message filter and the edit-field trigger.
#ifndef HOURDIAL_BINDING_H
#define HOURDIAL_BINDING_H

#include <stdint.h>

#include "platform.h"

// Handler at ENTRY_FILTER: sees every message of the running form.
void OnMessageFilter(const MSG* message, uint8_t* handled);

// Takes the keyboard focus from every window of the thread; returns 1.
int32_t ReleaseFocus(void);

#endif
