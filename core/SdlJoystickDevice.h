// SdlJoystickDevice: the joystick seam over SDL 1.2, which it loads itself
// (dlopen) and only where a joystick could be attached: SDL and the forty
// libraries it pulls in would otherwise cost every start the dynamic
// linker's time, for a device most machines do not have.  Only SDL's
// joystick subsystem is started, by itself: asking SDL for audio as well
// fails as a whole where there is no sound device, and would cost the
// joystick.
#ifndef KV_CORE_SDLJOYSTICKDEVICE_H
#define KV_CORE_SDLJOYSTICKDEVICE_H

#include <memory>
#include <string>

#include "core/JoystickDevice.h"

class SdlJoystickDevice : public JoystickDevice {
public:
    // The library SDL 1.2 is loaded from, as the dynamic linker names it.
    static constexpr const char* Library = "libSDL-1.2.so.0";

    // devices: the folder SDL's Linux driver looks for joystick nodes in;
    // library: the file to load SDL from.
    explicit SdlJoystickDevice(std::string devices = "/dev", std::string library = Library);
    ~SdlJoystickDevice() override;

    // True when a joystick node (input/js*, input/event*, js*) is under
    // devices, or SDL_JOYSTICK_DEVICE names one: only then can SDL find a
    // controller.
    static bool MayHaveJoystick(const std::string& devices);

    // Loads SDL and starts its joystick subsystem when a joystick may be
    // attached, and is up with no controllers otherwise; false, with a
    // message on the error stream, when SDL cannot be loaded or started.
    bool Initialise() override;
    int Count() override;
    std::string Name(int index) override;
    bool Open(int index) override;
    int NumAxes() override;
    int NumButtons() override;
    int NumHats() override;
    void Update() override;
    int Axis(int index) override;
    int Button(int index) override;
    int Hat(int index) override;

    // Whether SDL was loaded (tests look).
    bool Loaded() const { return sdl != nullptr; }

private:
    struct Sdl;  // the loaded library's entry points
    std::string devices;
    std::string library;
    std::unique_ptr<Sdl> sdl;
    bool initialised = false;
    void* joystick = nullptr;  // SDL_Joystick*, kept out of this header
};

#endif
