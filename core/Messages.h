// Messages: what a piece of work (a load, a save) tells the user about a
// file, apart from the console's chatter.  A refusal says that the file was
// not taken and why, in words the user can act on ("No such file", the
// reader's own reason); a warning says that it was taken with a changed
// meaning (a value replaced, a record truncated, a grid reprojected).
//
// Readers report here, on whatever thread they run; the one who asked for
// the work opens a Scope around it and takes what was reported inside it on
// its own thread, so that what another thread reports meanwhile is never
// mixed in.  Tell shows the taken messages in the window.  Refuse and Warn
// print nothing: readers keep their console lines (RefusePrinted and
// WarnPrinted write one and report it), and Tell writes the line it shows on
// the error stream too.
#ifndef KV_CORE_MESSAGES_H
#define KV_CORE_MESSAGES_H

#include <string>
#include <thread>
#include <vector>

namespace Messages {

enum class Kind { Refusal, Warning };

struct Message {
    Kind kind = Kind::Refusal;
    std::string file;  // the file it is about
    std::string text;  // one line, without the file's name
    std::thread::id thread;
};

// Reports that file was refused, and why.  An empty file means the file of
// the innermost Scope open on this thread.  Any thread.
void Refuse(const std::string& file, const std::string& text);
// Reports that file was taken with a changed meaning.  Any thread.
void Warn(const std::string& file, const std::string& text);

// A reader's console line and its report in one: writes the formatted text
// on the error stream exactly as given and reports it, without its line
// end, as a refusal or a warning of the innermost scope's file.
void RefusePrinted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WarnPrinted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One piece of work whose messages its asker takes.  Scopes nest on a
// thread: an inner one's Take removes what it took, so the outer one sees
// only what is left.  A scope lives on the stack of the thread that made it.
class Scope {
public:
    // An empty file is the enclosing scope's on this thread.
    explicit Scope(const std::string& file);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // The messages this thread reported since the scope began, in order,
    // removed from the log.
    std::vector<Message> Take();
    const std::string& File() const { return file; }
    // Whether another scope was open on this thread when this one began
    // (a load inside a load: its asker is the outer one's).
    bool Nested() const { return nested; }

private:
    std::string file;
    size_t mark;
    bool nested;
};

// Reports taken messages again, as they were, on this thread: a scope that
// took them to look hands on what its asker should hear.
void Pass(const std::vector<Message>& messages);

// The messages of work on file that went on after all (a reader that
// complained of a line and read the rest): file's own refusals become
// warnings; those of other files (a screen's missing picture) stay.
std::vector<Message> WentOn(std::vector<Message> messages, const std::string& file);

// Messages reported while their thread had no scope open (a picture read
// on a click, a stream's late complaint), removed from the log.
std::vector<Message> TakeUnclaimed();

// The refusals of messages, the first one of each file only (the first real
// reason: what a reader says before its callers add "No object loaded!").
std::vector<Message> FirstRefusals(const std::vector<Message>& messages);
// The warnings of messages, each once.
std::vector<Message> Warnings(const std::vector<Message>& messages);
// "file: text", or the text alone when it names its file already.
std::string Line(const Message& message);

// Tells the user in the main window what became of the work on file,
// through procedures the script may define (each called only when defined):
//   loadFailed file reasons / saveFailed file reasons / refused reasons
//                     the work's refusals, one "file: reason" per file
//                     (refused: work of no known kind, as what was
//                     reported outside any scope)
//   warned lines      no refusal but warnings: the first is for the status
//                     line, marked as a warning
//   statusMessage done
//                     neither (nothing when done is empty)
//   noteMessage kind line
//                     every refusal and warning, kind "refusal" or
//                     "warning", for the list Help > Messages shows
// Every line shown is also written on the error stream, so the terminal
// reads as the window does.  Tk thread only.
enum class Work { Load, Save, Other };
void Tell(Work work, const std::string& file, const std::vector<Message>& messages, const std::string& done);

}  // namespace Messages

#endif
