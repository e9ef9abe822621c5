// TkThreadQueue: the one-slot mailbox between ORB worker threads and the Tk
// thread.
#include "remote/TkThreadQueue.h"

#include <cstdio>
#include <iterator>
#include <vector>

struct TkThreadQueue::Job {
    std::function<void()> fn;
    unsigned long after = 0;  // posted jobs that must be taken before it
    bool taken = false;  // left the mailbox for the Tk thread
    bool done = false;   // fn returned (or threw)
    std::exception_ptr error;
};

namespace {
// A Tcl event that asks the Tk thread to look at the mailbox.
struct WakeEvent {
    Tcl_Event header;
    TkThreadQueue* queue;
};
}  // namespace

// Returns the program's queue.
TkThreadQueue& TkThreadQueue::Shared() {
    static TkThreadQueue queue;
    return queue;
}

// Answers 1 for a wake event of the given queue (for Tcl_DeleteEvents).
int TkThreadQueue::IsWakeOf(Tcl_Event* event, ClientData queue) {
    return event->proc == &TkThreadQueue::WakeProc &&
           reinterpret_cast<WakeEvent*>(event)->queue == queue;
}

TkThreadQueue::~TkThreadQueue() {
    if (attached && tkThread == std::this_thread::get_id()) {
        Tcl_DeleteEvents(&TkThreadQueue::IsWakeOf, this);
        if (breathOwed) Tcl_CancelIdleCall(&TkThreadQueue::BreathProc, this);
    }
}

// Records the calling thread as the Tk thread and opens the queue.
void TkThreadQueue::Attach() {
    std::lock_guard<std::mutex> guard(lock);
    tkThread = std::this_thread::get_id();
    tkThreadId = Tcl_GetCurrentThread();
    attached = true;
    open = true;
}

// True on the Tk thread, or when no Tk thread is known.
bool TkThreadQueue::OnTkThread() const {
    std::lock_guard<std::mutex> guard(lock);
    return !attached || std::this_thread::get_id() == tkThread;
}

bool TkThreadQueue::IsOpen() const {
    std::lock_guard<std::mutex> guard(lock);
    return open;
}

bool TkThreadQueue::MailboxFull() const {
    std::lock_guard<std::mutex> guard(lock);
    return slot != nullptr;
}

unsigned long TkThreadQueue::JobsRun() const {
    std::lock_guard<std::mutex> guard(lock);
    return jobsRun;
}

// Runs the waiting job when the Tk thread services its event queue.  Only
// full event servicing takes it (not "update idletasks"), so drawing code
// that flushes idle work is never interrupted by a remote operation.  While
// a breath is owed the event stays queued (answering 0), so the window
// events behind it and the idle pass come first.
int TkThreadQueue::WakeProc(Tcl_Event* event, int flags) {
    if (!(flags & TCL_FILE_EVENTS)) return 0;
    TkThreadQueue* queue = reinterpret_cast<WakeEvent*>(event)->queue;
    if (queue->breathOwed) return 0;
    {
        // Jobs handed over from now on need a wake event of their own.
        std::lock_guard<std::mutex> guard(queue->lock);
        queue->wakeQueued = false;
    }
    if (queue->ServicePending()) queue->OweBreath();
    return 1;
}

// Ends the breath: the Tk thread has been idle.
void TkThreadQueue::BreathProc(ClientData queue) { static_cast<TkThreadQueue*>(queue)->breathOwed = false; }

void TkThreadQueue::OweBreath() {
    if (breathOwed) return;
    breathOwed = true;
    Tcl_DoWhenIdle(&TkThreadQueue::BreathProc, this);
}

void TkThreadQueue::SetMaxPostedBytes(size_t bytes) {
    {
        std::lock_guard<std::mutex> guard(lock);
        maxPostedBytes = bytes > 0 ? bytes : 1;
    }
    changed.notify_all();
}

size_t TkThreadQueue::MaxPostedBytes() const {
    std::lock_guard<std::mutex> guard(lock);
    return maxPostedBytes;
}

// Queues a wake event for the Tk thread, unless one waits there already;
// called with the lock held so that Close (and Tcl's finalisation after it)
// cannot overtake it.  One event at a time: each comes with an alert, and
// under alerts that never stop (clients calling as fast as they can) Tcl's
// notifier never found the Tk thread waiting, so it never saw standard
// input or any other file become readable.
void TkThreadQueue::Wake() {
    if (!attached || !tkThreadId || wakeQueued) return;
    wakeQueued = true;
    WakeEvent* event = reinterpret_cast<WakeEvent*>(ckalloc(sizeof(WakeEvent)));
    event->header.proc = &TkThreadQueue::WakeProc;
    event->header.nextPtr = nullptr;
    event->queue = this;
    Tcl_ThreadQueueEvent(tkThreadId, &event->header, TCL_QUEUE_TAIL);
    Tcl_ThreadAlert(tkThreadId);
}

