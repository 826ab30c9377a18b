// A program of another project that uses the engine: one object, one frame.
#include <cstdio>

#include "engine/core/engine.h"

int main() {
    engine::Engine engine;
    engine::GameObject* probe = engine.CreateObject("Probe");
    engine.Step();
    if (engine.frameCount() != 1 || engine.Find("Probe") != probe) {
        std::fprintf(stderr, "outside: the engine did not run its frame\n");
        return 1;
    }
    std::puts("outside: one frame stepped");
    return 0;
}
