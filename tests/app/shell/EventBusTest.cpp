// The event bus and scene changes: order of listeners, matching by object and method, parameters.
#include "app/scene/EventManager.h"
#include "app/scene/SceneController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A listener that writes its id and the called method to a shared log, for example "a.login", so
// one vector shows who was called, by which method and in what order. The log is only pointed to
// and has to outlive each dispatch.
struct Screen {
    std::vector<std::string>* log;
    std::string id;
    void OnLogin() { log->push_back(id + ".login"); }
    void OnLogout() { log->push_back(id + ".logout"); }
};

// Clears the world after each test. The listeners are bound to objects local to the test body,
// which are gone by then, so no registration may carry over to the next test.
class EventBus : public ::testing::Test {
protected:
    void TearDown() override { World::Clear(); }
};

} // namespace

// The listener of b is added before that of a, so the expected order can come only from the order
// of adding, not from the declarations or the ids.
TEST_F(EventBus, DispatchCallsListenersInTheOrderAdded)
{
    std::vector<std::string> log;
    Screen a { &log, "a" }, b { &log, "b" };
    EventManager::AddEventListener("login", EventManager::Listener::Bind(&b, &Screen::OnLogin));
    EventManager::AddEventListener("login", EventManager::Listener::Bind(&a, &Screen::OnLogin));
    // Registered for another event, so it has to stay silent when "login" goes out.
    EventManager::AddEventListener("logout", EventManager::Listener::Bind(&a, &Screen::OnLogout));
    EventManager::DispatchEvent("login");
    EXPECT_EQ(log, (std::vector<std::string> { "b.login", "a.login" }));
    // An event without listeners is allowed and calls nobody: the log keeps its two entries.
    EventManager::DispatchEvent("nobody-listens");
    EXPECT_EQ(log.size(), 2u);
}

// Bind makes a new Listener each time, so removal has to match by object and method. Of the three
// registrations a, a, b one a is taken away, which leaves a and b in that order.
TEST_F(EventBus, ANewListenerForTheSamePairRemovesTheRegisteredOne)
{
    std::vector<std::string> log;
    Screen a { &log, "a" }, b { &log, "b" };
    EventManager::AddEventListener("login", EventManager::Listener::Bind(&a, &Screen::OnLogin));
    EventManager::AddEventListener("login", EventManager::Listener::Bind(&a, &Screen::OnLogin));
    EventManager::AddEventListener("login", EventManager::Listener::Bind(&b, &Screen::OnLogin));
    EventManager::RemoveEventListener("login", EventManager::Listener::Bind(&a, &Screen::OnLogin));
    EventManager::RemoveEventListener("login", EventManager::Listener::Bind(&a, &Screen::OnLogout)); // other method
    // Removing from an event nobody ever registered for has to pass quietly and leave "login"
    // alone.
    EventManager::RemoveEventListener("never-added", EventManager::Listener::Bind(&a, &Screen::OnLogin));
    EventManager::DispatchEvent("login");
    // The same listener added twice is called twice; one removal takes one away.
    EXPECT_EQ(log, (std::vector<std::string> { "a.login", "b.login" }));
}

// The order of calls matters here: the removal comes before anything that would create the
// manager, so the search by name can show that removing did not make one.
TEST_F(EventBus, TheManagerIsPersistentAndRemovingWithoutOneCreatesNone)
{
    std::vector<std::string> log;
    Screen a { &log, "a" };
    EventManager::RemoveEventListener("login", EventManager::Listener::Bind(&a, &Screen::OnLogin));
    EXPECT_EQ(GameObject::Find("EventManager"), nullptr);
    EventManager* manager = EventManager::instance();
    EXPECT_TRUE(manager->gameObject().isPersistent());
    // A second call returns the same object, so listeners added from different places end up in
    // one list.
    EXPECT_EQ(EventManager::instance(), manager);
}

// Follows the parameters over two scene changes, the first with an object and the second with
// none.
TEST_F(EventBus, SceneChangesCarryTheirParametersUntilTheNextChange)
{
    World::RegisterScene("Menu", [] { GameObject::Create("menu-root"); });
    World::RegisterScene("GamePlay", [] { GameObject::Create("game-root"); });
    JSONNode tab = JSONNode::NewObject();
    tab["tab"] = "adventure";
    SceneController::GotoScene("Menu", tab);
    // The change is checked after a frame has been stepped, not straight after GotoScene.
    testing_support::StepFrame();
    EXPECT_EQ(World::ActiveSceneName(), "Menu");
    EXPECT_EQ(SceneController::parameters()["tab"].Value(), "adventure");
    SceneController::GotoScene("GamePlay");
    testing_support::StepFrame();
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
    // A change without parameters leaves an empty object, not null and not the old one, so a scene
    // can look up a key without asking first whether it was given any.
    EXPECT_TRUE(SceneController::parameters().IsObject());
    EXPECT_EQ(SceneController::parameters().Count(), 0);
}
