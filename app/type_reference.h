#pragma once
// `triform types`: the reference of everything a scene file can name (component classes, the
// records their fields hold, asset kinds and enumerations), as Markdown. docs/scene-types.md is
// this output; a test keeps the two the same.

#include <string>

namespace app {

// Needs the types registered (the runner's registerTypes hook) first.
std::string TypeReferenceMarkdown();

}  // namespace app
