// The three control panels: which buttons show as the gun comes out and goes back, by level,
// and the one panel of each class.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "forms/car_controls.h"
#include "forms/deer_controls.h"
#include "forms/robot_controls.h"
#include "game/game_manager.h"

using namespace game;

using engine::GameObject;

namespace {

// Checks which buttons the three control panels show by building a panel in a bare engine, calling
// its gun methods and comparing the visible button names as one string. Robot, Deer and Car go
// through MakePanel, which files the buttons in buttons_; Shown reads that map back in key order.
// The tests mostly reach a panel through its class's static instance, so Fresh has to replace the
// engine before a panel of the same class is built for a new case. Delayed changes appear as the
// engine is stepped.
class ControlPanels : public ::testing::Test {
  protected:
    // A panel object with one child per button, all shown.
    template <class Panel>
    Panel* MakePanel(const std::vector<engine::Ref<GameObject> Panel::*>& fields,
                     const std::vector<std::string>& names) {
        GameObject* panel = GameObject::Create("Panel");
        Panel* component = panel->AddComponent<Panel>();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            GameObject* button = GameObject::Create(names[i]);
            button->transform().SetParent(&panel->transform());
            component->*fields[i] = button;
            // A second panel of the same class overwrites these entries, so a test that needs the
            // first panel's buttons must take them out beforehand.
            buttons_[names[i]] = button;
        }
        return component;
    }
    RobotControls* Robot() {
        // Names that start with "to" mark the change buttons: a test picks them by that prefix, so
        // another button must not begin with it.
        return MakePanel<RobotControls>(
            {&RobotControls::runButton, &RobotControls::fireButton, &RobotControls::gunBackButton,
             &RobotControls::gunBringButton, &RobotControls::jump, &RobotControls::convertToDeer,
             &RobotControls::convertToCar},
            {"run", "fire", "back", "bring", "jump", "toDeer", "toCar"});
    }
    DeerControls* Deer() {
        return MakePanel<DeerControls>(
            {&DeerControls::runButton, &DeerControls::fireButton, &DeerControls::gunBackButton,
             &DeerControls::gunBringButton, &DeerControls::jump, &DeerControls::convertToRobot,
             &DeerControls::gatlingGun},
            {"run", "fire", "back", "bring", "jump", "toRobot", "gatlingGun"});
    }
    CarControls* Car() {
        return MakePanel<CarControls>({&CarControls::fireButton, &CarControls::gunBackButton,
                                       &CarControls::gunBringButton, &CarControls::carToRobot},
                                      {"fire", "back", "bring", "toRobot"});
    }

    static RobotControls& Robot_() { return *RobotControls::instance; }
    static DeerControls& Deer_() { return *DeerControls::instance; }
    static CarControls& Car_() { return *CarControls::instance; }

    // The buttons that show, by name, in name order.
    std::string Shown() const {
        // The map sorts by character code, so expected strings must too: "back" before "bring"
        // before "fire", and "toCar" before "toDeer". activeSelf is a button's own flag, so hiding
        // the panel does not change the result.
        std::string out;
        for (const auto& [name, button] : buttons_)
            if (button->activeSelf()) out += (out.empty() ? "" : " ") + name;
        return out;
    }
    void Fresh() {
        buttons_.clear();
        // The explicit reset ends the old engine before the next is constructed; with the
        // assignment alone both would be alive for a moment.
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
    }

    engine::ScopedLogCapture logs_;
    std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
    std::map<std::string, GameObject*> buttons_;
};

}  // namespace

TEST_F(ControlPanels, BringingTheGunShowsRunAtOnceAndFireAndBackAfterTheAnimation) {
    struct Case {
        const char* panel;
        const char* whileComing;
        const char* gunOut;
    };
    const Case cases[] = {
        // The deer's own jump and gun buttons are left as the scene has them.
        {"robot", "jump run", "back fire jump run"},
        {"deer", "gatlingGun jump run", "back fire gatlingGun jump run"},
        {"car", "", "back fire"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.panel);
        Fresh();
        const std::string panel = k.panel;
        if (panel == "robot") Robot();
        if (panel == "deer") Deer();
        if (panel == "car") Car();
        // Gun away: the bring and change buttons, and the deer's own two as the scene has them.
        for (auto& [name, button] : buttons_)
            button->SetActive(name == "bring" || name.rfind("to", 0) == 0 ||
                              (panel == "deer" && (name == "jump" || name == "gatlingGun")));

        if (panel == "robot") RobotControls::instance->OnBringGun();
        if (panel == "deer") DeerControls::instance->OnBringGun();
        if (panel == "car") CarControls::instance->OnBringGun();
        EXPECT_EQ(Shown(), k.whileComing);
        // 1.45 s and then 0.1 s more put the checks at 1.45 s and 1.55 s, on either side of a wait
        // of about 1.5 s.
        engine_->StepSeconds(1.45);
        EXPECT_EQ(Shown(), k.whileComing);
        engine_->StepSeconds(0.1);
        EXPECT_EQ(Shown(), k.gunOut);
    }
}

