// Lifecycle order of behaviours: creation during a frame, later activation, destruction inside Update.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using testing_support::StepFrame;

namespace {

// Shared by every Recorder and written in call order as id.Callback, so comparing the whole vector
// checks which callbacks ran and also how those of different objects interleave.
std::vector<std::string> journal;

struct Recorder : Behaviour {
    std::string id;
    std::function<void(Recorder&)> onUpdate;
    explicit Recorder(std::string name) : id(std::move(name)) {}
    void Awake() override { journal.push_back(id + ".Awake"); }
    void OnEnable() override { journal.push_back(id + ".OnEnable"); }
    void Start() override { journal.push_back(id + ".Start"); }
    void Update() override
    {
        // Written before the hook runs, so whatever the hook sets off, such as another object's
        // Awake, lands in the journal after this entry.
        journal.push_back(id + ".Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { journal.push_back(id + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(id + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(id + ".OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    // Callbacks set off by this clearing may still write to the journal, which outlives the test;
    // SetUp empties it before the next one.
    void TearDown() override { World::Clear(); }
};

} // namespace

TEST_F(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate)
{
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>("a");
    // Both callbacks run inside AddComponent, before any frame is stepped; Start is left to the
    // next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    StepFrame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, ObjectCreatedInsideUpdateStartsNextFrame)
{
    auto* spawner = GameObject::Create("spawner")->AddComponent<Recorder>("s");
    spawner->onUpdate = [](Recorder& self) {
        // The hook runs in every frame, so without this check the second StepFrame would make
        // another child and add its Awake and OnEnable to the journal.
        if (GameObject::Find("child"))
            return;
        GameObject::Create("child")->AddComponent<Recorder>("c");
    };
    StepFrame();
    // The child wakes in the middle of s.Update, so its entries stand before s.LateUpdate. It gets
    // no LateUpdate of its own in this frame, although that pass comes later: it has not been
    // started yet.
    EXPECT_EQ(journal, (std::vector<std::string>{"s.Awake", "s.OnEnable", "s.Start", "s.Update", "c.Awake",
                                                 "c.OnEnable", "s.LateUpdate"}));
    journal.clear();
    StepFrame();
    // c.Start comes even before s.Update, though s is the older object: pending starts are all run
    // before the first Update of the frame.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"c.Start", "s.Update", "c.Update", "s.LateUpdate", "c.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectAwakesOnFirstActivation)
{
    auto* parent = GameObject::Create("parent");
    // Switched off before the child exists, so the child is inactive through its parent alone, and
    // adding the Recorder calls neither Awake nor OnEnable.
    parent->SetActive(false);
    auto* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Recorder>("c");
    StepFrame();
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    StepFrame();
    // Entries 0 and 1 are the Awake and OnEnable from the activation, so index 2 is the first
    // thing the frame itself added.
    EXPECT_EQ(journal.at(2), "c.Start");
    journal.clear();
    parent->SetActive(false);
    // OnDisable comes from within SetActive, without waiting for a frame. The frame stepped
    // afterwards adds nothing, since an inactive object gets no Update or LateUpdate.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable"}));
    StepFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(Lifecycle, DestroyInsideUpdateIsDeferredToTheEndOfTheFrame)
{
    auto* a = GameObject::Create("a")->AddComponent<Recorder>("a");
    auto* b = GameObject::Create("b")->AddComponent<Recorder>("b");
    Ref<Recorder> refB(b);
    // Gets both Start calls out of the way, so that the journal of the next frame holds only
    // updates and the teardown.
    StepFrame();
    // The lambda uses the raw pointer b, which is good only until the end of the next frame. Step
    // just one frame with this hook in place; refB is what may be read afterwards.
    a->onUpdate = [&](Recorder&) { GameObject::Destroy(&b->gameObject()); };
    journal.clear();
    StepFrame();
    // b was asked to go during a's Update; it finishes the frame and goes before the next one.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                                                 "b.OnDisable", "b.OnDestroy"}));
    EXPECT_FALSE(refB);
    EXPECT_EQ(GameObject::Find("b"), nullptr);
}

TEST_F(Lifecycle, ChildrenAreDestroyedWithTheirParentAndRefsReadNull)
{
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c", &parent->transform());
    Ref<GameObject> refChild(child);
    GameObject::Destroy(parent);
    // Destroy only marks the parent. The child still exists, and its Ref reads true, until
    // FlushDestroyed does the removal.
    EXPECT_TRUE(refChild);
    World::FlushDestroyed();
    EXPECT_FALSE(refChild);
    EXPECT_EQ(World::ObjectCount(), 0);
}

TEST_F(Lifecycle, PersistentObjectsSurviveSceneLoads)
{
    World::RegisterScene("One", [] { GameObject::Create("scene-one"); });
    World::RegisterScene("Two", [] { GameObject::Create("scene-two"); });
    World::LoadSceneNow("One");
    auto* keeper = GameObject::Create("keeper");
    // The keeper is made while scene One is loaded and would go with it otherwise. Its child is
    // not marked itself and survives through its parent.
    GameObject::DontDestroyOnLoad(keeper);
    GameObject::Create("child-of-keeper", &keeper->transform());
    World::LoadScene("Two");
    EXPECT_NE(GameObject::Find("scene-one"), nullptr); // the load waits for the end of the frame
    StepFrame();
    EXPECT_EQ(GameObject::Find("scene-one"), nullptr);
    EXPECT_NE(GameObject::Find("scene-two"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("child-of-keeper"), nullptr);
    EXPECT_EQ(World::ActiveSceneName(), "Two");
}

TEST_F(Lifecycle, FindByTagChildIndexAndPath)
{
    auto* root = GameObject::Create("Canvas");
    auto* bar = GameObject::Create("LoadingBar", &root->transform());
    auto* text = GameObject::Create("TextPercent", &bar->transform());
    auto* other = GameObject::Create("Other", &root->transform());
    other->tag = "Player";
    // The path starts below the object it is asked of, so "Canvas" is not part of it.
    EXPECT_EQ(root->transform().Find("LoadingBar/TextPercent"), &text->transform());
    EXPECT_EQ(root->transform().Find("LoadingBar/Missing"), nullptr);
    // Children are indexed in the order they were made: LoadingBar is 0 and Other is 1, so 2 is
    // past the end and gives null instead of failing.
    EXPECT_EQ(root->transform().GetChild(1), &other->transform());
    EXPECT_EQ(root->transform().GetChild(2), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), other);
    other->SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
}

// A teardown that adds to what is going: an OnDestroy that hangs a new object under its own dying
// object, or moves a dying child onto an object that stays. Nothing may outlive its parent, and no
// object that stays may keep a child that went.
TEST_F(Lifecycle, ObjectsAddedOrMovedDuringATeardownGoOrStayWhole)
{
    struct Hook : Behaviour {
        std::function<void(Hook&)> onDestroy;
        // Calls the function without checking that it is set; an empty std::function would throw,
        // so each Hook needs its onDestroy before the flush.
        void OnDestroy() override { onDestroy(*this); }
    };
    struct Case {
        const char* how;
        std::function<void(Hook&, GameObject& stays)> teardown;
    };
    const std::vector<Case> cases{
        {"a child made under the dying object",
         [](Hook& h, GameObject&) { GameObject::Create("late", &h.gameObject().transform()); }},
        {"a dying child moved onto an object that stays",
         [](Hook& h, GameObject& stays) {
             // Relies on the parent's OnDestroy running while "child" is still attached to it at
             // index 0.
             h.gameObject().transform().GetChild(0)->SetParent(&stays.transform(), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameObject* stays = GameObject::Create("stays");
        GameObject* going = GameObject::Create("going");
        GameObject::Create("child", &going->transform());
        auto* hook = going->AddComponent<Hook>();
        // Holds c and stays by reference, which works because the flush below fires the hook
        // within the same turn of the loop.
        hook->onDestroy = [&](Hook& h) { c.teardown(h, *stays); };
        GameObject::Destroy(going);
        World::FlushDestroyed();
        for (GameObject* g : World::Objects()) {
            Transform* parent = g->transform().parent();
            // A root has no parent and passes; any other object must have a parent that is still
            // listed in World::Objects.
            EXPECT_TRUE(!parent || std::find(World::Objects().begin(), World::Objects().end(),
                                             &parent->gameObject()) != World::Objects().end())
                << g->name << " kept a parent that went";
        }
        // The same link checked from the other end: each child that "stays" lists must still be an
        // object of the world.
        for (Transform* child : stays->transform().Children())
            EXPECT_NE(std::find(World::Objects().begin(), World::Objects().end(), &child->gameObject()),
                      World::Objects().end())
                << "the object that stays kept a child that went";
        // Each case starts from an empty world, so nothing left by one teardown can be counted in
        // the next.
        World::Clear();
        EXPECT_EQ(World::ObjectCount(), 0);
    }
}
