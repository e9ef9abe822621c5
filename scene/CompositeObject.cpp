// Composite objects; see CompositeObject.h.
#include "scene/CompositeObject.h"
#include "core/Messages.h"
#include "core/NumberReaders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "core/DrawContext.h"
#include "pose/DottedAddress.h"
#include "pose/PosableLookup.h"
#include "pose/PosableStateBase.h"
#include "pose/PoseState.h"
#include "pose/RelationshipManager.h"
#include "scene/Scene3D.h"

// Keeps a list of operand states on which a composite's own state depends, and keeps the
// relationship manager informed of it. Load reads the header and then the operand names through
// ReadOperands, and ends with DerivePose, which lets a derived kind work out its pose. Changes at
// run time go through AddOperand and RemoveOperand, which update the list, participantCount and
// the manager together. Derived kinds add behaviour through OperandRemoved, DerivePose and
// WriteKindKeywords. The own state is the target and is never accepted by AddOperand.
CompositeObject::CompositeObject(PoseMask forward, PoseMask reverse)
    : PosableStateRelationship(nullptr), Object(false, ObjectPickMask), forwardMask(forward), reverseMask(reverse) {
    owner = static_cast<Object*>(this);
    // The own state always takes part, so the manager never counts a
    // composite below its minimum and never deletes what the scene owns:
    // a composite whose last operand died stays, with no operands.
    SetMinimumParticipants(1);
    // The allocation may yield null, so code that uses state tests it first.
    state = new (std::nothrow) ObjectPoseState(this, nullptr, OrientationEuler);
    if (Scene3D* scene = Scene3D::Instance()) {
        const double* origin = scene->GetOrigin();
        for (int c = 0; c < 3; ++c) geoRef[c] = origin[c];
    }
    RelationshipManager::Instance().AddToRegistry(this);
}

CompositeObject::~CompositeObject() {
    RelationshipManager& manager = RelationshipManager::Instance();
    // The relationships are dropped directly, without RemoveOperand: the derived part is already
    // gone here, so its OperandRemoved could no longer run.
    for (PosableStateBase* operand : operands) manager.RemoveRelationship(this, operand);
    operands.clear();
    manager.RemoveFromRegistry(this);
}

int CompositeObject::AddOperand(PosableStateBase* operand) {
    // The own state is refused because the composite would otherwise follow itself. The answer 0
    // means nothing was added; otherwise it is the new number of operands.
    if (!operand || operand == state) return 0;
    if (int(operands.size()) >= operandCapacity) operandCapacity += 10;
    // Duplicates are accepted: an operand added twice is listed twice and counts twice in an
    // average.
    operands.push_back(operand);
    RelationshipManager::Instance().AddRelationship(this, operand);
    participantCount += 1;
    return int(operands.size());
}

void CompositeObject::RemoveOperand(PosableStateBase* operand) {
    if (!operand || operand == state) return;
    bool removed = false;
    // Going backwards makes the swap sound, since the entry moved into the hole has already been
    // looked at. Removing A from A, B, C, A leaves C, B: both copies go, and the order is not
    // kept.
    for (int i = int(operands.size()) - 1; i >= 0; --i) {
        if (operands[size_t(i)] != operand) continue;
        operands[size_t(i)] = operands.back();  // the last moves into the hole
        operands.pop_back();
        participantCount -= 1;
        removed = true;
    }
    if (!removed) return;
    // The manager and the hook are told once, however many copies went, and only after the list is
    // up to date.
    RelationshipManager::Instance().RemoveRelationship(this, operand);
    OperandRemoved(operand);
}

void CompositeObject::RemoveState(PosableStateBase* s) {
    // Null stands for all operands. They leave one by one through RemoveOperand, so a derived kind
    // hears of them as usual.
    if (s) {
        RemoveOperand(s);
        return;
    }
    while (!operands.empty()) RemoveOperand(operands.back());
}

