// Mediator chains: answers, removal on -1, the front sub-mediator, the
// destroyed-interactor protocol and the event codes.
#include <gtest/gtest.h>

#include <vector>

#include "core/InputMediator.h"

namespace {

// Answers a fixed value and counts what it saw.
class Probe : public Interactor {
public:
    explicit Probe(int answer) : Interactor(0), answer(answer) {}
    int HandleEvent(uint32_t, InteractionEvent*) override {
        ++seen;
        return answer;
    }
    // Keeps the sender of each notice, so the tests can check both how many came and from which
    // mediator.
    void Detached(InputMediator* m) override { detachedFrom.push_back(m); }
    int answer;
    int seen = 0;
    std::vector<InputMediator*> detachedFrom;
};

// Each row puts a probe with the given answer in front of one that answers 1. With 0 the event
// goes on and the mediator returns the second probe's 1. With -1 the mediator returns 1 itself,
// asks nobody further and drops the first probe.
TEST(MediatorTest, AnswersOfTheChain) {
    struct Case {
        int answer;
        int expected;      // mediator's answer
        bool laterAsked;   // the interactor behind it was asked
        bool removed;      // the first left the chain
    };
    const Case cases[] = {
        {0, 1, true, false},   // passes on; the one behind consumes with 1
        {1, 1, false, false},  // handled
        {-1, 1, false, true},  // handled, remove me
        {7, 7, false, false},  // other values pass up
    };
    for (const Case& c : cases) {
        InputMediator m(1);
        // Declared after the mediator, so both probes are destroyed before it while possibly still
        // in its chain. That relies on a dying interactor leaving its mediators by itself.
        Probe later(1), first(c.answer);
        m.Add(&later, -1);
        // Add puts an interactor at the head, so the one added last is asked first.
        m.Add(&first, -1);
        InteractionEvent e(0x11);
        EXPECT_EQ(m.HandleEvent(0x11, &e), c.expected) << c.answer;
        EXPECT_EQ(later.seen, c.laterAsked ? 1 : 0) << c.answer;
        EXPECT_EQ(m.Find(&first, -1) == nullptr, c.removed) << c.answer;
        EXPECT_EQ(first.detachedFrom.size(), c.removed ? 1u : 0u) << c.answer;
    }
}

// The two empty answers differ for a reason: a top mediator ends the event with 1, while its front
// mediator must answer 0, or the chain behind it would never be asked.
TEST(MediatorTest, EmptyChainsConsumeAtTopAndPassInFront) {
    InputMediator top(1);
    InteractionEvent e(0x11);
    EXPECT_EQ(top.HandleEvent(0x11, &e), 1);
    EXPECT_EQ(top.FrontMediator()->HandleEvent(0x11, &e), 0);
    // With an empty front the chain is still asked.
    Probe p(0);
    top.Add(&p, -1);
    // The probe passes the event on with 0, so the 1 comes from the end of the top chain.
    EXPECT_EQ(top.HandleEvent(0x11, &e), 1);
    EXPECT_EQ(p.seen, 1);
}

TEST(MediatorTest, FrontIsAskedFirstAndMayRewriteTheCode) {
    class Rewriter : public Interactor {
    public:
        Rewriter() : Interactor(0) {}
        int HandleEvent(uint32_t, InteractionEvent* e) override {
            // Changes the event itself. The recorder stores its code argument, so the mediator has
            // to read the code again from the event after the front has answered.
            e->code |= EV_SECONDCLICK;
            return 0;
        }
    } rewriter;
    class Recorder : public Interactor {
    public:
        Recorder() : Interactor(0) {}
        int HandleEvent(uint32_t code, InteractionEvent*) override {
            got = code;
            return 1;
        }
        uint32_t got = 0;
    } recorder;
    InputMediator m(1);
    m.Add(&recorder, -1);
    m.FrontMediator()->Add(&rewriter, -1);
    InteractionEvent e(EV_PRESS | EV_BUTTON1 | EV_INPUT);
    m.HandleEvent(e.code, &e);
    EXPECT_EQ(recorder.got, EV_PRESS | EV_BUTTON1 | EV_INPUT | EV_SECONDCLICK);

    // Goes to the head of the front chain and answers 1, which ends the event before the recorder
    // is asked.
    Probe taker(1);
    m.FrontMediator()->Add(&taker, -1);
    recorder.got = 0;
    EXPECT_EQ(m.HandleEvent(e.code, &e), 1);
    EXPECT_EQ(recorder.got, 0u);
}

TEST(MediatorTest, MembershipOperations) {
    InputMediator m(1);
    Probe a(0), b(0), c(0);
    EXPECT_FALSE(m.PopFront(nullptr, -1));  // only the terminal
    m.Add(&a, 1);
    m.Add(&b, 2);
    m.Add(&c, 3);  // chain: c b a
    // A key of -1 matches whatever key the interactor was added with, here 3.
    EXPECT_TRUE(m.MoveToFront(&c, -1));   // already at the head
    EXPECT_TRUE(m.MoveToFront(&a, 1));    // now a c b
    EXPECT_EQ(m.Head()->interactor, &a);
    EXPECT_FALSE(m.MoveToFront(&a, 9));   // wrong key
    EXPECT_FALSE(m.PopFront(&c, -1));     // head is a
    EXPECT_FALSE(m.PopFront(&a, 2));      // wrong key
    EXPECT_TRUE(m.PopFront(&a, 1));
    EXPECT_TRUE(a.detachedFrom.empty());  // PopFront does not notify
    EXPECT_TRUE(m.Remove(&b, -1));
    ASSERT_EQ(b.detachedFrom.size(), 1u);
    EXPECT_EQ(b.detachedFrom[0], &m);
    EXPECT_FALSE(m.Remove(&b, -1));
    // Three were added, a was popped and b removed, so c alone is left. The terminal is not
    // counted.
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(m.Find(nullptr, -1), nullptr);
}

TEST(MediatorTest, DestroyedInteractorLeavesEveryMediatorWithoutDetached) {
    InputMediator one(1), two(1);
    // On the heap so that it can die before the mediators. It sits in three chains under different
    // keys, and any entry left behind would point at freed memory. Only the counts can be checked
    // afterwards, as the probe's own log dies with it.
    Probe* dying = new Probe(0);
    one.Add(dying, -1);
    two.Add(dying, 5);
    two.FrontMediator()->Add(dying, -1);
    delete dying;
    EXPECT_EQ(one.Count(), 0);
    EXPECT_EQ(two.Count(), 0);
    EXPECT_EQ(two.FrontMediator()->Count(), 0);
}

TEST(MediatorTest, PostedNoticeCarriesDataOnlyWithDataBits) {
    class Catcher : public Interactor {
    public:
        Catcher() : Interactor(0) {}
        int HandleEvent(uint32_t, InteractionEvent* e) override {
            d1 = e->datum1;
            d2 = e->datum2;
            origin = e->origin;
            target = e->target;
            return 1;
        }
        // Start values that no expected result equals, so a notice that never arrives fails the
        // checks.
        intptr_t d1 = -1, d2 = -1;
        uint32_t origin = 9;
        InputMediator* target = nullptr;
    } catcher;
    InputMediator m(1);
    m.Add(&catcher, -1);
    m.PostEvent(EventCode::SceneChanged(), 11, 12);  // no data bits
    // The low digit of the code decides: SceneChanged is 0x8070 and drops 11 and 12, while
    // ObjectSelected is 0x80b6 and carries both. PostEvent delivers before it returns, so the
    // fields can be read at once.
    EXPECT_EQ(catcher.d1, 0);
    EXPECT_EQ(catcher.d2, 0);
    EXPECT_EQ(catcher.origin, 1u);
    EXPECT_EQ(catcher.target, &m);
    m.PostEvent(EventCode::ObjectSelected(), 11, 12);
    EXPECT_EQ(catcher.d1, 11);
    EXPECT_EQ(catcher.d2, 12);
}

TEST(EventCodeTest, AllocatedCodesFollowTheirOrder) {
    // Without their low digit the codes rise by 0x10 from 0x8050 to 0x8180. A code inserted in the
    // middle would shift all those after it.
    const uint32_t expected[] = {0x8056, 0x8060, 0x8070, 0x8080, 0x8090, 0x80a0, 0x80b6,
                                 0x80c6, 0x80d2, 0x80e2, 0x80f2, 0x8106, 0x8116, 0x8126,
                                 0x8136, 0x8146, 0x8156, 0x8166, 0x8176, 0x8186};
    const uint32_t actual[] = {
        EventCode::InteractorDestroyed(), EventCode::ObjectAdded(), EventCode::SceneChanged(),
        EventCode::SceneCleared(), EventCode::PosableChanged(), EventCode::SubWindowChanged(),
        EventCode::ObjectSelected(), EventCode::PosableStateDestroyed(), EventCode::ViewChanged(),
        EventCode::ViewChangeEnded(), EventCode::ViewGeometryChanged(), EventCode::InProximity(),
        EventCode::InCloseProximity(), EventCode::OutOfProximity(), EventCode::OutOfCloseProximity(),
        EventCode::InterpolationBounds(), EventCode::TextureChanged(), EventCode::ClickEvent(),
        EventCode::DoubleClickEvent(), EventCode::MovieStateChanged()};
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(actual[i], expected[i]) << i;
}

TEST(EventCodeTest, EscapeIsAPress) {
    Interactor i(0);
    InteractionEvent press(EV_KEYPRESS | EV_INPUT), release(EV_KEYRELEASE | EV_INPUT);
    // Both events carry the same key, so only press against release can make the answers differ.
    press.datum1 = release.datum1 = 0xFF1B;
    EXPECT_TRUE(i.IsEscape(press.code, &press));
    EXPECT_FALSE(i.IsEscape(release.code, &release));
    press.datum1 = 'a';
    EXPECT_FALSE(i.IsEscape(press.code, &press));
}

TEST(EventCodeTest, SerialsGrowByOne) {
    // Looking at the next serial does not use it up: a receives that very number. No other event
    // may be built in between.
    uint32_t next = InteractionEvent::NextSerial();
    InteractionEvent a, b;
    EXPECT_EQ(a.serial, next);
    EXPECT_EQ(b.serial, next + 1);
}

}  // namespace
