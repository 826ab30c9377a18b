// The car's two lights blink together.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "forms/car_lights.h"

using engine::GameObject;

// Steps two lights that begin in opposite states through five changes and reads them halfway
// between changes. Both take the same new state at each change; were each one flipped instead,
// they would stay opposite for good. The samples need ascending times, since the clock only runs
// forward.
TEST(CarLights, BothLightsBlinkTogetherInStepsOfAFifthOfASecond) {
    engine::Engine engine;
    GameObject* car = GameObject::Create("Car");
    GameObject* left = GameObject::Create("Left");
    GameObject* right = GameObject::Create("Right");
    right->SetActive(false);  // the scene's state holds until the first step
    auto* lights = car->AddComponent<game::CarLights>();
    lights->light1 = left;
    lights->light2 = right;

    engine.Step();  // starts
    const double start = engine.time();
    struct Sample {
        double at;
        bool left, right;
    };
    const Sample samples[] = {{0.1, true, false}, {0.3, true, true},   {0.5, false, false},
                              {0.7, true, true},  {0.9, false, false}, {1.1, true, true}};
    for (const Sample& s : samples) {
        // Only the gap to the sample is stepped, about 0.2 from 0.1 to 0.3, so rounding does not
        // add up.
        engine.StepSeconds(s.at - (engine.time() - start));
        SCOPED_TRACE(s.at);
        EXPECT_EQ(left->activeSelf(), s.left);
        EXPECT_EQ(right->activeSelf(), s.right);
    }

    // Never one without the other, frame by frame.
    for (int i = 0; i < 60; ++i) {
        engine.Step();
        ASSERT_EQ(left->activeSelf(), right->activeSelf()) << "frame " << i;
    }
}
