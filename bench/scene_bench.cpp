// Loading a scene of 1,000 objects with three components each, against parsing the same file
// with nlohmann-json alone, taken in turns in one run. Targets: a load within 5 ms, and within
// 3x the parse. "load_ms" and "parse_ms" are per load; "ratio" is load / parse. The loader reads
// content files with its own JSON reader (engine/core/json_value.h), timed on its own below.
//
// BM_LoadRealContent loads the engine's own components instead of plain data: 1,000 objects with
// a box collider and a mesh renderer (/0), and 1,000 nav agents with capsule colliders on a
// walkable floor (/1), each against the engine's own parse of the file ("own_parse_ms",
// "ratio_own") as well as nlohmann-json's ("parse_ms", "ratio"). Targets for /0: a load within
// 5 ms and within 4x the engine's own parse.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render.h"
#include "engine/scene/field_traits.h"
#include "engine/scene/scene_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// The three Bench components hold data and no behaviour, so loading them measures creating
// objects, filling fields and resolving references. Between them they cover a number, a vector, an
// object reference, text, a colour, a flag and a list.
class BenchMover : public engine::Component {
    TRIFORM_COMPONENT(BenchMover)
    float speed = 0;
    engine::Vector3 direction;
    // Written in the scene file as the name of another group's root, so it can be resolved only
    // once that object exists.
    engine::Ref<engine::GameObject> target;
};
class BenchLabel : public engine::Component {
    TRIFORM_COMPONENT(BenchLabel)
    std::string text;
    engine::Color color;
    int fontSize = 0;
};
class BenchHealth : public engine::Component {
    TRIFORM_COMPONENT(BenchHealth)
    float health = 0;
    int maxHealth = 0;
    bool alive = true;
    // The one field of variable length; MakeScene gives it three values on each object.
    std::vector<float> armour;
};

// The names in these three tables are the keys MakeScene writes, so renaming a field means
// changing both places.
TRIFORM_DEFINE_TYPE(BenchMover, t) {
    t.Field("speed", &BenchMover::speed)
        .Field("direction", &BenchMover::direction)
        .Field("target", &BenchMover::target);
}
TRIFORM_DEFINE_TYPE(BenchLabel, t) {
    t.Field("text", &BenchLabel::text)
        .Field("color", &BenchLabel::color)
        .Field("fontSize", &BenchLabel::fontSize);
}
TRIFORM_DEFINE_TYPE(BenchHealth, t) {
    t.Field("health", &BenchHealth::health)
        .Field("maxHealth", &BenchHealth::maxHealth)
        .Field("alive", &BenchHealth::alive)
        .Field("armour", &BenchHealth::armour);
}

// 100 groups of a root and nine children: 1,000 objects, 3,000 components.
nlohmann::json MakeScene() {
    using nlohmann::json;
    json roots = json::array();
    for (int g = 0; g < 100; ++g) {
        // Here i is the object's number in the whole scene, 0 to 999, and all varied values derive
        // from it. For i = 8 the position is {12, 0.25, -16}, the rotation 296 degrees, the speed
        // 4.5, the font size 22 and the health 92. The lambda holds g by reference, which is fine
        // because it is used only within the same pass of the loop.
        auto object = [&](const std::string& name, int i) {
            json o;
            o["name"] = name;
            o["tag"] = i % 3 == 0 ? "Enemy" : "Untagged";
            o["transform"] = {{"position", {i * 1.5, 0.25, -i * 2.0}},
                              {"rotation", {0, (i * 37) % 360, 0}},
                              {"scale", {1, 1, 1}}};
            // nlohmann-json turns a braced list into an object when every element is a pair
            // starting with a string, and into an array otherwise. That is why each component
            // becomes an object while {0, 0, 1} stays an array. The target of group 99 wraps round
            // to Group0, so each reference names an existing root.
            o["components"] = json::array({{{"type", "BenchMover"},
                                            {"speed", 3.5 + i % 7},
                                            {"direction", {0, 0, 1}},
                                            {"target", "Group" + std::to_string((g + 1) % 100)}},
                                           {{"type", "BenchLabel"},
                                            {"text", "Label " + std::to_string(i)},
                                            {"color", {1, 0.5, 0.25, 1}},
                                            {"fontSize", 14 + i % 10}},
                                           {{"type", "BenchHealth"},
                                            {"health", 100.0 - i % 50},
                                            {"maxHealth", 100},
                                            {"alive", true},
                                            {"armour", {0.5, 0.25, 0.125}}}});
            return o;
        };
        // Group 12 takes number 120 for its root and 121 to 129 for its children. Unit names
        // repeat from group to group; the Group names are unique, and they are the ones the
        // targets use.
        json root = object("Group" + std::to_string(g), g * 10);
        root["children"] = json::array();
        for (int c = 1; c < 10; ++c)
            root["children"].push_back(object("Unit" + std::to_string(c), g * 10 + c));
        roots.push_back(std::move(root));
    }
    return json{{"objects", roots}};
}

