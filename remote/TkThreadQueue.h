// TkThreadQueue: hands work from ORB worker threads to the Tk thread.
//
// Tcl, Tk, the scene and every object are used on the Tk thread only, so each
// remote operation is packed into a job, put into a one-slot mailbox, and the
// worker waits until the Tk thread has run it.  The Tk thread empties the
// mailbox from the main window's idle tick (CorbaLink::ExecutePending) and
// from a Tcl thread event that the worker queues, so a job also runs while no
// idle procedure is ticking.  The slot is emptied before its job runs: a job
// that re-enters the event loop (update, vwait) is never taken twice, and the
// next job may run inside it, so one command that waits for events does not
// stop every other client.
//
// Stream batches need no answer but their acceptance, and a client that
// replays a survey sends them as fast as it can: Post queues such a job and
// returns at once, and the Tk thread runs every posted job, in the order they
// came, each time it services the queue.  A caller's posted jobs run before
// any job it hands over with Run later.
//
// The user interface keeps its turn however hard clients call: a service
// runs at most one slice of the posted jobs (PostSliceBytes of their data, or
// PostSliceJobs), and after a wake event has run jobs the next one waits
// until the Tk thread has been idle once (its window events handled and its
// windows redrawn).
#ifndef KV_REMOTE_TKTHREADQUEUE_H
#define KV_REMOTE_TKTHREADQUEUE_H

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tcl.h>

class TkThreadQueue {
public:
    // What happened to a job handed over with Run.
    enum class Outcome { Done, Refused, Abandoned };

    // The program's one queue.
    static TkThreadQueue& Shared();

    TkThreadQueue() = default;
    // Drops this queue's wake events still waiting in the Tk thread's queue
    // (when destroyed on the Tk thread).
    ~TkThreadQueue();
    TkThreadQueue(const TkThreadQueue&) = delete;
    TkThreadQueue& operator=(const TkThreadQueue&) = delete;

    // Makes the calling thread the Tk thread and opens the queue.  Called on
    // the Tk thread when the command link starts.
    void Attach();
    // True on the Tk thread, and everywhere while no Tk thread is attached
    // (single-threaded use: a job then simply runs in place).
    bool OnTkThread() const;

    // Runs job on the Tk thread and waits for it.  The job must own what it
    // uses (capture by value or through shared pointers): when the queue is
    // closed while the job runs, the caller returns before the job ends.
    // Done: the job ran (an exception it threw is rethrown here).
    // Refused: the queue is closed; the job did not run.
    // Abandoned: the queue was closed while the job waited or ran.
    Outcome Run(std::function<void()> job);
    // Queues job for the Tk thread and returns without waiting for it; on
    // the Tk thread (or with no Tk thread) it runs in place.  bytes is what
    // the job holds (its soundings).  Waits while MaxPosted jobs, or jobs
    // holding more than the posted-bytes bound with this one, are queued, so
    // a client faster than the viewer is held back rather than growing the
    // queue without end; a job alone in the queue is always taken.  False
    // when the queue is closed (the job is dropped unrun).  An exception
    // from a posted job is reported on the error stream: nobody waits for it.
    bool Post(std::function<void()> job, size_t bytes = 0);
    static constexpr size_t MaxPosted = 8192;
    // The bytes queued jobs may hold together, unless set otherwise.
    static constexpr size_t DefaultMaxPostedBytes = size_t(64) << 20;
    // The most one service runs of the posted jobs.
    static constexpr size_t PostSliceBytes = size_t(4) << 20;
    static constexpr size_t PostSliceJobs = 1024;
    // Sets the bound on the bytes queued jobs hold (at least 1).
    void SetMaxPostedBytes(size_t bytes);
    size_t MaxPostedBytes() const;

    // Tk thread: runs a slice of the posted jobs, then the job waiting in
    // the mailbox, if any; true when one ran.  Safe to call from inside a
    // running job.
    bool ServicePending();
    // Tk thread, from the main window's idle tick: as ServicePending, but
    // leaves the posted jobs to their wake events while the user interface
    // is owed its turn.  True when a job ran.
    bool ServiceOnTick();

    // Refuses new jobs and releases every waiting caller.  Jobs that are
    // running go on to their end on the Tk thread.
    void Close();
    bool IsOpen() const;

    // Jobs taken so far, and whether a job waits in the mailbox (for tests
    // and diagnostics).
    unsigned long JobsRun() const;
    bool MailboxFull() const;

private:
    struct Job;
    struct Posted {
        std::function<void()> fn;
        size_t bytes;
    };
    static int WakeProc(Tcl_Event* event, int flags);
    static void BreathProc(ClientData queue);
    // Tk thread: defers wake events until the next idle pass.
    void OweBreath();
    static int IsWakeOf(Tcl_Event* event, ClientData queue);
    void Wake();
    // Runs a slice of the jobs posted so far, in order; true when there
    // were any.
    bool RunPosted();
    // Runs the job waiting in the mailbox once the jobs its caller posted
    // before it have run; true when it ran.
    bool ServiceMailbox();

    mutable std::mutex lock;
    std::condition_variable changed;
    std::shared_ptr<Job> slot;
    std::deque<Posted> posted;
    size_t postedBytes = 0;        // held by the jobs in posted
    size_t maxPostedBytes = DefaultMaxPostedBytes;
    unsigned long postedEver = 0;  // jobs posted so far
    unsigned long postedTaken = 0; // of them, taken to run
    // The number of the last job each worker thread posted and that is not
    // taken yet: its job in the mailbox runs after it.
    std::map<std::thread::id, unsigned long> lastPostedBy;
    bool wakeQueued = false;  // a wake event waits in the Tk thread's queue
    // Tk thread only: a wake event ran jobs and the Tk thread has not been
    // idle since; the idle procedure that ends it is scheduled.
    bool breathOwed = false;
    bool open = false;
    bool attached = false;
    std::thread::id tkThread;
    Tcl_ThreadId tkThreadId = nullptr;
    unsigned long generation = 0;  // bumped by Close, ends abandoned waits
    unsigned long jobsRun = 0;
};

#endif
