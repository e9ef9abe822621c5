// The command link and its Tk-thread hand-off, driven with a plain Tcl
// interpreter on the test thread (standing in for the Tk thread) and client
// threads that call through the published reference.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "remote/CorbaLink.h"
#include "remote/TkThreadQueue.h"
#include "TERN_LAB.hh"
#include "TestFiles.h"

namespace {

// The queue's wake events need Tcl's notifier.
// Runs the "Tk thread" side: Tcl events and idle ticks until done is set.
void Pump(CorbaLink* link, const std::atomic<bool>& done) {
    while (!done) {
        // TCL_DONT_WAIT makes the inner loop end once no event is ready, so done is checked again
        // even when nothing arrives. Without it Tcl would sleep in the notifier and miss the flag.
        // The short sleep below keeps the outer loop from spinning.
        while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
        }
        if (link) link->ExecutePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class CorbaLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        interp = Tcl_CreateInterp();
        dir = scratch.Path();
        ior = dir + "/viewer.ior";
    }
    void TearDown() override {
        // The order matters: the link was given the queue by reference and its evaluate callback
        // holds the interpreter, so the link goes first and the interpreter last.
        link.reset();
        queue.reset();
        Tcl_DeleteInterp(interp);
    }
    // Starts a link whose commands run in the test's interpreter.
    void StartLink(const std::string& iorFile) {
        // Call this once per test, or reset link first: replacing the queue destroys the one an
        // earlier link was built on.
        queue.reset(new TkThreadQueue);
        CorbaLink::Settings settings;
        settings.iorFilename = iorFile;
        Tcl_Interp* in = interp;
        settings.evaluate = [in](const std::string& script, std::string* out) {
            // Global evaluation lets variables outlive a command and keeps one that runs inside
            // another's event loop out of that command's local scope. The result is copied out at
            // once because the next evaluation overwrites it. Anything but TCL_OK counts as status
            // 1.
            int code = Tcl_EvalEx(in, script.c_str(), -1, TCL_EVAL_GLOBAL);
            if (out) *out = Tcl_GetStringResult(in);
            return code == TCL_OK ? 0 : 1;
        };
        int argc = 0;
        link.reset(new CorbaLink(argc, nullptr, settings, *queue));
    }
    // The caller owns the returned reference and has to keep it in a _var, which releases it.
    KVCorba::KVCorbaLink_ptr Client() {
        CORBA::ORB_var orb = CORBA::ORB_init(argc0, nullptr);
        CORBA::Object_var object = orb->string_to_object(link->Reference().c_str());
        return KVCorba::KVCorbaLink::_narrow(object);
    }
    // Sends command from a client thread while this thread pumps.
    KVCorba::CommandResult Send(const std::string& command) {
        KVCorba::KVCorbaLink_var client = Client();
        std::atomic<bool> done{false};
        KVCorba::CommandResult answer;
        // SendCommand blocks until the interpreter's thread has run the script, so calling it from
        // this thread would wait on itself. The worker sets done after storing answer, and the
        // join makes that answer readable here.
        std::thread worker([&] {
            KVCorba::CommandResult_var r = client->SendCommand(command.c_str());
            answer = r.in();
            done = true;
        });
        Pump(link.get(), done);
        worker.join();
        return answer;
    }

    int argc0 = 0;
    Tcl_Interp* interp = nullptr;
    ScratchDir scratch;
    std::string dir, ior;
    std::unique_ptr<TkThreadQueue> queue;
    std::unique_ptr<CorbaLink> link;
};

}  // namespace

