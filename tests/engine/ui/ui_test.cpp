/*
 * Follows a click from Input::QueueClick, which takes an object path, through Engine::Step to the
 * button's onClick bindings. These name a component class and method, and Receiver records the
 * calls that arrive. Clicks that cannot press and bindings that cannot run are judged by the
 * captured log. Other tests load bindings from JSON, in which targets are resolved in a separate
 * step after loading, check the clamping of image and slider values, and compute screen rectangles
 * from anchors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/scene/field_traits.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

// A target for bindings: remembers what it was called with.
class Receiver : public Component {
    TRIFORM_COMPONENT(Receiver)
    std::vector<std::string> calls;
    void Resume() { calls.push_back("Resume"); }
    void Level(int i) { calls.push_back("Level " + std::to_string(i)); }
    // std::to_string prints six decimals, so 2 is recorded as "Volume 2.000000", the form the
    // expected lists use.
    void Volume(float f) { calls.push_back("Volume " + std::to_string(f)); }
    void Scene(const std::string& s) { calls.push_back("Scene " + s); }
    std::function<void()> hook;  // run by Hook, once
    void Hook() {
        calls.push_back("Hook");
        // The hook is moved out before it runs. A call that leads back here finds none, and the
        // callable stays alive in h until it returns.
        if (auto h = std::exchange(hook, nullptr)) h();
    }
};

// Bindings find methods by these strings, and their arguments are checked against the parameter
// types. A new Receiver method needs an entry here before a binding can reach it.
TRIFORM_DEFINE_TYPE(Receiver, t) {
    t.Method("Resume", &Receiver::Resume)
        .Method("Level", &Receiver::Level)
        .Method("Volume", &Receiver::Volume)
        .Method("Scene", &Receiver::Scene)
        .Method("Hook", &Receiver::Hook);
}

// Sets the kind together with the value: a default MethodArg stands for no argument, so i alone
// would not do.
MethodArg Int(int i) {
    MethodArg a;
    a.kind = MethodArg::Kind::Int;
    a.i = i;
    return a;
}

class UiTest : public ::testing::Test {
  protected:
    // Builds Canvas/PauseMenu/ResumeButton, the path in kPath. The controller stands outside the
    // canvas, so a test can switch the menu off without switching off the receiver.
    void SetUp() override {
        RegisterUiTypes();
        TypeRegistry::Add<Receiver>();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        menu = Child(canvas, "PauseMenu");
        resume = Child(menu, "ResumeButton");
        button = resume->AddComponent<Button>();
        controller = GameObject::Create("Controller");
        receiver = controller->AddComponent<Receiver>();
    }
    static GameObject* Child(GameObject* parent, const char* name) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetParent(&parent->transform());
        o->AddComponent<RectTransform>();
        return o;
    }
    // Appends, so bindings run in the order of the Bind calls. Leave arg out for a method without
    // parameters.
    void Bind(std::string method, MethodArg arg = {}) {
        button->onClick.push_back(
            {Ref<GameObject>(controller), "Receiver", std::move(method), std::move(arg)});
    }
    // A click as an input script gives it: delivered in the next frame's input step.
    void ClickPath(const std::string& path) {
        Input::QueueClick(path);
        engine.Step();
    }

    // Declared before engine, so it is built first and destroyed last, and also covers messages
    // logged while the engine starts and shuts down.
    ScopedLogCapture logs;
    Engine engine;
    GameObject* canvas = nullptr;
    GameObject* menu = nullptr;
    GameObject* resume = nullptr;
    Button* button = nullptr;
    GameObject* controller = nullptr;
    Receiver* receiver = nullptr;
};

// Must match the names given in SetUp.
const char* kPath = "Canvas/PauseMenu/ResumeButton";

TEST_F(UiTest, ClickOnAVisibleInteractableButtonRunsItsBindingsInOrder) {
    Bind("Resume");
    Bind("Level", Int(3));
    Bind("Volume", Int(2));  // a whole number serves a float parameter
    MethodArg text;
    text.kind = MethodArg::Kind::String;
    text.s = "MainMenu";
    Bind("Scene", text);
    int listened = 0;
    // Listeners are kept apart from onClick; one click must run this one exactly once, beside the
    // four bindings.
    button->AddListener([&] { ++listened; });

    ClickPath(kPath);

    EXPECT_EQ(receiver->calls,
              (std::vector<std::string>{"Resume", "Level 3", "Volume 2.000000", "Scene MainMenu"}));
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(logs->CountContaining(LogLevel::Warning, "click ignored"), 0);
}

// A click runs the bindings the button had when it was pressed, even when one of them rebinds
// the button and presses another one; the argument a float method was given stays a whole
// number in the button.
TEST_F(UiTest, AClickRunsTheBindingsItStartedWithThroughRebindsAndClicksWithin) {
    Bind("Hook");
    Bind("Volume", Int(2));
    Button* other = Child(menu, "OtherButton")->AddComponent<Button>();
    other->onClick.push_back({Ref<GameObject>(controller), "Receiver", "Level", Int(7)});
    other->onClick.push_back({Ref<GameObject>(controller), "Receiver", "Volume", Int(4)});
    // Hook empties the button's list, binds Resume and presses the other button, which records
    // Level 7 and Volume 4 at once. Then the first click goes on to its own second binding, Volume
    // 2, although the button no longer holds it. Resume has to wait for the next click.
    receiver->hook = [&] {
        button->onClick.clear();
        Bind("Resume");
        other->Click();
    };

    ClickPath(kPath);
    EXPECT_EQ(receiver->calls,
              (std::vector<std::string>{"Hook", "Level 7", "Volume 4.000000", "Volume 2.000000"}));
    EXPECT_EQ(other->onClick[1].argument.kind, MethodArg::Kind::Int);
    ASSERT_EQ(button->onClick.size(), 1u);

    // The second click shows the new list in force: Resume alone, and no hook left to run.
    receiver->calls.clear();
    ClickPath(kPath);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Resume"}));
}

TEST_F(UiTest, ClicksThatCannotPressLogWhyAndCallNothing) {
    Bind("Resume");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string path;
        std::string warning;
    };
    // Two pairs share a warning: a missing object reads as hidden, like one switched off, and a
    // disabled Button component reads as not interactable, like one with the flag cleared.
    const std::vector<Case> cases = {
        {"no such object", [] {}, "Canvas/PauseMenu/Nope",
         "click ignored: Canvas/PauseMenu/Nope is hidden"},
        {"parent panel switched off", [&] { menu->SetActive(false); }, kPath,
         std::string("click ignored: ") + kPath + " is hidden"},
        {"button object switched off", [&] { resume->SetActive(false); }, kPath,
         std::string("click ignored: ") + kPath + " is hidden"},
        {"not interactable", [&] { button->interactable = false; }, kPath,
         std::string("click ignored: ") + kPath + " is not interactable"},
        {"button disabled", [&] { button->SetEnabled(false); }, kPath,
         std::string("click ignored: ") + kPath + " is not interactable"},
        {"not a button", [] {}, "Canvas/PauseMenu",
         "click ignored: Canvas/PauseMenu has no button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what earlier cases switched off, so that each click meets one obstacle only. The
        // log is cleared as well, because the check below compares the whole list of warnings.
        menu->SetActive(true);
        resume->SetActive(true);
        button->interactable = true;
        button->SetEnabled(true);
        logs->Clear();
        c.arrange();
        ClickPath(c.path);
        EXPECT_TRUE(receiver->calls.empty());
        EXPECT_EQ(logs->Messages(LogLevel::Warning), std::vector<std::string>{c.warning});
    }
}

TEST_F(UiTest, OfTwoObjectsAtOnePathTheClickGoesToTheOneSwitchedOn) {
    canvas->SetActive(false);  // made first, so a plain search would stop at it
    GameObject* other = GameObject::Create("Canvas");
    // Both buttons now answer to kPath, but only this one has a binding, so the recorded call
    // proves which of them was pressed.
    Button* twin = Child(Child(other, "PauseMenu"), "ResumeButton")->AddComponent<Button>();
    twin->onClick.push_back({Ref<GameObject>(controller), "Receiver", "Resume", {}});
    ClickPath(kPath);
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"Resume"});
    EXPECT_EQ(logs->CountContaining(LogLevel::Warning, "click ignored"), 0);
}

TEST_F(UiTest, BrokenBindingsAreSkippedWithAWarningAndTheRestStillRun) {
    button->onClick.push_back({Ref<GameObject>(), "Receiver", "Resume", {}});  // target gone
    button->onClick.push_back({Ref<GameObject>(controller), "Missing", "Resume", {}});
    Bind("Resume", Int(1));  // wrong argument kind
    Bind("Level", Int(5));
    // Pressed directly, without a frame. The empty target, the unknown class and the int given to
    // a method without parameters cost one warning each, and Level 5 must still run after them.
    button->Click();
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"Level 5"});
    EXPECT_EQ(logs->Messages(LogLevel::Warning).size(), 3u);
}

TEST_F(UiTest, GameObjectSetActiveBindingShowsAndHidesATarget) {
    MethodArg off;
    off.kind = MethodArg::Kind::Bool;
    off.b = false;
    // "GameObject" is no component here: the binding addresses the target object itself. The
    // target is also the button's own parent, so the click hides the panel it came from.
    button->onClick.push_back({Ref<GameObject>(menu), "GameObject", "SetActive", off});
    ClickPath(kPath);
    EXPECT_FALSE(menu->activeSelf());
}

TEST_F(UiTest, FillAmountAndSliderValueStayWithinZeroAndOne) {
    auto* image = resume->AddComponent<Image>();
    auto* slider = resume->AddComponent<Slider>();
    // Comparisons with NaN are false, so it can pass through a clamp built from plain comparisons;
    // it has to end up as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [in, out] : std::vector<std::pair<float, float>>{{-0.5f, 0.0f},
                                                               {0.0f, 0.0f},
                                                               {0.37f, 0.37f},
                                                               {1.0f, 1.0f},
                                                               {1.7f, 1.0f},
                                                               {nan, 0.0f}}) {
        SCOPED_TRACE(in);
        image->SetFillAmount(in);
        slider->SetValue(in);
        EXPECT_FLOAT_EQ(image->fillAmount(), out);
        EXPECT_FLOAT_EQ(slider->value(), out);
    }
    // A scene value out of range reads clamped too.
    LoadContext ctx("test.json");
    std::string error;
    // Goes through the field's loader instead of SetFillAmount. The value 2.5 is accepted, so load
    // returns true, and it is stored as 1.
    ASSERT_TRUE(Image::StaticType()
                    .FindField("fillAmount")
                    ->load(static_cast<Component*>(image),
                           engine::JsonDocument::FromNlohmann(nlohmann::json(2.5)).root(), ctx,
                           error));
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
}

TEST_F(UiTest, SceneBindingsLoadThroughTheButtonTable) {
    LoadContext ctx("menu.json");
    std::string error;
    const auto data = nlohmann::json::parse(R"([
        {"target": "Controller", "component": "Receiver", "method": "Level", "argument": 4},
        {"target": "Controller", "component": "Receiver", "method": "Resume"}])");
    button->onClick.clear();
    ASSERT_TRUE(Button::StaticType().FindField("onClick")->load(
        static_cast<Component*>(button), engine::JsonDocument::FromNlohmann(data).root(), ctx,
        error))
        << error;
    // Stands in for a scene's lookup. The data names its targets by path, so the token lookup has
    // nothing to find.
    struct Roots : LoadContext::Resolver {
        Object* FindPath(std::string_view path) override { return GameObject::Find(path); }
        Object* FindToken(std::uint32_t) override { return nullptr; }
    } roots;
    // Loading only notes the path "Controller"; this step turns it into the object. It has to come
    // before the click, which needs the target.
    ctx.ResolveAll(roots);
    ASSERT_EQ(ctx.errorCount(), 0);
    button->Click();
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Level 4", "Resume"}));
}

// A binding that could never run is reported with the file when the scene loads.
TEST_F(UiTest, BindingsThatCannotRunAreErrorsAtLoad) {
    // No row names a target: the checks rest on class, method and kind of argument alone. The
    // first two rows show that this absence is no error in itself.
    const struct {
        const char* binding;
        const char* error;  // empty: loads cleanly
    } cases[] = {
        {R"({"component": "Receiver", "method": "Level", "argument": 4})", ""},
        {R"({"component": "GameObject", "method": "SetActive", "argument": false})", ""},
        {R"({"component": "Reciever", "method": "Level", "argument": 4})",
         "menu.json: field 'onClick[0]': no component class 'Reciever'"},
        {R"({"component": "Receiver", "method": "Levl", "argument": 4})",
         "menu.json: field 'onClick[0]': no method Receiver.Levl to call"},
        {R"({"component": "Receiver", "method": "Level", "argument": "four"})",
         "menu.json: field 'onClick[0]': method Receiver.Level takes int, not string"},
        {R"({"component": "Receiver", "method": "Resume", "argument": 1})",
         "method Receiver.Resume takes none, not int"},
        {R"({"component": "GameObject", "method": "SetActive"})",
         "GameObject offers only SetActive with true or false"},
    };
    for (const auto& c : cases) {
        // Hides the fixture's capture of the same name, so the count below covers this case alone.
        engine::ScopedLogCapture logs;
        LoadContext ctx("menu.json");
        // Supplies the field name in messages such as "field 'onClick[0]'"; the index is the
        // binding's place in the array.
        LoadContext::FieldScope scope(ctx, "onClick");
        std::string error;
        const auto data = nlohmann::json::parse(std::string("[") + c.binding + "]");
        // True even for a faulty binding: the fault is counted in ctx and logged, and does not
        // make the load itself fail.
        EXPECT_TRUE(Button::StaticType().FindField("onClick")->load(
            static_cast<Component*>(button), engine::JsonDocument::FromNlohmann(data).root(), ctx,
            error));
        if (*c.error) {
            EXPECT_EQ(ctx.errorCount(), 1) << c.binding;
            EXPECT_EQ(logs->CountContaining(engine::LogLevel::Error, c.error), 1)
                << c.binding << "\n"
                << (logs->Messages(engine::LogLevel::Error).empty()
                        ? std::string("no error")
                        : logs->Messages(engine::LogLevel::Error).front());
        } else {
            EXPECT_EQ(ctx.errorCount(), 0) << c.binding;
        }
    }
}

TEST(UiLayout, AnchorsSizeAndPositionPlaceAnElementInsideItsParents) {
    Engine engine;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* bar = GameObject::Create("TopBar");
    bar->transform().SetParent(&canvas->transform());
    auto* barRect = bar->AddComponent<RectTransform>();
    // Stretched along the top edge, 100 px high, 10 px in from each side.
    barRect->anchorMin = {0, 1};
    barRect->anchorMax = {1, 1};
    barRect->pivot = {0.5f, 1};
    // The size is added to the span between the anchors: 800 - 20 = 780 wide, and 0 + 100 = 100
    // high because both anchors lie on the top edge.
    barRect->sizeDelta = {-20, 100};
    barRect->anchoredPosition = {0, 0};
    GameObject* icon = GameObject::Create("Icon");
    icon->transform().SetParent(&bar->transform());
    auto* iconRect = icon->AddComponent<RectTransform>();
    iconRect->sizeDelta = {40, 40};  // centred in the bar, nudged right
    iconRect->anchoredPosition = {30, 0};

    const Vector2 screen{800, 600};
    // The pivot, top centre, sits at (400, 600), so x runs from 400 - 390 = 10 to 790 and y from
    // 500 to 600. The y axis points up.
    EXPECT_EQ(ScreenRect(*bar, screen), (UiRect{{10, 500}, {790, 600}}));
    // The bar's centre is (400, 550). Moved 30 to the right it is (430, 550), and 20 to each side
    // gives 410 to 450 and 530 to 570. Measured from the screen instead of the bar, y would come
    // out around 300.
    EXPECT_EQ(ScreenRect(*icon, screen), (UiRect{{410, 530}, {450, 570}}));
}

}  // namespace
