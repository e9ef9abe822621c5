// The fixed nodes of the naming tree.  Each is bound to a group holder that
// lives for the whole run.  They are built and linked together on first use,
// in this order: the root's children Posable, PROJECTION, Conversion,
// Animator, Coupling; Posable's children Object, Window.  So
// ObjectGroup()->FullName() is ".Posable.Object" whoever asks first.
#ifndef KV_POSE_ADDRESSGROUPS_H
#define KV_POSE_ADDRESSGROUPS_H

class DottedAddress;

DottedAddress* AddressRoot();      // "" (unnamed root)
DottedAddress* PosableGroup();     // "Posable"
DottedAddress* ProjectionGroup();  // "PROJECTION"
DottedAddress* ConversionGroup();  // "Conversion"
DottedAddress* AnimatorGroup();    // "Animator"
DottedAddress* CouplingGroup();    // "Coupling"
DottedAddress* ObjectGroup();      // "Object", below "Posable"
DottedAddress* WindowGroup();      // "Window", below "Posable"

// Called by program start: makes sure the groups exist and are linked.
// Safe to call more than once.
void LinkAddressGroups();

#endif