TEST(CorbaLinkSettingsTest, MessageSizeFromTheConfiguration) {
    // 1073741824 is the largest size taken; one more falls back to the default. A minus sign, a
    // trailing unit and a number too big for the type must be refused as a whole, not parsed in
    // part or wrapped around. An empty word means the setting is absent and gives the default
    // silently.
    const struct {
        const char* word;
        unsigned long size;
    } cases[] = {
        {"", CorbaLink::DefaultMaxMessageSize},
        {"4194304", 4194304ul},
        {"2097152", 2097152ul},
        {"1073741824", 1073741824ul},
        {"1073741825", CorbaLink::DefaultMaxMessageSize},
        {"1000", CorbaLink::DefaultMaxMessageSize},
        {"-4194304", CorbaLink::DefaultMaxMessageSize},
        {"4M", CorbaLink::DefaultMaxMessageSize},
        {"99999999999999999999999", CorbaLink::DefaultMaxMessageSize},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.size, CorbaLink::ChooseMaxMessageSize(c.word)) << c.word;
        const std::string said = testing::internal::GetCapturedStderr();
        // Refusal is inferred from a non-empty word ending at the default, so an accepted row must
        // not use the default value itself: it would then be expected to warn.
        const bool refused = *c.word && c.size == CorbaLink::DefaultMaxMessageSize;
        EXPECT_EQ(refused, said.find("Ignoring corbaMaxMessageSize") != std::string::npos) << c.word << said;
    }
    // Holds several million soundings of 12 bytes.
    EXPECT_GE(CorbaLink::DefaultMaxMessageSize / 12, 5000000ul);
}

TEST(CorbaLinkSettingsTest, QueuedBytesFromTheConfiguration) {
    const unsigned long fallback = TkThreadQueue::DefaultMaxPostedBytes;
    // Both limits are tested to the byte: 1048576 and 1073741824 are taken, 1048575 and 1073741825
    // are not.
    const struct {
        const char* word;
        unsigned long size;
    } cases[] = {
        {"", fallback},        {"1048576", 1048576ul},   {"1073741824", 1073741824ul},
        {"1048575", fallback}, {"1073741825", fallback}, {"-1048576", fallback},
        {"64M", fallback},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.size, CorbaLink::ChooseMaxQueuedBytes(c.word)) << c.word;
        const std::string said = testing::internal::GetCapturedStderr();
        const bool refused = *c.word && c.size == fallback;
        EXPECT_EQ(refused, said.find("Ignoring corbaMaxQueuedBytes") != std::string::npos) << c.word << said;
    }
}

