#pragma once
// The start of a session: the progress file is read once per run of the game, by whichever scene
// controller starts first. Each controller checks GameManager::Initialized and calls this only
// while it is false.

namespace game {

// A new default progress record (level 1) becomes the one in use, the progress file is read onto
// it (or written fresh), and the session counts as initialised from then on.
void StartSession();

}  // namespace game
