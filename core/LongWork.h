// LongWork: a long piece of work on the Tk thread (resampling a large
// conversion grid) that keeps the window answering.  While one is on the
// stack, the thread doing it calls ServiceEvents between its steps: window,
// timer and idle events run, so the window repaints its widgets, timers
// fire and progress shows.  File events (standard input, the remote
// queue's wake-ups) do not run, the shell holds user input back until the
// work is done (through LongWorkGate, core/UpwardHooks.h), refuses the commands that could load,
// delete or redraw, and draws no scene: nothing re-enters the work or
// touches what it builds.
//
// The user can give long work up (Escape, through the held input): GiveUp
// marks it, the work asks GivingUp between its steps and stops.  The mark
// stays for the rest of the load that was given up, until the shell's next
// idle tick outside long work clears it (Forgive).
#ifndef KV_CORE_LONGWORK_H
#define KV_CORE_LONGWORK_H

#include <string>

class LongWork {
public:
    // Begins work described by what (for example "Resampling a.gutm").
    explicit LongWork(std::string what);
    // Ends it; the last one to end releases held input.
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Runs the window and timer events that are waiting, for at most about
    // 20 ms, then one round of the idle handlers waiting; returns how many
    // events and rounds ran.  The GL context current before, and what is
    // bound in it, are current again after (LongWorkGate's keep and
    // restore).  Does nothing without an interpreter.
    int ServiceEvents();
    // Shows text to the user: the script's progressNotice procedure gets it
    // as one word, when the script defines one.
    void Notice(const std::string& text);

    // True while any long work is on the stack.
    static bool Active();
    // "busy: <what> is not done yet" for the innermost work; "" when none.
    static std::string BusyMessage();

    // Asks the long work under way (and what else of its load follows in the
    // same event) to stop.
    static void GiveUp();
    // True from GiveUp until Forgive.
    static bool GivingUp();
    // Clears GiveUp's mark: the load it ended is over.
    static void Forgive();

private:
    std::string what;
    LongWork* outer;
};

#endif
