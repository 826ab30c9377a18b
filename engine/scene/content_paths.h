#pragma once
// Where scene files, templates and assets are read from. The app sets the scenes folder from
// `--scenes DIR`; templates and assets default to the folders beside it
// (DIR/../templates, DIR/../assets) unless they are set on their own. The settings are
// process-wide and outlive any one Engine.

#include <string>

namespace engine::ContentPaths {

// Default "content/scenes" (relative to the working directory).
void SetScenesDirectory(std::string dir);
void SetTemplatesDirectory(std::string dir);  // empty: beside the scenes folder
void SetAssetsDirectory(std::string dir);     // empty: beside the scenes folder

std::string ScenesDirectory();
std::string TemplatesDirectory();
std::string AssetsDirectory();
// The folder above the assets folder ("content"): every file content names must lie in it.
std::string ContentDirectory();
// Whether `path` (resolved, symbolic links followed) lies inside the folder `root`.
bool Inside(const std::string& path, const std::string& root);

// Back to the defaults (tests).
void Reset();

}  // namespace engine::ContentPaths