void CompositeObject::ReplaceState(PosableStateBase* oldState, PosableStateBase* newState) {
    // Only the last matching entry is exchanged. The count, the manager and the derived pose are
    // not touched here.
    for (int i = int(operands.size()) - 1; i >= 0; --i)
        if (operands[size_t(i)] == oldState) {
            operands[size_t(i)] = newState;
            return;
        }
}

PoseMask CompositeObject::EffectiveMask(PoseMask mask) {
    // Asking for both directions gives the union of the two masks; asking for neither gives 0.
    return ((mask & PoseForward) ? forwardMask : 0) | ((mask & PoseReverse) ? reverseMask : 0);
}

PosableStateBase* CompositeObject::GetSource(int index) {
    // Sources count from 1, and -1 stands for the first. Index 0 has no source, as it belongs to
    // the target.
    if (index == -1) index = 1;
    return index >= 1 && index <= int(operands.size()) ? operands[size_t(index - 1)] : nullptr;
}

PosableStateBase* CompositeObject::GetTarget(int index) {
    return index == 0 || index == -1 ? state : nullptr;
}

int CompositeObject::HandleKeyword(int index, char** fields) {
    // Index 3 is N_RECORDS, so a derived kind's keyword table must keep that word in fourth place.
    if (index != 3) return Object::HandleKeyword(index, fields);
    // N_RECORDS n: the operand table's size, checked before it is used.
    const char* text = FieldCount() >= 2 ? fields[1] : "";
    long n = 0;
    if (!ReadWholeNumber(text, 0L, static_cast<long>(kMaxRecords), n)) {
        Messages::RefusePrinted("N_RECORDS \"%s\" is not a count from 0 to %d\n", text, kMaxRecords);
        return 1;
    }
    // The range check above makes this narrowing and the reserve below bounded. Reserving adds no
    // operands; ReadOperands fills the list up to this number.
    operandCapacity = int(n);
    operands.reserve(size_t(n));
    return 0;
}

int CompositeObject::Load(FILE* stream) {
    (void)stream;
    // The flag covers both the header and the operand names, and is lowered on failure as well as
    // before DerivePose.
    loading = true;
    if (Object::Load(input) != 0) {
        loading = false;
        return 1;
    }
    ReadOperands();
    loading = false;
    DerivePose();
    return 0;
}

void CompositeObject::SetGeoRefOrigin(const double origin[3]) {
    Object::SetGeoRefOrigin(origin);
    // The base class takes the new origin first, so the pose is derived under it.
    DerivePose();
}

void CompositeObject::ReadOperands() {
    namesRead.clear();
    // The table's size counts operands found: a name that finds no posable
    // keeps its line (it is written back) but leaves its place to the next.
    while (int(operands.size()) < operandCapacity) {
        char** fields = ReadLine(false, false);
        if (!fields) {
            Messages::WarnPrinted("Warning: missing operands\n");
            return;
        }
        // The name is kept before the lookup, so it survives even when nothing is found. With
        // N_RECORDS 2 and the names a, ghost, b, the operands are a and b while all three names
        // are kept.
        namesRead.push_back(fields[0]);
        // A name that leads to the composite's own state is treated like one not found.
        PosableStateBase* found = FindPosableState(fields[0]);
        if (found && found != state)
            AddOperand(found);
        else
            Messages::WarnPrinted("Warning: could not find posable %s\n", fields[0]);
    }
    // The table is full: say so when the file lists more.
    if (ReadLine(false, false))
        Messages::WarnPrinted("Warning: N_RECORDS %d is smaller than the operands listed; the rest are not read\n",
                      operandCapacity);
}

