// PosableWrapperSupport: the interface of data objects that place pose
// state wrappers; InterpolationSupport: its implementation over per-record
// positions, shared by data points (one channel) and data lines (one
// channel per line).  A support keeps one list of attached wrappers per
// channel.  Placing a wrapper interpolates the records at its index
// (linear or cubic spline) relative to the data object's position; moving
// a wrapper by hand writes its position back into the record under it.
#ifndef KV_POSE_POSABLEWRAPPERSUPPORT_H
#define KV_POSE_POSABLEWRAPPERSUPPORT_H

#include <memory>
#include <vector>

#include "pose/CubicSpline.h"
#include "pose/PoseInfo.h"

class PosableStateBase;
class PosableStateWrapper;

// The wrappers attached to one channel of a support.
struct WrapperList {
    std::vector<PosableStateWrapper*> members;  // newest first
};

class PosableWrapperSupport {
public:
    PosableWrapperSupport() = default;
    // Every wrapper that names this support forgets it.
    virtual ~PosableWrapperSupport();

    // Whether the wrapper's record position is a whole record.
    virtual bool IsWholeIndex(PosableStateWrapper* w) = 0;
    // The pose state of the object that implements the support, or null.
    virtual PosableStateBase* GetSupportState();
    // Puts w on its channel's list and makes this its support; false when
    // its index finds no list or w is on it already.
    virtual bool AttachWrapper(PosableStateWrapper* w);
    // Takes w off its list; false when it is on none here.
    virtual bool DetachWrapper(PosableStateWrapper* w);
    // Moves w to the list its index now names; false when none.
    virtual bool ReplaceWrapper(PosableStateWrapper* w);
    // Moves the record under w to w's position; narrows *mask (0: nothing).
    virtual void MoveRecordToWrapper(PosableStateWrapper* w, PoseMask* mask) = 0;
    // Sets w's position from its index; *mask: what was placed.
    virtual void PlaceWrapper(PosableStateWrapper* w, PoseMask* mask) = 0;
    // The list for w's index (see InterpolationSupport).
    virtual WrapperList* FindWrapperList(PosableStateWrapper* w, bool noCreate, bool anyIndex) = 0;

    // Bookkeeping of every wrapper whose support this is, attached or not,
    // so that none keeps a pointer to a support that is gone.
    void AddClient(PosableStateWrapper* w);
    void RemoveClient(PosableStateWrapper* w);

    PosableWrapperSupport(const PosableWrapperSupport&) = delete;
    PosableWrapperSupport& operator=(const PosableWrapperSupport&) = delete;

protected:
    // Inserts w at the head of list, leaving any list it was on.
    static void Insert(WrapperList* list, PosableStateWrapper* w);
    // Takes w off the list it is on.
    static void Remove(PosableStateWrapper* w);

private:
    std::vector<PosableStateWrapper*> clients;
};

class InterpolationSupport : public PosableWrapperSupport {
public:
    InterpolationSupport();
    ~InterpolationSupport() override;

    bool IsWholeIndex(PosableStateWrapper* w) override;
    void MoveRecordToWrapper(PosableStateWrapper* w, PoseMask* mask) override;
    void PlaceWrapper(PosableStateWrapper* w, PoseMask* mask) override;
    WrapperList* FindWrapperList(PosableStateWrapper* w, bool noCreate, bool anyIndex) override;

    // Keeps the lists of the first min(n, count) channels; n below 1 is 1.
    virtual void SetChannelCount(int n);
    int GetChannelCount() const { return channelCount; }
    // Three floats per record, relative to the data object; null when the
    // channel does not exist.
    virtual float* RecordPositions(int channel) = 0;
    // Records of the channel; negative when it does not exist.
    virtual int RecordCount(int channel) = 0;
    // Writes one record's position (local to the data object); false when
    // the record cannot be written.  This version writes the pairs of mask
    // only, through RecordPositions.
    virtual bool SetRecordPosition(int record, const float p[3], PoseMask* mask, int channel);

    // The wrappers on a channel's list (none when it has no list).
    std::vector<PosableStateWrapper*> Attached(int channel) const;

private:
    struct Spline {
        CubicSpline curve;
        const float* points = nullptr;
        int count = 0;
    };
    // The channel's spline over its current records, made or renewed.
    CubicSpline* SplineFor(int channel, const float* points, int count);
    // The record the wrapper names; -1 when none.
    int NamedRecord(PosableStateWrapper* w, int count);

    std::vector<std::unique_ptr<WrapperList>> lists;
    std::vector<std::unique_ptr<Spline>> splines;
    int channelCount = 0;
};

#endif
