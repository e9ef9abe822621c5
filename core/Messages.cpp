// The log of refusals and warnings, the scopes that take from it, and how
// taken messages are told in the window.
#include "core/Messages.h"

#include <cstdio>
#include <map>
#include <mutex>

#include <tcl.h>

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
    unsigned long nextSerial = 0;
    std::map<std::thread::id, int> openScopes;  // per thread
};
Log& TheLog() {
    static Log log;
    return log;
}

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
void Report(Kind kind, const std::string& file, const std::string& text) {
    std::string line = OneLine(text);
    if (line.empty()) return;
    Message m;
    m.kind = kind;
    m.file = file.empty() && !threadScopes.empty() ? threadScopes.back()->File() : file;
    m.text = line;
    m.thread = std::this_thread::get_id();
    Log& log = TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.entries.push_back({m, log.nextSerial++, !threadScopes.empty()});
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

Scope::Scope(const std::string& f) : file(f) {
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
        if (e.message.thread == self && e.serial >= mark) e.claimed = false;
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
        const bool load = work == Work::Load;
        std::string said = load ? "Load failed: " : "Save failed: ";
        for (size_t i = 0; i < refusals.size(); ++i) said += (i ? "; " : "") + Line(refusals[i]);
        std::fprintf(stderr, "%s\n", said.c_str());
        EvalTclWordsIfDefined({load ? "loadFailed" : "saveFailed", file, LineList(refusals)});
    } else if (!warnings.empty()) {
        EvalTclWordsIfDefined({"warned", LineList(warnings)});
    } else if (!done.empty()) {
        EvalTclWordsIfDefined({"statusMessage", done});
    }
}

}  // namespace Messages
