// CorbaLink: the command link.  Other programs send Tcl commands through the
// KVCorba::KVCorbaLink interface; each runs in the user interface's
// interpreter on the Tk thread and is answered with the Tcl result code and
// the result text.  The link starts the ORB (listening on the loopback
// interface unless the configuration names another end point), publishes
// its reference in the IOR file when iorFilename is set, and shuts the ORB
// down when the program exits.
#ifndef KV_REMOTE_CORBALINK_H
#define KV_REMOTE_CORBALINK_H

#include <functional>
#include <string>
#include <tcl.h>
#include "KVCorba.hh"

class Scene3D;
class TkThreadQueue;

class CorbaLink : public virtual POA_KVCorba::KVCorbaLink {
public:
    // Evaluates one script; answers 0 (TCL_OK) or 1 and leaves the result
    // text (the error message on failure) in *out.
    using Evaluator = std::function<int(const std::string& script, std::string* out)>;

    struct Settings {
        std::string iorFilename;  // "" publishes nothing
        std::string endPoint;     // ORB end point; "" is LoopbackEndPoint
        Evaluator evaluate;       // empty: EvalTcl in the windows' interpreter
        std::string maxMessageSize;  // bytes, as configured; "" is DefaultMaxMessageSize
        std::string maxQueuedBytes;  // bytes, as configured; "" is the queue's default
    };

    // The largest GIOP message the ORB takes or sends, by default 64 MiB:
    // one AddPoints of about 5.5 million soundings (12 bytes each), where
    // omniORB's own 2 MB stops at 170,000.  A larger request is refused by
    // the ORB before it reaches a servant; the client gets MARSHAL.
    static const unsigned long DefaultMaxMessageSize = 128ul << 20;
    // The range a configured size must lie in: omniORB's own default up to
    // 1 GiB, beyond which one batch would hold the Tk thread for seconds.
    static const unsigned long MinMaxMessageSize = 2ul << 20;
    static const unsigned long MaxMaxMessageSize = 1ul << 30;
    // Tcl variable that the configuration may set to another size in bytes.
    static const char* const MaxMessageVariable;
    // The size to use for a configured word: the default for "", else the
    // whole number when it lies in range; otherwise a message on the error
    // stream and the default.
    static unsigned long ChooseMaxMessageSize(const std::string& configured);

    // The bytes of soundings that swaths queued for the Tk thread may hold
    // together (TkThreadQueue::DefaultMaxPostedBytes unless configured): a
    // client sending faster than the viewer takes them waits past it.
    static const char* const MaxQueuedVariable;
    static const unsigned long MinMaxQueuedBytes = 1ul << 20;
    static const unsigned long MaxMaxQueuedBytes = 1ul << 30;
    static unsigned long ChooseMaxQueuedBytes(const std::string& configured);

    // The end point used unless the configuration opens the link.
    static const char* const LoopbackEndPoint;
    // Tcl variable that the configuration may set to an omniORB end point
    // (for example "giop:tcp::2809") to let other hosts reach the link.
    static const char* const EndPointVariable;

    // The main window's link: publishes in iorFilename (none when ""),
    // reads the end point from the windows' interpreter and evaluates
    // commands with EvalTcl.  Must be made on the Tk thread.
    CorbaLink(int& argc, char** argv, const std::string& iorFilename);
    // The same with explicit settings and queue (tests use their own).
    CorbaLink(int& argc, char** argv, const Settings& settings, TkThreadQueue& queue);
    ~CorbaLink() override;

    // Servant operation, on an ORB worker thread: hands the command to the
    // Tk thread and returns its result.  The caller (the skeleton) frees it.
    KVCorba::CommandResult* SendCommand(const char* command) override;

    // Publishes the scene's own reference in path (owner-only), so that
    // clients can create objects and stream data.  Tk thread; 0 or 1.
    int PublishScene(Scene3D* scene, const std::string& path);
    // Tcl variable that names the file for the scene's reference.
    static const char* const SceneIorVariable;
    // Tk thread, every idle tick: runs the remote operation waiting in the
    // mailbox, if any, and the posted batches unless the user interface is
    // owed its turn.
    void ExecutePending();

    // Closes the mailbox, releases waiting callers, shuts the ORB down and
    // destroys it.  Runs from Tcl's exit handlers; harmless twice.
    void Shutdown();

    // True while the ORB runs.
    bool Started() const;
    // True when the reference was written to the IOR file.
    bool Published() const { return published; }
    // The stringified reference ("" when the link was not activated).
    const std::string& Reference() const { return reference; }

    CorbaLink(const CorbaLink&) = delete;
    CorbaLink& operator=(const CorbaLink&) = delete;

private:
    // A configured size in bytes: fallback for "", else the whole number
    // when it lies from least to most; otherwise a message naming variable
    // on the error stream and fallback.
    static unsigned long ChooseSize(const char* variable, const std::string& configured, unsigned long fallback,
                                    unsigned long least, unsigned long most);
    void Start(int& argc, char** argv, const Settings& settings);
    static void ExitHandler(ClientData link);

    CORBA::ORB_var orb;
    TkThreadQueue& queue;
    Evaluator evaluate;
    std::string reference;
    bool published = false;
    bool exitHandlerSet = false;
};

// Writes text to path so that only the owner can read it: a new file (mode
// 0600) beside the target, renamed over it on success (a symbolic link is
// replaced, not written through).  Answers 0, or 1 with the target
// untouched, also when it is neither a regular file nor a link.
int WriteOwnerOnlyFile(const std::string& path, const std::string& text);

#endif
