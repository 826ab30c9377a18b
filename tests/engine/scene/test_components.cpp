/*
 * Gives the scene tests their component and asset types and a known starting state. The type
 * definitions tie names in the JSON to members, while Recorder and Ticker leave traces of what the
 * engine called in a shared event list and two counters. A FixtureContent must exist before a
 * scene is loaded: it registers the types, picks the scenes folder and clears those traces, and
 * its destructor resets the paths.
 */
#include "tests/engine/scene/test_components.h"

#include "engine/core/game_object.h"
#include "engine/scene/content_paths.h"

namespace engine::test {

TRIFORM_DEFINE_TYPE(Tint, t) {
    t.Field("color", &Tint::color).Field("strength", &Tint::strength);
}
TRIFORM_DEFINE_TYPE(Stop, t) {
    t.Field("at", &Stop::at).Field("wait", &Stop::wait).Field("marker", &Stop::marker);
}
TRIFORM_DEFINE_TYPE(ZooSpinner, t) {
    t.Field("rate", &ZooSpinner::rate);
}
TRIFORM_DEFINE_TYPE(ZooLabel, t) {
    t.Field("text", &ZooLabel::text)
        .Field("size", &ZooLabel::size)
        .Field("buddy", &ZooLabel::buddy)
        .Field("spinner", &ZooLabel::spinner);
}
TRIFORM_DEFINE_TYPE(FieldZoo, t) {
    t.Field("flag", &FieldZoo::flag)
        .Field("count", &FieldZoo::count)
        .Field("big", &FieldZoo::big)
        .Field("speed", &FieldZoo::speed)
        .Field("label", &FieldZoo::label)
        .Field("corner", &FieldZoo::corner)
        .Field("offset", &FieldZoo::offset)
        .Field("point", &FieldZoo::point)
        .Field("turn", &FieldZoo::turn)
        .Field("tint", &FieldZoo::tint)
        .Field("argument", &FieldZoo::argument)
        .Field("numbers", &FieldZoo::numbers)
        .Field("flags", &FieldZoo::flags)
        .Field("stops", &FieldZoo::stops)
        .Field("home", &FieldZoo::home)
        .Field("target", &FieldZoo::target)
        .Field("spinner", &FieldZoo::spinner)
        .Field("material", &FieldZoo::material)
        .Field("crateTemplate", &FieldZoo::crateTemplate)
        .Field("targets", &FieldZoo::targets);
}
TRIFORM_DEFINE_TYPE(Recorder, t) {
    t.Field("peer", &Recorder::peer);
}
TRIFORM_DEFINE_TYPE(Ticker, t) {
    // InvokeRepeating finds the method by this text, so the two strings must match.
    t.Method("Tick", &Ticker::Tick);
}

std::vector<std::string>& Recorder::Events() {
    // One list serves all recorders and outlives them, so OnDestroy can still be read after its
    // object has gone.
    static std::vector<std::string> events;
    return events;
}
void Recorder::Awake() {
    Events().push_back("Awake " + name() + (peer ? " peer" : ""));
}
void Recorder::OnEnable() {
    Events().push_back("OnEnable " + name());
}
void Recorder::Start() {
    Events().push_back("Start " + name());
}
void Recorder::Update() {
    Events().push_back("Update " + name());
}
void Recorder::OnDestroy() {
    Events().push_back("OnDestroy " + name());
}

int Ticker::routineTicks = 0;
int Ticker::invokeTicks = 0;

void Ticker::Start() {
    StartRoutine(Loop());
    InvokeRepeating("Tick", 0.1f, 0.1f);
}

engine::Routine Ticker::Loop() {
    // The loop has no exit and stops when the engine drops the routine. The wait hands control
    // back; without it the first run would never return.
    for (;;) {
        ++routineTicks;
        co_await engine::Wait(0.1f);
    }
}

// Runs for each fixture, so the same types are added repeatedly in one process. Stop is not
// listed, as it is reached through the stops field of FieldZoo.
void RegisterTestTypes() {
    engine::TypeRegistry::Add<ZooSpinner>();
    engine::TypeRegistry::Add<ZooLabel>();
    engine::TypeRegistry::Add<FieldZoo>();
    engine::TypeRegistry::Add<Recorder>();
    engine::TypeRegistry::Add<Ticker>();
    engine::AssetDatabase::RegisterKind<Tint>("tint");
}

FixtureContent::FixtureContent() {
    RegisterTestTypes();
    engine::ContentPaths::SetScenesDirectory(TRIFORM_FIXTURES_DIR "/scene_layer/scenes");
    Recorder::Events().clear();
    // Static counters carry over from one test to the next unless they are set back here.
    Ticker::routineTicks = 0;
    Ticker::invokeTicks = 0;
}

FixtureContent::~FixtureContent() {
    engine::ContentPaths::Reset();
}

}  // namespace engine::test
