// PoseInfo: the pose record (position, orientation, scale) that every pose
// call reads or writes, and PoseMask, the 32-bit selector of pose components,
// record classes and coupling directions.  CouplingFlags reads the same bits
// as a coupling's configuration.
#ifndef KV_POSE_POSEINFO_H
#define KV_POSE_POSEINFO_H

#include <cstdint>

using PoseMask = uint32_t;
using CouplingFlags = uint32_t;

// Every pose component owns a pair of bits: the low bit means absolute and
// the high bit relative.  Only couplings tell the two apart; every other
// operation tests the pair as a whole.
enum : PoseMask {
    PoseScale = 0x0000003F,          // three pairs that all select the one scale
    PoseScaleAbsolute = 0x00000015,
    PoseScaleRelative = 0x0000002A,
    PoseMinimum = 0x00000040,        // class 'm'
    PoseMaximum = 0x00000080,        // class 'M'
    PoseX = 0x00000300,
    PoseXAbsolute = 0x00000100,
    PoseXRelative = 0x00000200,
    PoseY = 0x00000C00,
    PoseYAbsolute = 0x00000400,
    PoseYRelative = 0x00000800,
    PoseZ = 0x00003000,
    PoseZAbsolute = 0x00001000,
    PoseZRelative = 0x00002000,
    PosePreferred = 0x00004000,      // class 'P': no state stores it
    PoseUnnamedClass = 0x00008000,   // class bit without a letter: never stored
    PosePitch = 0x00030000,
    PosePitchAbsolute = 0x00010000,
    PosePitchRelative = 0x00020000,
    PoseHeading = 0x000C0000,
    PoseHeadingAbsolute = 0x00040000,
    PoseHeadingRelative = 0x00080000,
    PoseRoll = 0x00300000,
    PoseRollAbsolute = 0x00100000,
    PoseRollRelative = 0x00200000,
    PoseHome = 0x00400000,           // class 'H'
    PoseCurrent = 0x00800000,        // class 'C'
    PoseReverse = 0x01000000,
    PoseForward = 0x02000000,
    PoseSubWindowMark = 0x04000000,  // travels in coupling flags; tested by none
    PoseLocalized = 0x08000000,

    // Group masks.
    PosePosition = 0x00003F00,
    PoseOrientation = 0x003F0000,
    PoseAllComponents = 0x003F3F3F,
    PoseClass = 0x00C0C0C0,
    PoseAllClassBits = 0x00C0C0C0 | PosePreferred | PoseUnnamedClass,
    PoseCurrentPosition = 0x00803F00,
    PoseCurrentOrientation = 0x00BF0000,
    PoseCurrentScale = 0x0080003F,
    PoseEverything = 0x00FFFFFF
};

// Coupling letters (the coupling-type string) as flag bits.
enum : CouplingFlags {
    CoupleTranslate = 0x1500,          // 'T'
    CoupleTranslateRelative = 0x2A00,  // 't'
    CoupleHeading = 0x40000,           // 'H'
    CoupleHeadingRelative = 0x80000,   // 'h'
    CouplePitch = 0x10000,             // 'P'
    CouplePitchRelative = 0x20000,     // 'p'
    CoupleRoll = 0x100000,             // 'R'
    CoupleRollRelative = 0x200000,     // 'r'
    CoupleScale = 0x15,                // 'S'
    CoupleScaleRelative = 0x2A,        // 's'
    CoupleLocalized = 0x8000000,       // 'l'
    CoupleForward = 0x2000000,         // default
    CoupleReverse = 0x1000000,         // '+' (with Forward) or '<' (alone)
    CoupleAbsoluteBits = 0x151515,
    CoupleRelativeBits = 0x2A2A2A,
    CoupleOrientationRelative = 0x2A0000
};

// Orientation kinds.
enum : uint16_t {
    OrientationFour = 0,      // four numbers, stored but applied by no drawing
    OrientationAngleAxis = 1, // scalar: angle in degrees; vector: axis
    OrientationEuler = 2      // vector: pitch, heading, roll in degrees
};

struct Orientation {
    uint16_t kind = OrientationEuler;
    float scalar = 0.0f;
    float vector[3] = {0.0f, 0.0f, 0.0f};

    // The neutral orientation of a kind (kind 0: scalar 1; others scalar 0).
    static Orientation Neutral(uint16_t kind);
};

struct PoseInfo {
    float position[3] = {0.0f, 0.0f, 0.0f};
    Orientation orientation;
    float scale = 1.0f;

    // a += b on the components of mask (scales multiply).
    static void Add(PoseInfo& a, const PoseInfo& b, PoseMask mask);
    // a -= b on the components of mask (scales divide).
    static void Subtract(PoseInfo& a, const PoseInfo& b, PoseMask mask);
    // a *= f on the components of mask.
    static void Multiply(PoseInfo& a, float f, PoseMask mask);
    // Points a's orientation (kind 2) along direction d, roll 0.
    static void SetDirection(PoseInfo& a, const float d[3]);
};

#endif
