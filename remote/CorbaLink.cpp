// CorbaLink: ORB start, the IOR file, and the hand-off of each remote command
// to the Tk thread.
#include "remote/CorbaLink.h"
#include "core/NumberReaders.h"
#include "remote/Scene3DServant.h"

#include <array>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/SafeSave.h"
#include "core/TclHost.h"
#include "core/WholeWrite.h"
#include "remote/ConnectionBound.h"
#include "remote/RandomIdPoa.h"
#include "remote/RemoteServant.h"
#include "remote/TkThreadQueue.h"

const char* const CorbaLink::LoopbackEndPoint = "giop:tcp:127.0.0.1:";
const char* const CorbaLink::EndPointVariable = "corbaEndPoint";
const char* const CorbaLink::MaxMessageVariable = "corbaMaxMessageSize";
const char* const CorbaLink::MaxQueuedVariable = "corbaMaxQueuedBytes";

unsigned long CorbaLink::ChooseSize(const char* variable, const std::string& configured, unsigned long fallback,
                                    unsigned long least, unsigned long most) {
    if (configured.empty()) return fallback;
    long long value = 0;
    if (ReadWholeNumber(configured.c_str(), static_cast<long long>(least), static_cast<long long>(most), value))
        return static_cast<unsigned long>(value);
    std::fprintf(stderr, "Ignoring %s \"%s\": not a whole number of bytes from %lu to %lu; using %lu\n", variable,
                 configured.c_str(), least, most, fallback);
    return fallback;
}

unsigned long CorbaLink::ChooseMaxMessageSize(const std::string& configured) {
    return ChooseSize(MaxMessageVariable, configured, DefaultMaxMessageSize, MinMaxMessageSize, MaxMaxMessageSize);
}

unsigned long CorbaLink::ChooseMaxQueuedBytes(const std::string& configured) {
    return ChooseSize(MaxQueuedVariable, configured, TkThreadQueue::DefaultMaxPostedBytes, MinMaxQueuedBytes,
                      MaxMaxQueuedBytes);
}

namespace {
// One command on its way to the Tk thread and back.  Shared between the
// worker and the job, so either may finish first.
struct Exchange {
    std::string command;
    int status = 1;
    std::string text;
};

// The end point to listen on: the configured one when it is an omniORB
// end point, else the loopback interface.
std::string ChooseEndPoint(const std::string& configured) {
    if (configured.empty()) return CorbaLink::LoopbackEndPoint;
    if (configured.compare(0, 5, "giop:") == 0) return configured;
    std::fprintf(stderr, "Ignoring %s \"%s\": not a giop end point; listening on %s\n",
                 CorbaLink::EndPointVariable, configured.c_str(), CorbaLink::LoopbackEndPoint);
    return CorbaLink::LoopbackEndPoint;
}
}  // namespace

// Writes text to a fresh owner-only file beside path and renames it into
// place (SafeSave's owner-only policy: a link at path is replaced, never
// written through); answers 0, or 1 leaving path as it was.
int WriteOwnerOnlyFile(const std::string& path, const std::string& text) {
    SafeSave save;
    const int fd = save.Open(path, SafeSave::Policy::OwnerOnly);
    if (fd < 0) return 1;
    const bool written = WriteWhole(fd, text);
    if (close(fd) != 0 || !written) {
        save.Abandon();
        return 1;
    }
    return save.Commit() ? 0 : 1;
}

const char* const CorbaLink::SceneIorVariable = "sceneIorFilename";

int CorbaLink::PublishScene(Scene3D* scene, const std::string& path) {
    if (CORBA::is_nil(orb) || !scene || path.empty()) return 1;
    try {
        TERN_LAB::Scene3DBase_var ref = Scene3DServant::ReferenceOf(scene);
        CORBA::String_var text = orb->object_to_string(ref);
        if (WriteOwnerOnlyFile(path, text.in()) != 0) {
            std::fprintf(stderr, "Error opening scene IOR file %s.\n", path.c_str());
            return 1;
        }
        return 0;
    } catch (const CORBA::Exception&) {
        std::fprintf(stderr, "Could not publish the scene's reference.\n");
        return 1;
    }
}

CorbaLink::CorbaLink(int& argc, char** argv, const std::string& iorFilename) : queue(TkThreadQueue::Shared()) {
    evaluate = [](const std::string& script, std::string* out) { return EvalTcl(script, out); };
    Settings settings;
    if (TclHost::Interp) {
        const char* value = Tcl_GetVar(TclHost::Interp, EndPointVariable, TCL_GLOBAL_ONLY);
        if (value) settings.endPoint = value;
        value = Tcl_GetVar(TclHost::Interp, MaxMessageVariable, TCL_GLOBAL_ONLY);
        if (value) settings.maxMessageSize = value;
        value = Tcl_GetVar(TclHost::Interp, MaxQueuedVariable, TCL_GLOBAL_ONLY);
        if (value) settings.maxQueuedBytes = value;
    }
    settings.iorFilename = iorFilename;
    Start(argc, argv, settings);
}

CorbaLink::CorbaLink(int& argc, char** argv, const Settings& settings, TkThreadQueue& q) : queue(q) {
    evaluate = settings.evaluate;
    if (!evaluate) evaluate = [](const std::string& script, std::string* out) { return EvalTcl(script, out); };
    Start(argc, argv, settings);
}

CorbaLink::~CorbaLink() {
    Shutdown();
}

