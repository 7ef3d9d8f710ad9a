// dialog_template.h: builds a standard (non-extended) dialog template in
// memory, for tests that create dialogs through CreateDialogIndirectParamW.
// Only the system API is used, so it serves the layer and the real system.
#ifndef TESTS_SUPPORT_DIALOG_TEMPLATE_H
#define TESTS_SUPPORT_DIALOG_TEMPLATE_H

#include <vector>

#include "platform.h"

// Builds a standard (non-extended) dialog template in memory.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short x, short y, short cx, short cy, const char* caption,
                   WORD points = 8, const char* face = "System") {
        Dword(style);
        Dword(0);
        countAt_ = words_.size();
        Word(0);
        Word(WORD(x));
        Word(WORD(y));
        Word(WORD(cx));
        Word(WORD(cy));
        Word(0);  // no menu
        Word(0);  // default dialog class
        Text(caption);
        if (style & DS_SETFONT) {
            Word(points);
            Text(face);
        }
    }

    // An item with a predefined class ordinal (0x80 button ... 0x83 list box).
    void Item(WORD classOrdinal, const char* text, WORD id, short x, short y, short cx, short cy,
              DWORD style) {
        while (words_.size() % 2) Word(0);  // DWORD alignment
        Dword(style);
        Dword(0);
        Word(WORD(x));
        Word(WORD(y));
        Word(WORD(cx));
        Word(WORD(cy));
        Word(id);
        Word(0xFFFF);
        Word(classOrdinal);
        Text(text);
        Word(0);  // no creation data
        ++words_[countAt_];
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) {
        Word(WORD(d & 0xFFFF));
        Word(WORD(d >> 16));
    }
    void Text(const char* s) {
        for (; *s; ++s) Word(WORD(static_cast<unsigned char>(*s)));
        Word(0);
    }

    std::vector<WORD> words_;
    size_t countAt_ = 0;
};

#endif
