// The units that draw need an X display (test.sh gives them one).  Without
// one they would skip, and a third of the binary would pass unseen; so a run
// without a display ends at once with a message saying so and exit code 1,
// unless the developer asks for a run without the drawing units by setting
// KV_UNIT_NO_DISPLAY=1.  Listing the tests needs no display.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// True when the display named by DISPLAY opens.  An Xvfb started without
// -noreset refuses connections while it resets after its last client left,
// so a refusal is tried again a few times.  Xlib keeps tables past
// XCloseDisplay that the leak checker would count as ours.
bool DisplayOpens() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler keepOut;
#endif
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class DisplayRequired : public ::testing::Environment {
public:
    void SetUp() override {
        const char* optOut = std::getenv("KV_UNIT_NO_DISPLAY");
        if (optOut && !std::strcmp(optOut, "1")) return;
        if (DisplayOpens()) return;
        const char* name = std::getenv("DISPLAY");
        const std::string which =
            name && *name ? std::string("DISPLAY is \"") + name + "\", which does not open" : "DISPLAY is not set";
        // Ends the run here: a failure reported through the test framework
        // would mark every test skipped, and CTest counts skips as passes.
        std::fprintf(stderr,
                     "kv_unit: no X display to draw on (%s).  Run the units through ./test.sh, which starts "
                     "Xvfb, or under a display of your own; KV_UNIT_NO_DISPLAY=1 runs them without one and "
                     "skips the units that draw.\n",
                     which.c_str());
        std::exit(1);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DisplayRequired);

}  // namespace
