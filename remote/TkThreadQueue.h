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
#ifndef KV_REMOTE_TKTHREADQUEUE_H
#define KV_REMOTE_TKTHREADQUEUE_H

#include <condition_variable>
#include <exception>
#include <functional>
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

    // Tk thread: runs the job waiting in the mailbox, if any; true when one
    // ran.  Safe to call from inside a running job.
    bool ServicePending();

    // Refuses new jobs and releases every waiting caller.  Jobs that are
    // running go on to their end on the Tk thread.
    void Close();
    bool IsOpen() const;

    // Jobs taken so far (for tests and diagnostics).
    unsigned long JobsRun() const;

private:
    struct Job;
    static int WakeProc(Tcl_Event* event, int flags);
    static int IsWakeOf(Tcl_Event* event, ClientData queue);
    void Wake();

    mutable std::mutex lock;
    std::condition_variable changed;
    std::shared_ptr<Job> slot;
    bool open = false;
    bool attached = false;
    std::thread::id tkThread;
    Tcl_ThreadId tkThreadId = nullptr;
    unsigned long generation = 0;  // bumped by Close, ends abandoned waits
    unsigned long jobsRun = 0;
};

#endif
