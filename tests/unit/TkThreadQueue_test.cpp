// TkThreadQueue: jobs handed from worker threads to the Tk thread, waited
// for (Run) or queued without waiting (Post).
#include <gtest/gtest.h>
#include <tcl.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "remote/TkThreadQueue.h"

namespace {
void InitTcl() { Tcl_FindExecutable(nullptr); }
}  // namespace

TEST(TkThreadQueueTest, JobRunsOnTheAttachedThreadAndRethrows) {
    InitTcl();
    TkThreadQueue queue;
    queue.Attach();
    const std::thread::id tk = std::this_thread::get_id();
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    TkThreadQueue::Outcome first = TkThreadQueue::Outcome::Refused;
    bool threw = false;
    std::thread worker([&] {
        first = queue.Run([&ranOn] { ranOn = std::this_thread::get_id(); });
        try {
            queue.Run([] { throw std::runtime_error("job failed"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        done = true;
    });
    while (!done) {
        queue.ServicePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(first, TkThreadQueue::Outcome::Done);
    EXPECT_EQ(ranOn, tk);
    EXPECT_TRUE(threw);
    EXPECT_EQ(queue.JobsRun(), 2u);
}

// No idle tick: the Tcl thread event alone gets the job run.
TEST(TkThreadQueueTest, WakeEventRunsJobWithoutIdleTick) {
    InitTcl();
    TkThreadQueue queue;
    queue.Attach();
    std::atomic<bool> done{false};
    int value = 0;
    std::thread worker([&] {
        queue.Run([&value] { value = 7; });
        done = true;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
    worker.join();
    EXPECT_EQ(value, 7);
}

// A job that services the queue itself (a command re-entering the event
// loop) is not run again, and the next caller's job runs inside it.
TEST(TkThreadQueueTest, NestedServiceRunsNextJobNotTheSameOne) {
    InitTcl();
    TkThreadQueue queue;
    queue.Attach();
    std::atomic<int> outerRuns{0}, innerRuns{0};
    std::atomic<bool> outerStarted{false}, innerDone{false}, done{false};
    std::thread outer([&] {
        queue.Run([&] {
            ++outerRuns;
            outerStarted = true;
            // Stand-in for "update"/"vwait": service the queue until the
            // other caller's job has run.
            while (!innerDone) {
                queue.ServicePending();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        done = true;
    });
    std::thread inner([&] {
        while (!outerStarted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        queue.Run([&] { ++innerRuns; });
        innerDone = true;
    });
    while (!done) {
        queue.ServicePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    outer.join();
    inner.join();
    EXPECT_EQ(outerRuns, 1);
    EXPECT_EQ(innerRuns, 1);
}

TEST(TkThreadQueueTest, CloseReleasesWaitingCallersAndRefusesNewOnes) {
    InitTcl();
    TkThreadQueue queue;
    queue.Attach();
    std::vector<TkThreadQueue::Outcome> outcomes(3, TkThreadQueue::Outcome::Done);
    std::atomic<int> ran{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&, i] { outcomes[i] = queue.Run([&ran] { ++ran; }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // nobody services
    queue.Close();
    for (auto& w : workers) w.join();
    EXPECT_EQ(ran, 0);
    for (auto outcome : outcomes) EXPECT_EQ(outcome, TkThreadQueue::Outcome::Refused);
    std::thread late([&] { outcomes[0] = queue.Run([&ran] { ++ran; }); });
    late.join();
    EXPECT_EQ(outcomes[0], TkThreadQueue::Outcome::Refused);
    EXPECT_EQ(ran, 0);
}

// Posted jobs run in the order they came, before a job the same caller
// hands over with Run afterwards, and the poster never waits for them.
TEST(TkThreadQueueTest, PostedJobsRunInOrderBeforeALaterRun) {
    InitTcl();
    TkThreadQueue queue;
    queue.Attach();
    std::vector<int> order;
    std::atomic<bool> posted{false}, done{false};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(queue.Post([&order, i] { order.push_back(i); }));
        posted = true;  // all queued with nobody servicing: Post did not wait
        queue.Run([&order] { order.push_back(-1); });
        done = true;
    });
    while (!posted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(order.empty());
    while (!done) {
        queue.ServicePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(order.back(), -1);
    EXPECT_EQ(queue.JobsRun(), 101u);
}

// One wake event runs every posted job without an idle tick; a failing job
// is reported and the ones after it still run; a full queue holds the
// poster back until the Tk thread has caught up; a closed queue refuses.
TEST(TkThreadQueueTest, PostedJobsWakeTheTkThreadAndHoldBackAFastPoster) {
    InitTcl();
    TkThreadQueue queue;
    queue.Attach();
    std::atomic<int> ran{0};
    std::atomic<bool> done{false};
    const size_t total = TkThreadQueue::MaxPosted + 10;
    std::thread worker([&] {
        queue.Post([] { throw std::runtime_error("bad swath"); });
        for (size_t i = 0; i < total; ++i) queue.Post([&ran] { ++ran; });
        done = true;
    });
    testing::internal::CaptureStderr();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!done || ran < int(total)) && std::chrono::steady_clock::now() < until)
        Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
    worker.join();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("A remote operation failed: bad swath"), std::string::npos);
    EXPECT_EQ(ran, int(total));
    queue.Close();
    std::thread late([&] { EXPECT_FALSE(queue.Post([&ran] { ++ran; })); });
    late.join();
    EXPECT_EQ(ran, int(total));
}

// Posted jobs are bounded by the bytes they hold: a poster waits while the
// queue holds too much, and a job alone is taken however large it is.
TEST(TkThreadQueueTest, PostedBytesHoldBackAPoster) {
    InitTcl();
    TkThreadQueue queue;
    queue.Attach();
    queue.SetMaxPostedBytes(1000);
    std::atomic<int> posted{0}, ran{0};
    std::thread worker([&] {
        queue.Post([&ran] { ++ran; }, 600);
        ++posted;
        queue.Post([&ran] { ++ran; }, 600);  // waits for the first to go
        ++posted;
        queue.Post([&ran] { ++ran; }, 5000);  // more than the bound, alone: taken
        ++posted;
    });
    while (posted < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // nobody services
    EXPECT_EQ(posted, 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((posted < 3 || ran < 3) && std::chrono::steady_clock::now() < until) {
        queue.ServicePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(ran, 3);
}

// One service runs one slice of the posted jobs; a caller's job waits only
// for what that caller posted before it, not for another caller's backlog.
TEST(TkThreadQueueTest, ServiceRunsASliceAndKeepsOrderPerCaller) {
    InitTcl();
    TkThreadQueue queue;
    queue.Attach();
    std::atomic<int> ran{0};
    std::atomic<bool> posted{false}, otherDone{false}, ownTurn{false}, ownDone{false};
    const int jobs = int(TkThreadQueue::PostSliceJobs) + 5;
    std::thread streamer([&] {
        for (int i = 0; i < jobs; ++i) queue.Post([&ran] { ++ran; });
        posted = true;
        while (!ownTurn) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int seen = -1;
        queue.Run([&] { seen = ran; });  // after all of its own
        EXPECT_EQ(seen, jobs);
        ownDone = true;
    });
    while (!posted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread other([&] {
        queue.Run([] {});
        otherDone = true;
    });
    while (!queue.MailboxFull()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(queue.ServicePending());
    EXPECT_EQ(ran, int(TkThreadQueue::PostSliceJobs));  // one slice only
    // Its job ran in that one service: nothing else will run it now.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!otherDone && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(otherDone);
    ownTurn = true;
    until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(ownDone && otherDone) && std::chrono::steady_clock::now() < until) {
        queue.ServicePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    other.join();
    streamer.join();
    EXPECT_EQ(ran, jobs);
}
