#pragma once
// Small components, a record, an enum and an asset kind that the scene layer's tests load from
// the fixture files under tests/fixtures/scene_layer/.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/asset.h"
#include "engine/scene/field_traits.h"

namespace engine::test {

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

struct Tint : engine::Asset {
    TRIFORM_RECORD(Tint)
    static constexpr const char* kAssetKind = "Tint";
    engine::Color color;
    float strength = 1;
};

struct Stop {
    TRIFORM_RECORD(Stop)
    engine::Vector3 at;
    float wait = 0;
    engine::Ref<engine::GameObject> marker;
};

class ZooSpinner : public engine::Component {
    TRIFORM_COMPONENT(ZooSpinner)
    float rate = 1;
};

class ZooLabel : public engine::Component {
    TRIFORM_COMPONENT(ZooLabel)
    std::string text = "default";
    int size = 12;
    engine::Ref<engine::GameObject> buddy;
    engine::Ref<ZooSpinner> spinner;
};

class FieldZoo : public engine::Component {
    TRIFORM_COMPONENT(FieldZoo)
    bool flag = false;
    int count = 0;
    unsigned big = 0;
    float speed = 0;
    std::string label;
    Corner corner = Corner::TopLeft;
    engine::Vector2 offset;
    engine::Vector3 point;
    engine::Quaternion turn;
    engine::Color tint;
    engine::MethodArg argument;
    std::vector<int> numbers;
    std::vector<bool> flags;
    std::vector<Stop> stops;
    Stop home;
    engine::Ref<engine::GameObject> target;
    engine::Ref<ZooSpinner> spinner;
    std::shared_ptr<Tint> material;
    engine::Template crateTemplate;
    std::vector<engine::Ref<engine::GameObject>> targets;
};

// Writes what happens to it into Events(): "Awake A", "OnEnable A", "Start A", "Update A",
// "OnDestroy A" (A being the object's name); Awake also notes whether `peer` is set already.
class Recorder : public engine::Component {
    TRIFORM_COMPONENT(Recorder)
    engine::Ref<engine::GameObject> peer;
    static std::vector<std::string>& Events();
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

// Counts routine steps and timed calls, to see them end with their scene.
class Ticker : public engine::Component {
    TRIFORM_COMPONENT(Ticker)
    static int routineTicks;
    static int invokeTicks;
    void Start() override;
    void Tick() { ++invokeTicks; }

  private:
    engine::Routine Loop();
};

void RegisterTestTypes();
// Points the content folders at the fixtures, for the lifetime of the object.
struct FixtureContent {
    FixtureContent();
    ~FixtureContent();
};

}  // namespace engine::test

TRIFORM_ENUM_NAMES(engine::test::Corner, "TopLeft", "TopRight", "BottomLeft", "BottomRight");