TEST_F(ControlPanels, APanelHiddenWhileTheGunComesOutShowsFireAndBackOnceShownAgain) {
    // The pause hides the panels; the wait for the animation stops with them.
    for (const std::string panel : {"robot", "deer", "car"}) {
        SCOPED_TRACE(panel);
        Fresh();
        engine::Component* controls = panel == "robot"  ? static_cast<engine::Component*>(Robot())
                                      : panel == "deer" ? static_cast<engine::Component*>(Deer())
                                                        : Car();
        auto gun = [&](bool out) {
            if (panel == "robot") out ? Robot_().OnBringGun() : Robot_().OnBackGun();
            if (panel == "deer") out ? Deer_().OnBringGun() : Deer_().OnBackGun();
            if (panel == "car") out ? Car_().OnBringGun() : Car_().OnBackGun();
        };
        auto hideAndShow = [&](double hidden) {
            controls->gameObject().SetActive(false);
            engine_->StepSeconds(hidden);
            controls->gameObject().SetActive(true);
        };
        for (auto& [button, object] : buttons_) object->SetActive(button == "bring");
        gun(true);
        engine_->StepSeconds(0.5);
        hideAndShow(3.0);
        // The wait starts over when the panel is shown. Had the first 0.5 s counted, fire would
        // show 1.0 s after the return; had the 3.0 s hidden counted, it would show by now.
        engine_->StepSeconds(1.45);
        EXPECT_EQ(Shown().find("fire"), std::string::npos);
        engine_->StepSeconds(0.1);
        // With the bring button hidden by the call, "back" and "fire" are neighbours in name
        // order, which this search relies on.
        EXPECT_NE(Shown().find("back fire"), std::string::npos);

        // Put back, the gun stays away however often the panel is hidden.
        gun(false);
        hideAndShow(0.1);
        // 2.0 s is longer than the wait, so a wait restarted by showing the panel would have
        // brought fire back by now.
        engine_->StepSeconds(2.0);
        EXPECT_EQ(Shown().find("fire"), std::string::npos);
    }
}

TEST_F(ControlPanels, PuttingTheGunBackShowsTheChangeButtonsTheLevelAllows) {
    struct Case {
        int level;
        const char* robot;
        const char* deer;
        const char* car;
    };
    // The robot's change buttons do not build up level by level: 5 gives the deer alone, 6 the car
    // alone, 7 both. Level 4 sits just below the first change, and 9 shows that the result of 7
    // still holds higher up.
    const Case cases[] = {
        {1, "bring", "bring gatlingGun jump", "bring toRobot"},
        {4, "bring", "bring gatlingGun jump", "bring toRobot"},
        {5, "bring toDeer", "bring gatlingGun jump", "bring toRobot"},
        {6, "bring toCar", "bring gatlingGun jump", "bring toRobot"},
        {7, "bring toCar toDeer", "bring gatlingGun jump toRobot", "bring toRobot"},
        {9, "bring toCar toDeer", "bring gatlingGun jump toRobot", "bring toRobot"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        for (const char* panel : {"robot", "deer", "car"}) {
            SCOPED_TRACE(panel);
            Fresh();
            GameManager::Instance().CurrentLevel = k.level;
            const std::string p = panel;
            // Gun out, everything showing, then put back.
            if (p == "robot") Robot()->OnBackGun();
            if (p == "deer") Deer()->OnBackGun();
            if (p == "car") Car()->OnBackGun();
            EXPECT_EQ(Shown(), p == "robot" ? k.robot : p == "deer" ? k.deer : k.car);
        }
    }
}

TEST_F(ControlPanels, ASecondPanelOfAClassRemovesItselfAndTheFirstKeepsTheCalls) {
    RobotControls* first = Robot();
    GameObject* firstBring = buttons_["bring"];
    RobotControls* second = Robot();
    // Taken before the step because the Ref turns false once its object is gone, while the raw
    // pointer second gives no such sign and must not be used after it.
    const engine::Ref<GameObject> secondPanel = &second->gameObject();
    engine_->Step();
    EXPECT_EQ(RobotControls::instance.Get(), first);
    EXPECT_FALSE(secondPanel) << "the second panel is still there";
    EXPECT_EQ(logs_->CountContaining(engine::LogLevel::Warning, "A second RobotControls"), 1);

    firstBring->SetActive(true);
    RobotControls::instance->OnBringGun();
    EXPECT_FALSE(firstBring->activeSelf());

    // Once the first is gone, the next panel to wake takes over.
    GameObject::Destroy(&first->gameObject());
    // Destruction is checked after a step, and the static instance must then read as empty, or the
    // next panel would take itself for a second one and go away.
    engine_->Step();
    EXPECT_FALSE(RobotControls::instance);
    RobotControls* third = Robot();
    EXPECT_EQ(RobotControls::instance.Get(), third);

    // Each class keeps its own.
    DeerControls* deer = Deer();
    CarControls* car = Car();
    EXPECT_EQ(DeerControls::instance.Get(), deer);
    EXPECT_EQ(CarControls::instance.Get(), car);
}
