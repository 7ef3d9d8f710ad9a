// binding.h: the message filter and the edit-field trigger.
#ifndef HOURDIAL_BINDING_H
#define HOURDIAL_BINDING_H

#include <stdint.h>

#include "platform.h"

// Handler at ENTRY_FILTER: sees every message of the running form.
void OnMessageFilter(const MSG* message, uint8_t* handled);

// Opens the picker for the bound control when it has the focus; 1 when it
// wrote text into the control, else 0.
int32_t OnEditFocus(void);

// The x and y of the next pending pointer message, left on the queue; or 0, 0.
void PeekPointerPos(uint16_t* x, uint16_t* y);

// Takes the keyboard focus from every window of the thread; returns 1.
int32_t ReleaseFocus(void);

#endif
