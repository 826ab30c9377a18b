// Input scripts as a user may write them: any bytes. A script is either refused with a message
// naming the file and a line, or its actions come in the order of their times, none before 0.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const app::InputScript script = app::ParseInputScript(
        std::string_view(reinterpret_cast<const char*>(data), size), "in.txt");
    if (!script.ok()) {
        if (script.error.rfind("in.txt:", 0) != 0) {
            std::fprintf(stderr, "an error that names no file: %s\n", script.error.c_str());
            std::abort();
        }
        return 0;
    }
    double last = 0;
    for (const app::InputAction& action : script.actions) {
        if (!std::isfinite(action.time) || action.time < last) {
            std::fprintf(stderr, "line %d: time %g out of order\n", action.line, action.time);
            std::abort();
        }
        last = action.time;
        (void)app::FrameAt(action.time, 60);
    }
    return 0;
}