// Starts the ORB and the root POA and, with an IOR file name, activates the
// link and publishes its reference.  Any CORBA failure leaves the viewer
// running without remote access.
void CorbaLink::Start(int& argc, char** argv, const Settings& settings) {
    const std::string& iorFilename = settings.iorFilename;
    queue.Attach();
    try {
        const std::string listen = ChooseEndPoint(settings.endPoint);
        // The ORB can only drop a connection whose request is over its
        // limit; the servants refuse a batch over half of it with a clear
        // error, so a batch that is too large is mostly told so.
        const unsigned long maxMessageSize = ChooseMaxMessageSize(settings.maxMessageSize);
        RemoteServants::Instance().SetBatchLimit(maxMessageSize / 2);
        queue.SetMaxPostedBytes(ChooseMaxQueuedBytes(settings.maxQueuedBytes));
        const std::string maxMessage = std::to_string(maxMessageSize);
        std::vector<std::pair<std::string, std::string>> settingsOfOrb = ConnectionBound::OrbOptions();
        settingsOfOrb.emplace_back("endPoint", listen);
        settingsOfOrb.emplace_back("giopMaxMsgSize", maxMessage);
        std::vector<std::array<const char*, 2>> options;
        for (const auto& option : settingsOfOrb) options.push_back({option.first.c_str(), option.second.c_str()});
        options.push_back({nullptr, nullptr});
        orb = CORBA::ORB_init(argc, argv, "", reinterpret_cast<const char* (*)[2]>(options.data()));
        ConnectionBound::Watch(queue);
        CORBA::Object_var object = orb->resolve_initial_references("RootPOA");
        PortableServer::POA_var poa = PortableServer::POA::_narrow(object);
        if (CORBA::is_nil(poa)) throw CORBA::INITIALIZE();
        PortableServer::POAManager_var manager = poa->the_POAManager();
        manager->activate();
        Tcl_CreateExitHandler(&CorbaLink::ExitHandler, this);
        exitHandlerSet = true;
        if (iorFilename.empty()) return;
        std::fprintf(stderr, "Opening %s to store IOR\n", iorFilename.c_str());
        // A random id under its own POA: the IOR file is the only way in.
        PortableServer::POA_var linkPoa = RandomIdPoa::Of(poa);
        PortableServer::ObjectId_var id = RandomIdPoa::Activate(linkPoa, this);
        CORBA::Object_var self = linkPoa->id_to_reference(id.in());
        CORBA::String_var text = orb->object_to_string(self);
        if (WriteOwnerOnlyFile(iorFilename, text.in()) != 0) {
            std::fprintf(stderr, "Error opening IOR file.\n");
            // Unpublished, the link stays unactivated.
            linkPoa->deactivate_object(id.in());
            return;
        }
        reference = text.in();
        published = true;
    } catch (const CORBA::Exception&) {
        if (exitHandlerSet) {
            Tcl_DeleteExitHandler(&CorbaLink::ExitHandler, this);
            exitHandlerSet = false;
        }
        if (!CORBA::is_nil(orb)) {
            try {
                orb->shutdown(true);
                orb->destroy();
            } catch (const CORBA::Exception&) {
            }
        }
        orb = CORBA::ORB::_nil();
        reference.clear();
        published = false;
        std::fprintf(stderr, "Uncaught CORBA exception in CorbaLink constructor\n");
    }
}

bool CorbaLink::Started() const {
    return !CORBA::is_nil(orb);
}

void CorbaLink::ExitHandler(ClientData link) {
    static_cast<CorbaLink*>(link)->Shutdown();
}

// ORB worker thread.  The command and its answer live in an Exchange that
// the job shares, so each caller gets the answer to its own command even when
// several arrive together or one of them waits inside the event loop.
KVCorba::CommandResult* CorbaLink::SendCommand(const char* command) {
    auto exchange = std::make_shared<Exchange>();
    exchange->command = command ? command : "";
    Evaluator eval = evaluate;
    TkThreadQueue::Outcome outcome = queue.Run([exchange, eval] {
        std::string text;
        exchange->status = eval(exchange->command, &text) == 0 ? 0 : 1;
        exchange->text = std::move(text);
    });
    if (outcome == TkThreadQueue::Outcome::Refused) throw CORBA::TRANSIENT(0, CORBA::COMPLETED_NO);
    if (outcome == TkThreadQueue::Outcome::Abandoned) throw CORBA::COMM_FAILURE(0, CORBA::COMPLETED_MAYBE);
    KVCorba::CommandResult_var result = new KVCorba::CommandResult;
    result->status = exchange->status;
    result->text = CORBA::string_dup(exchange->text.c_str());
    return result._retn();
}

void CorbaLink::ExecutePending() {
    queue.ServiceOnTick();
}

// Releases waiting callers first: a remote "exit" runs this on the Tk thread
// while its own worker still waits, and the ORB's shutdown waits for that
// worker.
void CorbaLink::Shutdown() {
    if (exitHandlerSet) {
        Tcl_DeleteExitHandler(&CorbaLink::ExitHandler, this);
        exitHandlerSet = false;
    }
    queue.Close();
    if (CORBA::is_nil(orb)) return;
    try {
        orb->shutdown(true);
        orb->destroy();
    } catch (const CORBA::Exception&) {
    }
    orb = CORBA::ORB::_nil();
    RemoteServants::Instance().Clear();  // the POA has released every servant
}
