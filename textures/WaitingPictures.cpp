// The bound on decoders waiting for their picture; see WaitingPictures.h.
#include "textures/WaitingPictures.h"

WaitingPictures& WaitingPictures::Instance() {
    static WaitingPictures pictures;
    return pictures;
}

void WaitingPictures::Add(const void* holder, std::function<void()> settle) {
    Remove(holder);
    waiting.emplace_back(holder, std::move(settle));
    while (waiting.size() > Bound) {
        // Out of the list before its call, which may Remove it again.
        std::function<void()> oldest = std::move(waiting.front().second);
        waiting.pop_front();
        oldest();
    }
}

void WaitingPictures::Remove(const void* holder) {
    for (auto it = waiting.begin(); it != waiting.end(); ++it)
        if (it->first == holder) {
            waiting.erase(it);
            return;
        }
}
