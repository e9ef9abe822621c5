// Animator: moves one pose state, its resultant, from other pose states,
// its operands, one step on every idle tick.  It is an interactor (it sits
// at the head of the WindowEventMediator and of the JoystickMediator, so it
// hears idle ticks, keys and joystick events) and an addressable (named
// below "Animator", so scripts reach it by name).  There is no time base:
// the pace of an animation is the pace of the idle ticks.
#ifndef KV_POSE_ANIMATOR_H
#define KV_POSE_ANIMATOR_H

#include <vector>

#include "pose/Addressable.h"
#include "pose/PoseInfo.h"
#include "core/Interactor.h"

class PosableStateBase;
struct AnimatorType;

class Animator : public Interactor, public Addressable {
public:
    // With a name, the new node joins "Animator".  A resultant given here
    // is put in continuous change for as long as this animator holds it.
    Animator(PosableStateBase* resultant, const char* name, bool nameIsStatic, int maxOperands);
    // Ends the resultant's continuous change; leaving every mediator
    // follows from the interactor's own destruction.
    ~Animator() override;

    // The idle tick takes a step (when running and with a resultant); a
    // destroyed pose state is forgotten.  Answers 0: never stops an event.
    int HandleEvent(uint32_t code, InteractionEvent* event) override;
    // False until SetActive(true); then the interactor's answer.
    bool IsEscape(uint32_t code, InteractionEvent* event) override;

    virtual void SetResultant(PosableStateBase* state);
    // Appends below the most operands, else fills the lowest empty entry;
    // answers the index, or -1 when there is no room (nothing changes).
    virtual int AddOperand(PosableStateBase* state);
    // Empties every entry holding state.  Entries keep their places, since
    // the place is the operand's role (base, offset).
    virtual void RemoveOperand(PosableStateBase* state);
    // Entry index (negative counts as 0) becomes state, when it is in use.
    virtual void SetOperand(PosableStateBase* state, int index);
    // Every entry holding old becomes replacement.
    virtual void ReplaceOperand(PosableStateBase* old, PosableStateBase* replacement);
    virtual void SetActive(bool flag) { active = flag; }
    virtual PosableStateBase* GetResultant() { return resultant; }
    // Entry index (negative counts as 0), or null beyond the entries in use.
    virtual PosableStateBase* GetOperand(int index);
    // One step; answers 0.
    virtual int Animate() = 0;
    // The class's registry record.
    virtual const AnimatorType* GetType() = 0;

    // "resultant <pose>" and the "operand" words; others to the default.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;

    int OperandCount() const { return static_cast<int>(operands.size()); }
    // A stopped animator hears only destroyed pose states: it takes no
    // steps and leaves keys and joystick events alone.  Animators run from
    // construction; "kv animator create" stops one whose set-up failed.
    void SetRunning(bool flag) { running = flag; }
    bool IsRunning() const { return running; }

protected:
    // The pose to move towards: operand 0's pose (plus operand 1's), or
    // operand 1's alone; false without either.
    bool TargetPose(PoseInfo& target, PoseMask mask);
    // Parses effect letters into mask; false (mask unchanged, the effect
    // message in interp) on a bad or missing word.
    static bool ParseEffect(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp, PoseMask& mask);
    // Resolves a pose word; null after "Invalid posable: <word>" in interp.
    static PosableStateBase* ResolvePose(Tcl_Obj* word, Tcl_Interp* interp);
    // Reads a speed word into speed; false (speed unchanged, a message in
    // interp) when the value is not a finite number.
    static bool ReadSpeed(Tcl_Obj* word, Tcl_Interp* interp, float& speed);
    // speed x factor, or speed itself when that would not be finite.
    static float ScaledSpeed(float speed, float factor);
    // What every animator does with ResetInteraction (its resultant's
    // continuous change ends) and the speed keys (Up 1.25 times faster,
    // Down 0.8 times): true, with the answer in result, when the event was
    // one of them.
    bool TakeResetOrSpeedKey(uint32_t code, const InteractionEvent* event, float& speed, int& result);
    // Sets a usage message and answers TCL_ERROR.
    static int UsageError(Tcl_Interp* interp, const char* text);

    PosableStateBase* resultant = nullptr;
    std::vector<PosableStateBase*> operands;
    int maxOperands;
    bool active = false;

private:
    int TellOperand(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);
    bool running = true;
};

// Key words of the speed keys.
enum : intptr_t { KeyUp = 0xFF52, KeyDown = 0xFF54 };

#endif