TEST_F(CorbaLinkTest, PublishesOwnerOnlyIorWithoutLineEnd) {
    // Capture has to begin before StartLink, since the line about the reference file is printed
    // while the link is being built.
    testing::internal::CaptureStderr();
    StartLink(ior);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(link->Started());
    ASSERT_TRUE(link->Published());
    EXPECT_EQ(err, "Opening " + ior + " to store IOR\n");
    std::string text = ReadFile(ior);
    EXPECT_EQ(text.compare(0, 4, "IOR:"), 0);
    EXPECT_EQ(text, link->Reference());
    EXPECT_NE(text.back(), '\n');
    struct stat st;
    ASSERT_EQ(stat(ior.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CorbaLinkTest, EmptyIorFilenameWritesAndPrintsNothing) {
    testing::internal::CaptureStderr();
    StartLink("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(link->Started());
    EXPECT_FALSE(link->Published());
    EXPECT_EQ(access(ior.c_str(), F_OK), -1);
}

TEST_F(CorbaLinkTest, UnwritableIorFileIsReportedAndViewerRunsOn) {
    // The folder "missing" is never created, so the file cannot be opened. The link still starts
    // and only Published() turns false.
    std::string bad = dir + "/missing/viewer.ior";
    testing::internal::CaptureStderr();
    StartLink(bad);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Opening " + bad + " to store IOR\nError opening IOR file.\n");
    EXPECT_TRUE(link->Started());
    EXPECT_FALSE(link->Published());
}

TEST_F(CorbaLinkTest, CommandsAnswerResultOrError) {
    StartLink(ior);
    struct Case {
        const char* command;
        int status;
        const char* text;
    } cases[] = {
        {"expr {6*7}", 0, "42"},
        {"error boom", 1, "boom"},
        {"set ::kept 5", 0, "5"},
        {"set ::kept", 0, "5"},  // state persists between commands
        {"no_such_command", 1, "invalid command name \"no_such_command\""},
        {"return -code break", 1, "invoked \"break\" outside of a loop"},
        {"", 0, ""},
        {"expr {1/0}", 1, "divide by zero"},
    };
    // The rows share one interpreter and must keep their order: "set ::kept" reads what the row
    // before it stored.
    for (const Case& c : cases) {
        KVCorba::CommandResult r = Send(c.command);
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_STREQ(r.text.in(), c.text) << c.command;
    }
}

TEST_F(CorbaLinkTest, CommandReenteringEventLoopRunsOnce) {
    StartLink(ior);
    // incr creates the variable at 1. Each update enters the event loop while this command is
    // still running, so a job left in the queue until it finished would be picked up again and the
    // answer would exceed 1.
    KVCorba::CommandResult r = Send("incr ::runs; update; update; set ::runs");
    EXPECT_EQ(r.status, 0);
    EXPECT_STREQ(r.text.in(), "1");
}

TEST_F(CorbaLinkTest, ConcurrentClientsGetTheirOwnAnswers) {
    StartLink(ior);
    const int clients = 8;
    // Sized up front so that each thread writes only its own element and needs no lock; the
    // strings are read after the joins.
    std::vector<std::string> answers(clients);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            KVCorba::KVCorbaLink_var client = Client();
            for (int round = 0; round < 5; ++round) {
                // The update in the middle lets other clients' commands run inside this one, so a
                // mixed-up answer would show. Client 3 in round 2 stores 302 and must get 604. A
                // failed call adds nothing, which also breaks the comparison.
                std::string cmd = "set ::v" + std::to_string(i) + " " + std::to_string(i * 100 + round) +
                                  "; update; expr {$::v" + std::to_string(i) + " * 2}";
                KVCorba::CommandResult_var r = client->SendCommand(cmd.c_str());
                if (r->status == 0) answers[i] += std::string(r->text.in()) + " ";
            }
            ++finished;
        });
    }
    std::atomic<bool> done{false};
    // Pump watches a single flag, so the watcher turns the count of finished clients into one.
    // Joining the clients before pumping would hang, as their calls are answered from this thread.
    std::thread watcher([&] {
        while (finished < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
    });
    Pump(link.get(), done);
    for (auto& t : threads) t.join();
    watcher.join();
    for (int i = 0; i < clients; ++i) {
        std::string want;
        for (int round = 0; round < 5; ++round) want += std::to_string((i * 100 + round) * 2) + " ";
        EXPECT_EQ(answers[i], want) << "client " << i;
    }
}

// A command that waits in the event loop does not hold up other clients:
// the second command runs inside the first one's vwait and releases it.
TEST_F(CorbaLinkTest, WaitingCommandDoesNotBlockOthers) {
    StartLink(ior);
    KVCorba::KVCorbaLink_var a = Client();
    KVCorba::KVCorbaLink_var b = Client();
    std::string first, second;
    std::atomic<int> finished{0};
    std::thread ta([&] {
        KVCorba::CommandResult_var r = a->SendCommand("vwait ::go; set ::go");
        first = r->text.in();
        ++finished;
    });
    std::thread tb([&] {
        // The pause gives the first command time to enter vwait, which reacts to a write made
        // while it waits and not to an earlier one.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        KVCorba::CommandResult_var r = b->SendCommand("set ::go released; expr {2+2}");
        second = r->text.in();
        ++finished;
    });
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (finished < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
    });
    // While the first command waits, Pump is stuck inside it and cannot reach ExecutePending
    // again. The second job can therefore run only through a Tcl event handled by vwait.
    Pump(link.get(), done);
    ta.join();
    tb.join();
    watcher.join();
    EXPECT_EQ(first, "released");
    EXPECT_EQ(second, "4");
}

