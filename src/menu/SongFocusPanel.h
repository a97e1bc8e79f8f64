// SongFocusPanel: the song tab's second column on a wide window: the song in the list's focus shown
// large (cover, name, artist, stars and best score) with a button that plays it. It follows the focus
// as the list glides, a key moves it or a tap brings another song into focus.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <string>

namespace platform {
class Image;
class Text;
class Transform;
class CanvasGroup;
} // namespace platform

class SongsTableView;

class SongFocusPanel : public platform::Behaviour {
public:
    platform::Ref<SongsTableView> songs;
    platform::Ref<platform::Image> cover;
    platform::Ref<platform::Text> name;
    platform::Ref<platform::Text> artist;
    platform::Ref<platform::Text> best;
    platform::Ref<platform::Image> stars[3];
    platform::Ref<platform::CanvasGroup> playGroup;

    // Built into `page` (the song tab's page) beside the list of `songs`; shown on wide windows only.
    static SongFocusPanel* Create(platform::Transform* page, SongsTableView* songs);

    void Update() override;
    // Fills the panel from the focused song now (the menu calls Update each frame).
    void Show();

private:
    std::string shownId;
    std::string shownLanguage;
};
