// AnimatorType and AnimatorTypeRegistry: the kinds of animator that
// "kv animator create" can make, each a type name and a factory, kept in
// the order they were registered.
#ifndef KV_POSE_ANIMATORTYPE_H
#define KV_POSE_ANIMATORTYPE_H

#include <string>

class Animator;

using AnimatorFactory = Animator* (*)();

struct AnimatorType {
    const char* name;         // the type name shown to scripts
    AnimatorFactory factory;  // a new animator: no name, no resultant, empty operands

    // Builds a record (kept for the whole run), appends it to the registry
    // and returns it.
    static const AnimatorType* Register(const char* name, AnimatorFactory factory);
};

class AnimatorTypeRegistry {
public:
    // Number of registered types; the program's own types are always there.
    static int Count();
    // The record at index i, or null outside 0 .. Count()-1.
    static const AnimatorType* At(int i);
    // The first record named name (exact), or null.
    static const AnimatorType* Find(const char* name);
    // Every type name in registry order, one blank between them.
    static std::string Names();
};

#endif
