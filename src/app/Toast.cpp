// Toast: the stand-in of the menus' toast: a log line and a label on a canvas of its own that
// outlives scene changes (an error toast is shown just before the scene goes back to "Menu").
#include "app/Toast.h"

#include "Library/Timer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

class ToastView : public Behaviour {};

Ref<GameObject>& current()
{
    static Ref<GameObject> toast;
    return toast;
}

} // namespace

void Toast::Show(const std::string& text, int ms)
{
    Log::Write("Toast: " + text);
    if (GameObject* old = current().get())
        GameObject::Destroy(old);

    GameObject* root = GameObject::Create("Toast");
    GameObject::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 1000;
    RectTransform::Of(*root);

    GameObject* box = GameObject::Create("Box", &root->transform());
    RectTransform::Of(*box)->Place({ 0.5f, 0 }, { 0.5f, 0 }, { 0, 220 }, { 560, 84 });
    auto* back = box->AddComponent<Image>();
    back->color = Color(0.08f, 0.08f, 0.1f, 0.85f);
    back->raycastTarget = false;

    GameObject* label = GameObject::Create("Text", &box->transform());
    RectTransform::Of(*label)->Stretch({ 16, 8 }, { 16, 8 });
    auto* t = label->AddComponent<Text>();
    t->text = text;
    t->fontSize = 30;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color(1, 1, 1, 1);
    t->raycastTarget = false;

    auto* view = root->AddComponent<ToastView>();
    current() = root;
    Ref<GameObject> self = root;
    Library::Timer::PerformWithDelay(
        ms,
        [self](const auto&) {
            if (self)
                GameObject::Destroy(self.get());
        },
        1, view);
}
