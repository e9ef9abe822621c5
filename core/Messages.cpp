// The log of refusals and warnings, the scopes that take from it, and how
// taken messages are told in the window.
#include "core/Messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include <tcl.h>

#include "core/StatusLine.h"
#include "core/TclHost.h"

namespace Messages {
namespace {

// A reported message with what Take needs to find it.
struct Entry {
    Message message;
    unsigned long serial;
    bool claimed;  // its thread had a scope open when it was reported
};

// The one log of the process; every member under its mutex.
struct Log {
    std::mutex mutex;
    std::vector<Entry> entries;
    size_t unclaimed = 0;  // entries not claimed
    unsigned long nextSerial = 0;
    std::map<std::thread::id, int> openScopes;  // per thread
};
// Never destroyed: a worker thread may still report while the process ends.
Log& TheLog() {
    static Log* log = new Log();
    return *log;
}

// The most messages the log holds, and the longest text one keeps: a
// reader that complains of every line of a large file, or one whose
// messages nobody takes (a fuzzer, a stream's worker), cannot grow it
// without bound, and the first reasons, which are what is shown, stay.
const size_t MaxEntries = 1000;
const size_t MaxText = 400;

// The scopes open on this thread, innermost last.
thread_local std::vector<Scope*> threadScopes;

// text as one line: its lines joined by "; ", blanks at either end and
// blank lines dropped, carriage returns removed.
std::string OneLine(const std::string& text) {
    std::string line, joined;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) {
            if (!joined.empty()) joined += "; ";
            joined += line.substr(first, line.find_last_not_of(" \t") - first + 1);
        }
        line.clear();
    }
    return joined;
}

// Appends one message to the log; an empty text says nothing and is dropped.
// An empty file is the innermost scope's unless the file is kept as given.
void Report(Kind kind, const std::string& file, const std::string& text, bool keepFile = false) {
    std::string line = OneLine(text);
    if (line.empty()) return;
    if (line.size() > MaxText) line = line.substr(0, MaxText) + " ...";
    Message m;
    m.kind = kind;
    m.file = file.empty() && !keepFile && !threadScopes.empty() ? threadScopes.back()->File() : file;
    m.text = line;
    m.thread = std::this_thread::get_id();
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.entries.size() >= MaxEntries) {
        // Full: the oldest message nobody will take makes room, else this
        // late one is dropped.
        if (log.unclaimed == 0) return;
        auto oldest = std::find_if(log.entries.begin(), log.entries.end(), [](const Entry& e) { return !e.claimed; });
        log.entries.erase(oldest);
        --log.unclaimed;
    }
    const bool claimed = !threadScopes.empty();
    if (!claimed) ++log.unclaimed;
    log.entries.push_back({m, log.nextSerial++, claimed});
}

// The messages' lines as one Tcl list.
std::string LineList(const std::vector<Message>& messages) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(list);
    for (const Message& m : messages) {
        const std::string text = Line(m);
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
    }
    std::string words = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return words;
}

}  // namespace

void Refuse(const std::string& file, const std::string& text) { Report(Kind::Refusal, file, text); }
void Warn(const std::string& file, const std::string& text) { Report(Kind::Warning, file, text); }

namespace {

// Prints the formatted text on the error stream and reports it as kind.
void ReportPrinted(Kind kind, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    std::fputs(text.data(), stderr);
    std::fflush(stderr);
    Report(kind, "", text.data());
}

}  // namespace

void RefusePrinted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ReportPrinted(Kind::Refusal, format, args);
    va_end(args);
}

void WarnPrinted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ReportPrinted(Kind::Warning, format, args);
    va_end(args);
}

void Pass(const std::vector<Message>& messages) {
    for (const Message& m : messages) Report(m.kind, m.file, m.text, true);
}

