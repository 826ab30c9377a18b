#pragma once
// A small scene built in code, for runs before the scene files exist: three beacons that log a
// tick and a random roll every second of game time, and an object that echoes a few inputs
// (Space, the Horizontal axis) and quits on Escape.
//
// Two more demo components are for scene files only: DemoGoTo (field `target`, an object) sends
// its object's NavMeshAgent to the target's position on Start and logs "<name>: reached
// <target>" on arrival; DemoTriggerReporter logs "Trigger <name>: <other> entered" / "... left"
// for its object's trigger.

namespace app {

void BuildDemoScene();
// The demo's components by name ("DemoBeacon", "DemoInputEcho", "DemoGoTo",
// "DemoTriggerReporter"), for scene files.
void RegisterDemoTypes();

}  // namespace app