// Reads the whole file unchanged; a file that can't be opened gives an empty string. The
// benchmarks call it inside the timed stretch, so their parse figures include reading the file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps two sets of times: the library's own timer covers parse and load together, while the
// steady clock splits them for the counters. The types are registered first because the scene
// names its components by string.
void BM_LoadSceneVsParse(benchmark::State& state) {
    engine::TypeRegistry::Add<BenchMover>();
    engine::TypeRegistry::Add<BenchLabel>();
    engine::TypeRegistry::Add<BenchHealth>();
    std::string dir = std::filesystem::temp_directory_path() / "triform-bench-scene-XXXXXX";
    // mkdtemp writes the final name over the X characters in place, so paths may be built from dir
    // only after this call.
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = dir + "/Generated.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(path) << MakeScene().dump();
    engine::SceneManager::SetScenesDirectory(dir);

    double parseSeconds = 0, loadSeconds = 0;
    for (auto _ : state) {
        auto p0 = Clock::now();
        auto doc = nlohmann::json::parse(ReadAll(path));
        benchmark::DoNotOptimize(doc);
        auto p1 = Clock::now();
        parseSeconds += std::chrono::duration<double>(p1 - p0).count();

        state.PauseTiming();
        {
            // A new engine for each pass keeps the objects of one load out of the next. The inner
            // braces end its life while the timer is paused, so neither setting it up nor tearing
            // it down is counted.
            engine::Engine engine;
            state.ResumeTiming();
            auto l0 = Clock::now();
            // The clock spans both calls, because the request alone does not build the scene.
            engine::SceneManager::LoadScene("Generated");
            engine.Step();  // the switch: build, resolve, wake
            auto l1 = Clock::now();
            loadSeconds += std::chrono::duration<double>(l1 - l0).count();
            benchmark::DoNotOptimize(engine.AllObjects().size());
            // A load that dropped objects would look faster, so any count other than 100 groups of
            // 10 is reported as an error.
            if (engine.AllObjects().size() != 1000) state.SkipWithError("objects missing");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    // Total seconds become milliseconds per pass: 0.45 s over 100 passes gives 4.5. The ratio
    // needs no division by n, since it would cancel out.
    state.counters["parse_ms"] = parseSeconds / n * 1e3;
    state.counters["load_ms"] = loadSeconds / n * 1e3;
    state.counters["ratio"] = loadSeconds / parseSeconds;
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadSceneVsParse)->Unit(benchmark::kMillisecond);

// The loader's own JSON reader on the same file, to show how much of a load is parsing.
void BM_ParseWithContentReader(benchmark::State& state) {
    // The text is made once, outside the loop, so this figure is parsing alone, without the file
    // read that the other benchmarks include.
    const std::string text = MakeScene().dump();
    for (auto _ : state) {
        // Declared inside the loop so that each pass parses into an empty document and also pays
        // for freeing it.
        engine::JsonDocument doc;
        std::string error;
        if (!engine::JsonDocument::Parse(text, doc, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseWithContentReader)->Unit(benchmark::kMillisecond);

// 1,000 objects of level geometry (a box collider and a mesh renderer), or 1,000 soldiers (a nav
// agent and a capsule collider) on one walkable floor.
nlohmann::json MakeContentScene(bool agents) {
    using nlohmann::json;
    json roots = json::array();
    // The floor takes one of the 1,000 places, hence 999 soldiers below; both variants then pass
    // the same object count check. It is 1 high and centred at y -0.5, which puts its top at y 0,
    // where the soldiers stand.
    if (agents)
        roots.push_back({{"name", "Floor"},
                         {"transform", {{"position", {0, -0.5, 0}}}},
                         {"components", json::array({{{"type", "BoxCollider"},
                                                      {"size", {400, 1, 400}},
                                                      {"walkable", true}}})}});
    for (int i = 0; i < (agents ? 999 : 1000); ++i) {
        // Lays the objects out in rows of 32, 6 units apart; i / 32 is an integer division that
        // gives the row. Object 0 is at (-96, -96), object 33 at (-90, -90) and object 999 at
        // (-54, 90), all well inside the 400 by 400 floor.
        const double x = (i % 32) * 6.0 - 96, z = (i / 32) * 6.0 - 96;
        json o;
        o["name"] = (agents ? "Soldier " : "Crate ") + std::to_string(i);
        o["tag"] = agents ? "Enemy" : "Untagged";
        o["transform"] = {{"position", {x, agents ? 0.0 : 1.0, z}},
                          {"rotation", {0, (i * 37) % 360, 0}},
                          {"scale", {1, 1, 1}}};
        if (agents)
            o["components"] =
                json::array({{{"type", "CapsuleCollider"},
                              {"center", {0, 1, 0}},
                              {"radius", 0.5},
                              {"height", 2}},
                             {{"type", "NavMeshAgent"}, {"speed", 3.5 + i % 3}, {"radius", 0.5}}});
        else
            o["components"] = json::array(
                {{{"type", "BoxCollider"}, {"size", {2, 2, 2}}, {"center", {0, 0, 0}}},
                 {{"type", "MeshRenderer"}, {"primitive", "Box"}, {"size", {2, 2, 2}}}});
        roots.push_back(std::move(o));
    }
    return json{{"objects", roots}};
}

// Follows the same pattern as BM_LoadSceneVsParse with a third timed stretch, the engine's own
// parser, between the library's parse and the load.
void BM_LoadRealContent(benchmark::State& state) {
    const bool agents = state.range(0) == 1;
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterNavTypes();
    // Without sinks, messages logged during a load are not written out, so output doesn't add to
    // the load time.
    engine::Log::ClearSinks();
    std::string dir = std::filesystem::temp_directory_path() / "triform-bench-scene-XXXXXX";
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = dir + "/Content.json";
    std::ofstream(path) << MakeContentScene(agents).dump();
    engine::SceneManager::SetScenesDirectory(dir);

    double parseSeconds = 0, ownSeconds = 0, loadSeconds = 0;
    for (auto _ : state) {
        auto p0 = Clock::now();
        auto doc = nlohmann::json::parse(ReadAll(path));
        benchmark::DoNotOptimize(doc);
        auto p1 = Clock::now();
        engine::JsonDocument own;
        std::string error;
        // Reads the file again rather than sharing the text, so that both parsers pay the same
        // cost for reading.
        if (!engine::JsonDocument::Parse(ReadAll(path), own, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(own);
        auto p2 = Clock::now();
        parseSeconds += std::chrono::duration<double>(p1 - p0).count();
        ownSeconds += std::chrono::duration<double>(p2 - p1).count();

        state.PauseTiming();
        {
            // As above, the engine is built and destroyed with the timer paused; only the load and
            // the first step fall between l0 and l1.
            engine::Engine engine;
            state.ResumeTiming();
            auto l0 = Clock::now();
            engine::SceneManager::LoadScene("Content");
            engine.Step();  // the switch: build, resolve, wake, and the first physics step
            auto l1 = Clock::now();
            loadSeconds += std::chrono::duration<double>(l1 - l0).count();
            if (engine.AllObjects().size() != 1000) state.SkipWithError("objects missing");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["parse_ms"] = parseSeconds / n * 1e3;
    state.counters["own_parse_ms"] = ownSeconds / n * 1e3;
    state.counters["load_ms"] = loadSeconds / n * 1e3;
    state.counters["ratio"] = loadSeconds / parseSeconds;
    state.counters["ratio_own"] = loadSeconds / ownSeconds;
    std::filesystem::remove_all(dir);
}
// The argument reaches the function as state.range(0): 0 builds the crates, 1 the soldiers.
BENCHMARK(BM_LoadRealContent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