Scope::Scope(const std::string& f)
    : file(f.empty() && !threadScopes.empty() ? threadScopes.back()->File() : f), nested(!threadScopes.empty()) {
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    mark = log.nextSerial;
    ++log.openScopes[std::this_thread::get_id()];
    threadScopes.push_back(this);
}

Scope::~Scope() {
    const std::thread::id self = std::this_thread::get_id();
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (!threadScopes.empty() && threadScopes.back() == this) threadScopes.pop_back();
    // What the outermost scope left untaken nobody will ask for: it waits
    // for TakeUnclaimed.  Under an outer scope it is that scope's already.
    if (--log.openScopes[self] > 0) return;
    log.openScopes.erase(self);
    for (Entry& e : log.entries)
        if (e.message.thread == self && e.serial >= mark && e.claimed) {
            e.claimed = false;
            ++log.unclaimed;
        }
}

std::vector<Message> Scope::Take() {
    const std::thread::id self = std::this_thread::get_id();
    std::vector<Message> taken;
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<Entry> kept;
    for (Entry& e : log.entries) {
        if (e.message.thread == self && e.serial >= mark && e.claimed)
            taken.push_back(e.message);
        else
            kept.push_back(e);
    }
    log.entries.swap(kept);
    return taken;
}

std::vector<Message> WentOn(std::vector<Message> messages, const std::string& file) {
    for (Message& m : messages)
        if (m.file == file) m.kind = Kind::Warning;
    return messages;
}

std::vector<Message> TakeUnclaimed() {
    std::vector<Message> taken;
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<Entry> kept;
    for (Entry& e : log.entries) {
        if (e.claimed)
            kept.push_back(e);
        else
            taken.push_back(e.message);
    }
    log.entries.swap(kept);
    log.unclaimed = 0;
    return taken;
}

std::vector<Message> FirstRefusals(const std::vector<Message>& messages) {
    std::vector<Message> first;
    for (const Message& m : messages) {
        if (m.kind != Kind::Refusal) continue;
        bool seen = false;
        for (const Message& f : first) seen = seen || f.file == m.file;
        if (!seen) first.push_back(m);
    }
    return first;
}

std::vector<Message> Warnings(const std::vector<Message>& messages) {
    std::vector<Message> warnings;
    for (const Message& m : messages) {
        if (m.kind != Kind::Warning) continue;
        bool seen = false;
        for (const Message& w : warnings) seen = seen || (w.file == m.file && w.text == m.text);
        if (!seen) warnings.push_back(m);
    }
    return warnings;
}

std::string Line(const Message& m) {
    if (m.file.empty() || m.text.find(m.file) != std::string::npos) return m.text;
    return m.file + ": " + m.text;
}

void Tell(Work work, const std::string& file, const std::vector<Message>& messages, const std::string& done) {
    const std::vector<Message> refusals = FirstRefusals(messages);
    const std::vector<Message> warnings = Warnings(messages);
    for (const Message& m : refusals) EvalTclWordsIfDefined({"noteMessage", "refusal", Line(m)});
    for (const Message& m : warnings) {
        EvalTclWordsIfDefined({"noteMessage", "warning", Line(m)});
        std::fprintf(stderr, "Warning: %s\n", Line(m).c_str());
    }
    if (!refusals.empty()) {
        std::string said = work == Work::Load ? "Load failed: " : work == Work::Save ? "Save failed: " : "";
        for (size_t i = 0; i < refusals.size(); ++i) said += (i ? "; " : "") + Line(refusals[i]);
        std::fprintf(stderr, "%s\n", said.c_str());
        if (work == Work::Other)
            EvalTclWordsIfDefined({"refused", LineList(refusals)});
        else
            EvalTclWordsIfDefined({work == Work::Load ? "loadFailed" : "saveFailed", file, LineList(refusals)});
    } else if (!warnings.empty()) {
        EvalTclWordsIfDefined({"warned", LineList(warnings)});
    } else if (!done.empty()) {
        StatusLine::Show(done);
    }
}

}  // namespace Messages
