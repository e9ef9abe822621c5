// The joystick mediator through a scripted device: start-up messages, the
// event table, the state block, and a device that is absent or fails.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Joystick.h"
#include "core/JoystickDevice.h"

namespace {

// A controller whose readings the test sets between polls.
class ScriptedDevice : public JoystickDevice {
public:
    ScriptedDevice(int count, int axes, int buttons, int hats)
        : count(count), axisValues(axes, 0), buttonValues(buttons, 0), hatValues(hats, 0) {}
    bool Initialise() override { return initialises; }
    int Count() override { return count; }
    std::string Name(int index) override { return "Pad " + std::to_string(index); }
    bool Open(int) override { return opens; }
    // The counts come from the vectors' sizes, so what the device reports and what can be read
    // cannot disagree.
    int NumAxes() override { return int(axisValues.size()); }
    int NumButtons() override { return int(buttonValues.size()); }
    int NumHats() override { return int(hatValues.size()); }
    void Update() override { ++updates; }
    // at() throws on a bad index, so a mediator that reads past the reported count fails the test
    // instead of getting a stray value.
    int Axis(int i) override { return axisValues.at(i); }
    int Button(int i) override { return buttonValues.at(i); }
    int Hat(int i) override { return hatValues.at(i); }

    int count;
    // Both answers must be set before the device goes to a Joystick, because the constructor
    // already initialises and opens it.
    bool initialises = true, opens = true;
    int updates = 0;
    std::vector<int> axisValues, buttonValues, hatValues;
};

// Keeps every event it hears: its code and the readings in the block.
class Recorder : public Interactor {
public:
    struct Heard {
        uint32_t code;
        std::vector<int32_t> axes, buttons;
    };
    int HandleEvent(uint32_t code, InteractionEvent* event) override {
        // datum1 carries the address of the state block. The vectors are copied at once because
        // the next poll changes the block, and the tests look at the readings long after the
        // event.
        const JoystickState* s = reinterpret_cast<const JoystickState*>(event->datum1);
        heard.push_back({code, s ? s->axes : std::vector<int32_t>(), s ? s->buttons : std::vector<int32_t>()});
        EXPECT_EQ(0, event->datum2);
        EXPECT_EQ(nullptr, event->source);
        return 0;
    }
    std::vector<Heard> heard;
};

// Joins a scripted device, a mediator and one listener. The mediator owns the device, and the raw
// pointer stays behind so that a test can change readings between ticks. Member order matters:
// messages must exist before joystick, which writes to it while being constructed, and recorder is
// destroyed first, while the mediator it has to leave is still alive.
struct Rig {
    explicit Rig(ScriptedDevice* d) : device(d), joystick(std::unique_ptr<JoystickDevice>(d), messages) {
        joystick.Add(&recorder, -1);
    }
    // Each idle tick is one poll of the device. No event object is needed for it, and the mediator
    // answers 0 whether or not anything changed.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) EXPECT_EQ(0, joystick.HandleEvent(IdleTick, nullptr));
    }
    ScriptedDevice* device;
    std::ostringstream messages;
    Joystick joystick;
    Recorder recorder;
};

}  // namespace

TEST(Joystick, OpeningPrintsWhatItFindsAndTakesTheReadingsAsTheBaseline) {
    ScriptedDevice* d = new ScriptedDevice(2, 4, 6, 1);
    // These readings are set before the Rig exists, so opening takes them as the starting state.
    d->axisValues[2] = 500;
    d->buttonValues[1] = 1;
    Rig rig(d);
    EXPECT_EQ("Joystick 0: Pad 0\nJoystick 1: Pad 1\nOpening joystick 0:\n"
              "Number of Axes: 4\nNumber of Buttons: 6\nNumber of Hats: 1\n",
              rig.messages.str());
    EXPECT_TRUE(rig.joystick.HasDevice());
    const JoystickState& s = rig.joystick.State();
    EXPECT_EQ(4, s.numAxes);
    EXPECT_EQ(6, s.numButtons);
    EXPECT_EQ(1, s.numHats);
    EXPECT_EQ(500, s.axes[2]);
    EXPECT_EQ(1, s.buttons[1]);
    // The axis at 500 and the button already down are not replayed to a listener that joins later.
    EXPECT_TRUE(rig.recorder.heard.empty());
}

TEST(Joystick, MissingOrFailingDevicesSayWhyAndSendNothing) {
    struct Case {
        int count;
        bool initialises, opens;
        const char* messages;
    } cases[] = {
        {0, true, true, "No joystick detected\n"},
        {1, false, true, "Problem initializing SDL\nNo joystick detected\n"},
        {1, true, false, "Joystick 0: Pad 0\nOpening joystick 0:\nfailed\n"},
    };
    // A failed initialisation prints its own message and then the "no joystick" one, even though
    // the device would report a count of 1. A failed open comes after the listing, so the name is
    // printed before "failed".
    for (const Case& c : cases) {
        ScriptedDevice* d = new ScriptedDevice(c.count, 2, 2, 0);
        d->initialises = c.initialises;
        d->opens = c.opens;
        d->axisValues[1] = -16000;  // would be an event on an open device
        std::ostringstream messages;
        Joystick joystick(std::unique_ptr<JoystickDevice>(d), messages);
        Recorder recorder;
        joystick.Add(&recorder, -1);
        for (int i = 0; i < 5; ++i) joystick.HandleEvent(IdleTick, nullptr);
        EXPECT_EQ(c.messages, messages.str());
        EXPECT_FALSE(joystick.HasDevice());
        EXPECT_TRUE(recorder.heard.empty());
        // The device layer is asked to update only when it came up.
        EXPECT_EQ(c.initialises ? 5 : 0, d->updates);
    }
    // A null device is accepted: polling it does nothing, and the message is the same as for a
    // count of 0.
    std::ostringstream messages;
    Joystick none(nullptr, messages);
    none.Poll();
    EXPECT_EQ("No joystick detected\n", messages.str());
}

