// The SDL 1.2 side of the joystick seam.
#include "core/SdlJoystickDevice.h"

#include <SDL/SDL.h>

namespace {
SDL_Joystick* Stick(void* p) { return static_cast<SDL_Joystick*>(p); }
}  // namespace

// Starts SDL's joystick subsystem alone; true on success.
bool SdlJoystickDevice::Initialise() {
    initialised = SDL_InitSubSystem(SDL_INIT_JOYSTICK) >= 0;
    return initialised;
}

// Number of joysticks SDL sees; 0 before a successful Initialise.
int SdlJoystickDevice::Count() { return initialised ? SDL_NumJoysticks() : 0; }

// SDL's name of joystick index, "" when it gives none.
std::string SdlJoystickDevice::Name(int index) {
    const char* name = initialised ? SDL_JoystickName(index) : nullptr;
    return name ? name : "";
}

// Opens joystick index; true when SDL handed one back.
bool SdlJoystickDevice::Open(int index) {
    if (!initialised) return false;
    joystick = SDL_JoystickOpen(index);
    return joystick != nullptr;
}

int SdlJoystickDevice::NumAxes() { return joystick ? SDL_JoystickNumAxes(Stick(joystick)) : 0; }
int SdlJoystickDevice::NumButtons() { return joystick ? SDL_JoystickNumButtons(Stick(joystick)) : 0; }
int SdlJoystickDevice::NumHats() { return joystick ? SDL_JoystickNumHats(Stick(joystick)) : 0; }

// SDL 1.2 walks its table of open joysticks here, a table that exists only
// once the subsystem is up: without it the call would read through null.
void SdlJoystickDevice::Update() {
    if (initialised) SDL_JoystickUpdate();
}

int SdlJoystickDevice::Axis(int index) { return joystick ? SDL_JoystickGetAxis(Stick(joystick), index) : 0; }
int SdlJoystickDevice::Button(int index) {
    return joystick ? SDL_JoystickGetButton(Stick(joystick), index) : 0;
}
int SdlJoystickDevice::Hat(int index) { return joystick ? SDL_JoystickGetHat(Stick(joystick), index) : 0; }
