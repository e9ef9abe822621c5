// PosableStateWrapper: a pose state whose position a data object works out
// from an index (a record number whose fractions interpolate between
// records, an interpolation method and a channel).  Attached to a data set
// it sits on the data; whoever advances its index (an animator, a script)
// moves it along, and whatever is coupled to it follows.  Moving an
// attached wrapper by hand moves the data record under it.
// TranslatableWrapper is the concrete kind ("translate_wrapper").
//
// The index is an array of typed entries.  A data set reads entry 0 as the
// record position (a number, or the text "end" for the last record), entry
// 1 as the method ("cubic_spline", else linear) and entry 2 as the channel.
// Stepping a wrapper: SetIndexFloat(GetIndexFloat(0) + step, 0); it places
// itself at once, and posts InterpolationBounds (with the wrapper as its
// first datum) when the position leaves the data.
#ifndef KV_POSE_POSABLESTATEWRAPPER_H
#define KV_POSE_POSABLESTATEWRAPPER_H

#include <cstdint>
#include <string>
#include <vector>

#include "pose/TranslatableState.h"

class PosableWrapperSupport;
struct WrapperList;

// One index entry: a value and its type.
struct IndexEntry {
    enum Type : int32_t { Invalid = 0, Integer = 1, Float = 2, String = 3, Pointer = 4 };
    Type type = Integer;
    int32_t integer = 0;
    float real = 0.0f;
    intptr_t pointer = 0;
    std::string text;

    // "Invalid", "Integer", "Float", "String", "Pointer".
    static const char* TypeName(int type);
};

class PosableStateWrapper : public virtual PosableStateBase {
public:
    PosableStateWrapper();
    // Leaves its support's list.
    ~PosableStateWrapper() override;

    // attachTo, detachFrom, index; other words to PosableStateBase.
    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override;
    int ListCommands(Tcl_Interp* interp) override;
    // A change from outside (a hand move, a coupling) moves the record under
    // the wrapper and places the wrapper's list again; see the source.
    void Changed(PoseMask mask) override;
    // Takes a wrapper's place in its support's list and copies its index.
    void ReplaceState(PosableStateBase* old) override;

    // Places the wrapper from its support (or delivers mask as is).
    virtual void Reposition(PoseMask mask);
    // Reposition with the index-change bit.
    virtual void IndexChanged() { Reposition(PoseReverse); }

    // Index entries (i from 0); outside [0, dimensions) the readers answer
    // Invalid, 0, 0 or "" and the setters answer 1 and change nothing.
    int GetIndexType(int i) const;
    int GetIndexInt(int i) const;
    float GetIndexFloat(int i) const;
    // Integer "%i", Float "%f", Pointer "@%x", String as stored; "" and
    // false outside the range or for Invalid.
    bool GetIndexString(int i, std::string& out) const;
    // Store, record while recording, then IndexChanged.  0, or 1 outside.
    int SetIndexInt(int value, int i);
    int SetIndexFloat(float value, int i);
    int SetIndexString(const char* value, int i);
    // Resizes the index (n at least 1), keeping the first entries.
    void SetDimensions(int n);
    int GetDimensions() const { return int(index.size()); }
    // Copies entries out or in; indices lists entry numbers ended by -1
    // (null: every entry).  Setting ends with IndexChanged.
    void GetIndexEntries(std::vector<IndexEntry>& out, const int* indices) const;
    void SetIndexEntries(const std::vector<IndexEntry>& in, const int* indices);
    // True when entry i is the String text.
    bool IndexIs(int i, const char* text) const;

    // Attaches to s (detaching from the present support); records it.
    void SetSupport(PosableWrapperSupport* s);
    PosableWrapperSupport* GetSupport() const { return support; }
    // The support's list the wrapper is on, or null.
    WrapperList* GetList() const { return list; }
    void SetList(WrapperList* l) { list = l; }
    // The support is being destroyed: forget it.
    void ForgetSupport() {
        support = nullptr;
        list = nullptr;
    }

private:
    int TellAttach(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp, bool attach);
    int TellIndex(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp);
    // Writes entry i, records the line, then IndexChanged.
    int StoreEntry(const IndexEntry& entry, int i);
    // Records one "kv tellObject <name> ..." line while recording.
    void RecordWords(const std::vector<std::string>& words);
    std::string FullName();

    WrapperList* list = nullptr;
    PosableWrapperSupport* support = nullptr;
    std::vector<IndexEntry> index;
    bool busy = false;
};

// A translatable state that is also a wrapper.
class TranslatableWrapper : public TranslatableState, public PosableStateWrapper {
public:
    TranslatableWrapper(PosableStateUser* owner, const char* name);

    int Tell(int argc, Tcl_Obj* const argv[], Tcl_Interp* interp) override {
        return PosableStateWrapper::Tell(argc, argv, interp);
    }
    int ListCommands(Tcl_Interp* interp) override { return PosableStateWrapper::ListCommands(interp); }
    void Changed(PoseMask mask) override { PosableStateWrapper::Changed(mask); }
    void ReplaceState(PosableStateBase* old) override { PosableStateWrapper::ReplaceState(old); }
};

#endif
