#pragma once

// Adds the game session's component classes and records to the type registry.
void RegisterGameTypes();
