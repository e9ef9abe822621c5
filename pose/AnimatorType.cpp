// The animator-type registry.
#include "pose/AnimatorType.h"

#include <cstring>
#include <vector>

#include "pose/ImitatingAnimator.h"
#include "pose/PathAnimator.h"

namespace {
std::vector<const AnimatorType*>& Records() {
    static std::vector<const AnimatorType*>* records = new std::vector<const AnimatorType*>();
    return *records;
}

// The program's own types register on first use, in this order; a static
// library would otherwise leave out classes that no other unit names.
const std::vector<const AnimatorType*>& Registered() {
    static const bool builtIn = (ImitatingAnimator::Type(), PathAnimator::Type(), true);
    (void)builtIn;
    return Records();
}
}  // namespace

const AnimatorType* AnimatorType::Register(const char* name, AnimatorFactory factory) {
    const AnimatorType* record = new AnimatorType{name, factory};
    Records().push_back(record);
    return record;
}

int AnimatorTypeRegistry::Count() { return static_cast<int>(Registered().size()); }

const AnimatorType* AnimatorTypeRegistry::At(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    return Registered()[i];
}

const AnimatorType* AnimatorTypeRegistry::Find(const char* name) {
    if (!name) return nullptr;
    for (const AnimatorType* record : Registered())
        if (!std::strcmp(record->name, name)) return record;
    return nullptr;
}

std::string AnimatorTypeRegistry::Names() {
    std::string names;
    for (const AnimatorType* record : Registered()) {
        if (!names.empty()) names += ' ';
        names += record->name;
    }
    return names;
}