TEST(Joystick, AnAxisHeldOffCentreSendsOneEventEveryTick) {
    Rig rig(new ScriptedDevice(1, 2, 0, 0));
    rig.device->axisValues[1] = -16000;
    // An axis reports its position, not its changes, so ten ticks at -16000 give ten events. A
    // held button, by contrast, reports once.
    rig.Tick(10);
    ASSERT_EQ(10u, rig.recorder.heard.size());
    for (const Recorder::Heard& h : rig.recorder.heard) {
        EXPECT_EQ(0x80800000u, h.code);
        EXPECT_EQ(-16000, h.axes[1]);
    }
    rig.device->axisValues[1] = 0;  // centred: silence
    rig.Tick(3);
    EXPECT_EQ(10u, rig.recorder.heard.size());
    EXPECT_EQ(0, rig.joystick.State().axes[1]);
}

TEST(Joystick, EventCodesOfAxesButtonsAndHats) {
    struct Case {
        const char* what;
        int axis, button, hat;
        uint32_t code;
    } cases[] = {
        {"axis 0", 0, -1, -1, 0x80400000u},   {"axis 1", 1, -1, -1, 0x80800000u},
        {"axis 2", 2, -1, -1, 0x81000000u},   {"axis 3", 3, -1, -1, 0x82000000u},
        {"axis 4", 4, -1, -1, 0x88000000u},   {"button 0", -1, 0, -1, 0x80110000u},
        {"button 1", -1, 1, -1, 0x80120000u}, {"button 2", -1, 2, -1, 0x80140000u},
        {"button 3", -1, 3, -1, 0x80180000u}, {"button 5", -1, 5, -1, 0x88100000u},
        {"hat 1", -1, -1, 1, 0x84000000u},
    };
    // Each case gets a new Rig, so the baseline is all zeros and the one changed reading accounts
    // for the single event. An index of -1 leaves that kind of control alone.
    for (const Case& c : cases) {
        Rig rig(new ScriptedDevice(1, 5, 6, 2));
        if (c.axis >= 0) rig.device->axisValues[c.axis] = 32767;
        if (c.button >= 0) rig.device->buttonValues[c.button] = 1;
        if (c.hat >= 0) rig.device->hatValues[c.hat] = 0x01;  // up
        rig.Tick();
        ASSERT_EQ(1u, rig.recorder.heard.size()) << c.what;
        EXPECT_EQ(c.code, rig.recorder.heard[0].code) << c.what;
    }
}

TEST(Joystick, AButtonPressedAndReleasedGivesExactlyTwoEvents) {
    Rig rig(new ScriptedDevice(1, 0, 4, 0));
    rig.device->buttonValues[2] = 1;
    rig.Tick(3);  // held: one event only
    rig.device->buttonValues[2] = 0;
    rig.Tick(3);
    ASSERT_EQ(2u, rig.recorder.heard.size());
    // The code joins a bit for the button with one for the direction: 0x80040000 | 0x80100000 is
    // 0x80140000, the value listed for button 2 in the table above. The release differs only in
    // the direction bit and gives 0x80240000.
    EXPECT_EQ(0x80040000u | 0x80100000u, rig.recorder.heard[0].code);
    EXPECT_EQ(1, rig.recorder.heard[0].buttons[2]);
    EXPECT_EQ(0x80040000u | 0x80200000u, rig.recorder.heard[1].code);
    EXPECT_EQ(0, rig.recorder.heard[1].buttons[2]);
}

TEST(Joystick, ADestroyedInteractorLeavesItsChain) {
    Rig rig(new ScriptedDevice(1, 1, 0, 0));
    {
        Recorder passing;
        rig.joystick.Add(&passing, -1);
        EXPECT_NE(nullptr, rig.joystick.Find(&passing, -1));
    }  // its destructor announces it through RootMediator
    // Only the rig's own recorder remains. The tick that follows would reach a dead object if the
    // chain still held the other one.
    EXPECT_EQ(1, rig.joystick.Count());
    rig.device->axisValues[0] = 100;
    rig.Tick();
    EXPECT_EQ(1u, rig.recorder.heard.size());
}

// The index is checked at both ends: with one axis, 1 is just past the end and -1 just before the
// start.
TEST(Joystick, StateAnswersZeroForAxesTheDeviceLacks) {
    JoystickState s;
    s.numAxes = 1;
    s.axes = {-32768};
    EXPECT_EQ(-32768, s.Axis(0));
    EXPECT_EQ(0, s.Axis(1));
    EXPECT_EQ(0, s.Axis(-1));
}
