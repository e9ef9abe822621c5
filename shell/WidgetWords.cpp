// The widget sub-command list; see WidgetWords.h.
#include "shell/WidgetWords.h"

#include <cstring>

// Expands the KV_WIDGET_WORDS list into the row table, in the order of the enumeration, and finds
// a row by a linear, case-sensitive search.
const WidgetWordRow WidgetWordRows[WidgetWordCount] = {
#define KV_WIDGET_WORD_ROW(name, word, whileBusy) {WidgetWord::name, word, whileBusy},
    KV_WIDGET_WORDS(KV_WIDGET_WORD_ROW)
#undef KV_WIDGET_WORD_ROW
};

const WidgetWordRow* FindWidgetWord(const char* word) {
    if (!word) return nullptr;
    for (const WidgetWordRow& row : WidgetWordRows)
        if (!std::strcmp(row.word, word)) return &row;
    return nullptr;
}