// After shutdown a call fails with a CORBA exception instead of hanging.
TEST_F(CorbaLinkTest, CallAfterShutdownFailsCleanly) {
    StartLink(ior);
    std::string reference = link->Reference();
    link->Shutdown();
    EXPECT_FALSE(link->Started());
    int argc = 0;
    CORBA::ORB_var orb = CORBA::ORB_init(argc, nullptr);
    CORBA::Object_var object = orb->string_to_object(reference.c_str());
    // The unchecked narrow makes no call to the object, so the first contact with the stopped link
    // is the SendCommand under test.
    KVCorba::KVCorbaLink_var stale = KVCorba::KVCorbaLink::_unchecked_narrow(object);
    // The 2000 millisecond limit ends a stalled call, as nothing pumps the queue here to answer
    // it.
    omniORB::setClientCallTimeout(stale, 2000);
    EXPECT_THROW(stale->SendCommand("expr 1"), CORBA::SystemException);
    orb->destroy();
}

TEST(WriteOwnerOnlyFileTest, ReplacesSymlinkInsteadOfWritingThroughIt) {
    ScratchDir scratch;
    const std::string dir = scratch.Path();
    std::string victim = WriteFile(dir + "/victim", "keep"), path = dir + "/link.ior";
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    EXPECT_EQ(WriteOwnerOnlyFile(path, "IOR:00"), 0);
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_EQ(ReadFile(path), "IOR:00");
    struct stat st;
    // lstat looks at the name itself. stat would follow a surviving link and report the victim's
    // regular file instead.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(WriteOwnerOnlyFile(dir + "/no/such/dir", "x"), 1);
    // A file others could read becomes one only its owner reads.
    const std::string open = WriteFile(dir + "/open.ior", "old");
    // The mode is set explicitly because the umask shapes that of a new file. Writing into the
    // existing file would keep 0644.
    ASSERT_EQ(chmod(open.c_str(), 0644), 0);
    EXPECT_EQ(WriteOwnerOnlyFile(open, "IOR:01"), 0);
    EXPECT_EQ(ReadFile(open), "IOR:01");
    ASSERT_EQ(stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A reference file's name that is something other than a file or a link (a
// FIFO, a folder; a device alike, which the test leaves alone) is refused
// and left as it is: renaming over it would replace the node with a file.
TEST(WriteOwnerOnlyFileTest, RefusesWhatIsNoFile) {
    ScratchDir scratch;
    const std::string dir = scratch.Path();
    const std::string fifo = dir + "/fifo.ior", folder = dir + "/folder.ior";
    // Opening a FIFO for writing blocks until a reader appears, so the kind must be known before
    // any plain open or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    struct {
        std::string path;
        mode_t kind;
    } cases[] = {{fifo, S_IFIFO}, {folder, S_IFDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WriteOwnerOnlyFile(c.path, "IOR:00"), 1);
        struct stat st;
        ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
    }
}

// An operation the interface lacks is the ORB's business: it answers
// BAD_OPERATION and the link's servant never sees the call.
TEST_F(CorbaLinkTest, UnknownOperationIsRefusedByTheOrb) {
    StartLink(ior);
    int argc = 0;
    CORBA::ORB_var orb = CORBA::ORB_init(argc, nullptr);
    CORBA::Object_var object = orb->string_to_object(link->Reference().c_str());
    // A checked narrow would find the type mismatch and return nil; the unchecked one lets the
    // wrong operation travel to the server side.
    TERN_LAB::GutmExtern_var wrong = TERN_LAB::GutmExtern::_unchecked_narrow(object);
    TERN_LAB::GutmData grid;
    grid.maxx = grid.maxy = 0;
    grid.cellsize = 1;
    grid.origin[0] = grid.origin[1] = grid.origin[2] = 0;
    // An unchanged count shows that no job was run. Nothing pumps here, so a call handed to the
    // queue would have no one to answer it.
    const unsigned long before = queue->JobsRun();
    EXPECT_THROW(wrong->CreateGutm(grid), CORBA::BAD_OPERATION);
    EXPECT_EQ(queue->JobsRun(), before);
}
