// WidgetWords: the program's own widget sub-commands, listed once.  The list
// says which words Togl hands over to the program, which of them go on
// (doing nothing) while long work services events, and, through its
// enumeration, which handler answers each: a word without a handler is a
// warning in the dispatch switch.
#ifndef KV_SHELL_WIDGETWORDS_H
#define KV_SHELL_WIDGETWORDS_H

#include <cstddef>

// ROW(name, word, goes on while busy): the idle pass and forwarded input go
// on quietly; everything else is refused with the busy message.
#define KV_WIDGET_WORDS(ROW)                                      \
    ROW(Keyboard, "keyboard", true)                               \
    ROW(Mouse, "mouse", true)                                     \
    ROW(Motion, "motion", true)                                   \
    ROW(IdleCallBack, "idleCallBack", true)                       \
    ROW(BgColor, "bgcolor", false)                                \
    ROW(SetPointerForRetrieval, "setPointerForRetrieval", false)  \
    ROW(RecordCommand, "recordCommand", false)                    \
    ROW(RecordTimestamp, "recordTimestamp", false)                \
    ROW(Recorder, "recorder", false)                              \
    ROW(RecordBookmark, "recordBookmark", false)

enum class WidgetWord {
#define KV_WIDGET_WORD_NAME(name, word, whileBusy) name,
    KV_WIDGET_WORDS(KV_WIDGET_WORD_NAME)
#undef KV_WIDGET_WORD_NAME
};

struct WidgetWordRow {
    WidgetWord id;
    const char* word;
    bool goesOnWhileBusy;
};

// The rows in list order.
#define KV_WIDGET_WORD_COUNT(name, word, whileBusy) +1
constexpr size_t WidgetWordCount = 0 KV_WIDGET_WORDS(KV_WIDGET_WORD_COUNT);
#undef KV_WIDGET_WORD_COUNT
extern const WidgetWordRow WidgetWordRows[WidgetWordCount];

// The row of word (exact), or null for a word the program does not own.
const WidgetWordRow* FindWidgetWord(const char* word);

#endif