// Hands job to the Tk thread and waits; see the header for the outcomes.
TkThreadQueue::Outcome TkThreadQueue::Run(std::function<void()> job) {
    if (OnTkThread()) {
        job();
        return Outcome::Done;
    }
    auto entry = std::make_shared<Job>();
    entry->fn = std::move(job);
    std::unique_lock<std::mutex> guard(lock);
    if (!open) return Outcome::Refused;
    const unsigned long started = generation;
    changed.wait(guard, [&] { return !slot || generation != started; });
    if (generation != started) return Outcome::Refused;
    const auto mine = lastPostedBy.find(std::this_thread::get_id());
    entry->after = mine == lastPostedBy.end() ? 0 : mine->second;
    slot = entry;
    Wake();
    changed.wait(guard, [&] { return entry->done || generation != started; });
    if (!entry->done) return entry->taken ? Outcome::Abandoned : Outcome::Refused;
    if (entry->error) {
        std::exception_ptr error = entry->error;
        guard.unlock();
        std::rethrow_exception(error);
    }
    return Outcome::Done;
}

bool TkThreadQueue::Post(std::function<void()> job, size_t bytes) {
    if (OnTkThread()) {
        job();
        return true;
    }
    std::unique_lock<std::mutex> guard(lock);
    const unsigned long started = generation;
    changed.wait(guard, [&] {
        return !open || generation != started || posted.empty() ||
               (posted.size() < MaxPosted && postedBytes + bytes <= maxPostedBytes);
    });
    if (!open || generation != started) return false;
    posted.push_back(Posted{std::move(job), bytes});
    postedBytes += bytes;
    lastPostedBy[std::this_thread::get_id()] = ++postedEver;
    // One wake event serves every job posted before the Tk thread takes them.
    Wake();
    return true;
}

// Takes one slice from the head of the list at once, so jobs posted while
// these run wait for a later service, and the posting callers held back may
// go on.  What is left gets a wake event of its own.
bool TkThreadQueue::RunPosted() {
    std::vector<Posted> batch;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (posted.empty()) return false;
        size_t bytes = 0;
        while (!posted.empty() && (batch.empty() || (batch.size() < PostSliceJobs &&
                                                     bytes + posted.front().bytes <= PostSliceBytes))) {
            bytes += posted.front().bytes;
            batch.push_back(std::move(posted.front()));
            posted.pop_front();
        }
        postedBytes -= bytes;
        postedTaken += batch.size();
        for (auto i = lastPostedBy.begin(); i != lastPostedBy.end();)
            i = i->second <= postedTaken ? lastPostedBy.erase(i) : std::next(i);
        jobsRun += batch.size();
        if (!posted.empty()) Wake();
    }
    changed.notify_all();
    for (Posted& job : batch) {
        try {
            job.fn();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "A remote operation failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "A remote operation failed\n");
        }
    }
    return true;
}

// Takes the job out of the mailbox before running it, so a nested call (the
// job re-entering the event loop) finds the slot free for the next caller.
bool TkThreadQueue::ServicePending() {
    // What a caller posted before it handed over a job with Run runs first.
    const bool ranPosted = RunPosted();
    return ServiceMailbox() || ranPosted;
}

bool TkThreadQueue::ServiceOnTick() {
    const bool ranPosted = !breathOwed && RunPosted();
    return ServiceMailbox() || ranPosted;
}

bool TkThreadQueue::ServiceMailbox() {
    std::shared_ptr<Job> entry;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The mailbox waits while jobs posted before it are still queued
        // (a later service, woken for them, takes it).
        if (!slot || slot->after > postedTaken) return false;
        entry = std::move(slot);
        slot.reset();
        entry->taken = true;
        ++jobsRun;
    }
    changed.notify_all();
    std::exception_ptr error;
    try {
        entry->fn();
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        entry->error = error;
        entry->done = true;
    }
    changed.notify_all();
    return true;
}

// Closes the queue: a job still in the mailbox is dropped unrun, and every
// waiting caller returns.
void TkThreadQueue::Close() {
    {
        std::lock_guard<std::mutex> guard(lock);
        open = false;
        slot.reset();
        posted.clear();
        postedBytes = 0;
        postedTaken = postedEver;
        lastPostedBy.clear();
        ++generation;
    }
    changed.notify_all();
}
