#pragma once
// A small scene built in code, for runs before the scene files exist: three beacons that log a
// tick and a random roll every second of game time, and an object that echoes a few inputs
// (Space, the Horizontal axis) and quits on Escape.

namespace app {

void BuildDemoScene();
// The demo's components by name ("DemoBeacon", "DemoInputEcho"), for scene files.
void RegisterDemoTypes();

}  // namespace app