int CompositeObject::Write(FILE* stream) {
    FILE* out = stream ? stream : output;
    if (!out || WriteHeader() != 0) return 1;
    // The names read (the full name of each that found its operand), then
    // those of operands added since: a name that finds no posable yet is
    // written as it was read.
    auto fullName = [](PosableStateBase* operand) -> const char* {
        DottedAddress* node = operand->GetAddress();
        const char* name = node ? node->FullName() : nullptr;
        // A missing address, a missing name and an empty name all come out as null, so callers
        // need one test.
        return name && *name ? name : nullptr;
    };
    std::vector<std::string> names;
    std::vector<PosableStateBase*> written;
    for (const std::string& read : namesRead) {
        // Names are looked up again at each write, because what they lead to may have changed
        // since loading.
        PosableStateBase* found = FindPosableState(read.c_str());
        const bool operand = found && std::find(operands.begin(), operands.end(), found) != operands.end();
        names.push_back(operand && fullName(found) ? fullName(found) : read);
        // Remembering the operand here stops the loop below from listing it a second time. Names a
        // and ghost read from the file, with c added later, are written as a, ghost, c.
        if (operand) written.push_back(found);
    }
    int nameless = 0;
    for (size_t i = 0; i < operands.size(); ++i) {
        if (!fullName(operands[i])) {
            std::fprintf(stderr, "Warning: nameless operand (%d) not written to file\n", int(i) + 1);
            ++nameless;
        } else if (std::find(written.begin(), written.end(), operands[i]) == written.end()) {
            names.push_back(fullName(operands[i]));
        }
    }
    std::fprintf(out, "%s %d\n", "N_RECORDS", int(names.size()) + nameless);
    // The derived kind's words go out before the names, since ReadOperands would take any line
    // after the header for an operand.
    if (WriteKindKeywords(out) != 0) return 1;
    std::fprintf(out, "%s %.6f %.6f %.6f\n", "LOCAL_ORIGIN", geoRef[0], geoRef[1], geoRef[2]);
    for (const std::string& name : names) std::fprintf(out, "%s\n", name.c_str());
    return std::ferror(out) ? 1 : 0;
}

const float* CompositeObject::OwnPosition() const {
    static const float origin[3] = {0, 0, 0};
    // Falling back to the origin spares callers a null test. The pointer stays owned by the state
    // or by the static array.
    const float* p = state ? state->GetPosition(PoseCurrentPosition) : nullptr;
    return p ? p : origin;
}

void CompositeObject::DrawInteractive(float factor, const DrawContext& context) {
    (void)factor;
    (void)context;
}

bool CompositeObject::DrawProgressive(int eye, const DrawContext& context) {
    (void)eye;
    // The call is virtual, so a derived kind needs to override only DrawInteractive to appear here
    // too.
    DrawInteractive(0.0f, context);
    return true;
}

void CompositeObject::DrawWireCube(const DrawContext& context, const float c[3], float h) {
    context.EnterScene();
    // Without lighting the cube shows the plain colour the caller has set.
    glDisable(GL_LIGHTING);
    // Line mode turns the filled quads into outlines. The half edge is h, so 20 gives edges of 40
    // round the centre c.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const float x0 = c[0] - h, x1 = c[0] + h, y0 = c[1] - h, y1 = c[1] + h, z0 = c[2] - h, z1 = c[2] + h;
    const float faces[6][4][3] = {
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}},
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}},
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
    };
    glBegin(GL_QUADS);
    for (const auto& face : faces)
        for (const auto& v : face) glVertex3fv(v);
    glEnd();
}

void CompositeObject::Explain(const uint32_t* hits, int hitCount) {
    (void)hits;
    (void)hitCount;
    // The text has nowhere to go without a scene, so nothing is put together.
    Scene3D* scene = Scene3D::Instance();
    if (!scene) return;
    const ObjectTypeRecord* record = GetTypeRecord();
    std::string text = ExplainHeader(record ? record->typeName : nullptr);
    if (!operands.empty()) {
        text += "Operands:\n";
        for (PosableStateBase* operand : operands) {
            DottedAddress* node = operand->GetAddress();
            // The short name is used here, whereas Write needs the full one to find the operand
            // again; operands without a name are left out.
            if (node && node->GetName()) text += std::string("  ") + node->GetName() + "\n";
        }
    }
    text += "--------------------\n";
    scene->AppendObjectInfo(text.c_str(), false);
}
