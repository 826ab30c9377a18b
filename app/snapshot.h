#pragma once
// Snapshots: what a run shows and holds at one moment, as one JSON line (docs/snapshots.md).
// An input script's `snapshot` action and `--snapshot-at-end` write them to `--snapshot-file`.
//
//   {"frame": 30, "time": 0.5, "unscaled": 0.5,
//    "session": {...the game's own state..., "timeScale": 1, "scene": "MainMenu"},
//    "presentation": {...engine::PresentationSnapshot()...},
//    "objects": [{"path": "Canvas/Play", "exists": true, ...}, {"path": "Nope", "exists": false}]}
//
// Keys keep this order; numbers are written in their shortest exact form, so the same run writes
// the same bytes.

#include <cstdio>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/output_file.h"

namespace app {

// The game's part of a snapshot's "session" (RunHooks::sessionState fills it).
using SessionState = std::function<nlohmann::ordered_json()>;

// The state of the object at `path` (switched-off objects too): its flags, name, tag, transform,
// children and every component with its fields as the field table writes them. A path that
// names no object gives {"path": PATH, "exists": false}.
nlohmann::ordered_json ObjectSnapshot(const std::string& path);

// One whole snapshot of the running engine, with the objects at `paths` in their order.
nlohmann::ordered_json Snapshot(const std::vector<std::string>& paths, const SessionState& session);

// The --snapshot-file: created (or emptied) when it opens, one line a snapshot, flushed at once.
class SnapshotFile {
  public:
    explicit SnapshotFile(const std::string& path);
    ~SnapshotFile();
    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;

    bool ok() const { return file_.ok(); }
    void Write(const nlohmann::ordered_json& snapshot);
    // Closes the file; false when it could not be written completely (error() says why).
    bool Close() { return file_.Close(); }
    const std::string& error() const { return file_.error(); }

  private:
    OutputFile file_;
};

}  // namespace app
