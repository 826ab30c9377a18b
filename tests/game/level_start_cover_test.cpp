#include "game/level_start_cover.h"

#include "tests/game/gameplay_fixture.h"

using namespace game::test;

namespace {

struct Cover {
    GameObject* object;
    engine::Image* image;
    engine::Text* text;
};

Cover MakeCover() {
    GameObject* o = Make("Level Cover");
    auto* image = o->AddComponent<engine::Image>();
    image->color = {0.1f, 0.1f, 0.1f, 1};
    auto* text = Make("Text", o)->AddComponent<engine::Text>();
    text->color = {1, 1, 1, 1};
    o->AddComponent<LevelStartCover>()->fade = 0.5f;
    return {o, image, text};
}

// The cover stays, opaque, for as long as the level's content is off, then fades out with its
// text and goes.
TEST_F(GameplayTest, TheCoverStaysUntilTheLevelsContentIsOnThenFades) {
    Build({{.objectives = 1}, {.objectives = 1}});
    manager().CurrentLevel = 2;
    const Cover cover = MakeCover();
    engine::Ref<GameObject> content = levels_[1].content;

    engine().StepSeconds(1.9);
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_TRUE(cover.object->activeSelf());
    EXPECT_EQ(cover.image->color.a, 1);
    EXPECT_EQ(cover.text->color.a, 1);

    engine().StepSeconds(0.35);  // the content came on at 2 s
    EXPECT_TRUE(content->activeInHierarchy());
    ASSERT_TRUE(cover.object->activeSelf());
    EXPECT_GT(cover.image->color.a, 0.2f);
    EXPECT_LT(cover.image->color.a, 0.9f);
    EXPECT_FLOAT_EQ(cover.text->color.a, cover.image->color.a);
    EXPECT_FLOAT_EQ(cover.image->color.r, 0.1f) << "only its see-through changes";

    engine().StepSeconds(0.5);
    EXPECT_FALSE(cover.object->activeSelf());
    EXPECT_EQ(logs_->CountContaining(engine::LogLevel::Warning, "LevelStartCover"), 0);
}

// With nothing to wait for it would cover the game for good: it says so and goes at once.
TEST_F(GameplayTest, ACoverWithNothingToWaitForGoesAtOnce) {
    {
        const Cover cover = MakeCover();
        engine().Step();
        EXPECT_FALSE(cover.object->activeSelf());
        EXPECT_EQ(logs_->CountContaining(engine::LogLevel::Warning,
                                         "Level Cover: LevelStartCover finds no GameController"),
                  1);
    }
    Restart();
    Build({{.objectives = 1}});
    controller_->Levels[0].LevelObject = nullptr;
    const Cover cover = MakeCover();
    engine().Step();
    engine().Step();
    EXPECT_FALSE(cover.object->activeSelf());
    EXPECT_EQ(logs_->CountContaining(engine::LogLevel::Warning,
                                     "LevelStartCover has no level object to wait for"),
              1);
}

}  // namespace
