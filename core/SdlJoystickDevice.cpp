// The SDL 1.2 side of the joystick seam, loaded on demand.
#include "core/SdlJoystickDevice.h"

#include <SDL/SDL.h>
#include <dirent.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// SDL's entry points this seam calls, resolved from the loaded library.
struct SdlJoystickDevice::Sdl {
    void* handle = nullptr;
    decltype(&SDL_Init) init = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_NumJoysticks) numJoysticks = nullptr;
    decltype(&SDL_JoystickName) joystickName = nullptr;
    decltype(&SDL_JoystickOpen) joystickOpen = nullptr;
    decltype(&SDL_JoystickNumAxes) numAxes = nullptr;
    decltype(&SDL_JoystickNumButtons) numButtons = nullptr;
    decltype(&SDL_JoystickNumHats) numHats = nullptr;
    decltype(&SDL_JoystickUpdate) update = nullptr;
    decltype(&SDL_JoystickGetAxis) getAxis = nullptr;
    decltype(&SDL_JoystickGetButton) getButton = nullptr;
    decltype(&SDL_JoystickGetHat) getHat = nullptr;

    // Resolves every entry point; false naming the first one missing.
    bool Resolve(std::string& missing) {
        return Find(init, "SDL_Init", missing) && Find(initSubSystem, "SDL_InitSubSystem", missing) &&
               Find(numJoysticks, "SDL_NumJoysticks", missing) &&
               Find(joystickName, "SDL_JoystickName", missing) &&
               Find(joystickOpen, "SDL_JoystickOpen", missing) &&
               Find(numAxes, "SDL_JoystickNumAxes", missing) &&
               Find(numButtons, "SDL_JoystickNumButtons", missing) &&
               Find(numHats, "SDL_JoystickNumHats", missing) && Find(update, "SDL_JoystickUpdate", missing) &&
               Find(getAxis, "SDL_JoystickGetAxis", missing) &&
               Find(getButton, "SDL_JoystickGetButton", missing) &&
               Find(getHat, "SDL_JoystickGetHat", missing);
    }

    template <typename F>
    bool Find(F& entry, const char* name, std::string& missing) {
        entry = reinterpret_cast<F>(dlsym(handle, name));
        if (!entry) missing = name;
        return entry != nullptr;
    }
};

namespace {
SDL_Joystick* Stick(void* p) { return static_cast<SDL_Joystick*>(p); }

// Whether folder holds an entry whose name starts with one of the prefixes.
bool HoldsNodeNamed(const std::string& folder, const char* const* prefixes) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (!found) {
        const dirent* entry = readdir(dir);
        if (!entry) break;
        for (const char* const* p = prefixes; *p && !found; ++p)
            found = std::strncmp(entry->d_name, *p, std::strlen(*p)) == 0;
    }
    closedir(dir);
    return found;
}
}  // namespace

SdlJoystickDevice::SdlJoystickDevice(std::string devices, std::string library)
    : devices(std::move(devices)), library(std::move(library)) {}

// SDL stays loaded to the end of the process: its state (the subsystem, the
// open controller) is its own, not this object's.
SdlJoystickDevice::~SdlJoystickDevice() = default;

// The nodes SDL 1.2's Linux driver opens: input/event*, input/js*, js*, and
// whatever SDL_JOYSTICK_DEVICE names.
bool SdlJoystickDevice::MayHaveJoystick(const std::string& devices) {
    const char* named = std::getenv("SDL_JOYSTICK_DEVICE");
    if (named && *named) return true;
    static const char* const inputNodes[] = {"js", "event", nullptr};
    static const char* const oldNodes[] = {"js", nullptr};
    return HoldsNodeNamed(devices + "/input", inputNodes) || HoldsNodeNamed(devices, oldNodes);
}

bool SdlJoystickDevice::Initialise() {
    if (initialised) return true;
    if (!MayHaveJoystick(devices)) {
        // SDL would find no controller here: up, with none, and not loaded.
        initialised = true;
        return true;
    }
    auto loaded = std::make_unique<Sdl>();
    loaded->handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded->handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "The joystick needs SDL 1.2 (%s), which could not be loaded: %s\n", library.c_str(),
                     why ? why : "unknown error");
        return false;
    }
    std::string missing;
    if (!loaded->Resolve(missing)) {
        std::fprintf(stderr, "The joystick needs SDL 1.2, but %s has no %s\n", library.c_str(), missing.c_str());
        dlclose(loaded->handle);
        return false;
    }
    // SDL's crash handler would take SIGINT/SIGTERM from Tk; keep it off.
    if (loaded->init(SDL_INIT_NOPARACHUTE) < 0 || loaded->initSubSystem(SDL_INIT_JOYSTICK) < 0) return false;
    sdl = std::move(loaded);
    initialised = true;
    return true;
}

// Number of joysticks SDL sees; 0 before a successful Initialise or when SDL
// was not needed.
int SdlJoystickDevice::Count() { return sdl ? sdl->numJoysticks() : 0; }

// SDL's name of joystick index, "" when it gives none.
std::string SdlJoystickDevice::Name(int index) {
    const char* name = sdl ? sdl->joystickName(index) : nullptr;
    return name ? name : "";
}

// Opens joystick index; true when SDL handed one back.
bool SdlJoystickDevice::Open(int index) {
    if (!sdl) return false;
    joystick = sdl->joystickOpen(index);
    return joystick != nullptr;
}

int SdlJoystickDevice::NumAxes() { return joystick ? sdl->numAxes(Stick(joystick)) : 0; }
int SdlJoystickDevice::NumButtons() { return joystick ? sdl->numButtons(Stick(joystick)) : 0; }
int SdlJoystickDevice::NumHats() { return joystick ? sdl->numHats(Stick(joystick)) : 0; }

// SDL 1.2 walks its table of open joysticks here, a table that exists only
// once the subsystem is up: without it the call would read through null.
void SdlJoystickDevice::Update() {
    if (sdl) sdl->update();
}

int SdlJoystickDevice::Axis(int index) { return joystick ? sdl->getAxis(Stick(joystick), index) : 0; }
int SdlJoystickDevice::Button(int index) { return joystick ? sdl->getButton(Stick(joystick), index) : 0; }
int SdlJoystickDevice::Hat(int index) { return joystick ? sdl->getHat(Stick(joystick), index) : 0; }
