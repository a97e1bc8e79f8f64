// ComingSoonPage: what a tab shows until its screen is built: the tab's symbol and "coming soon".
#pragma once

namespace platform {
class Transform;
}

void BuildComingSoonPage(platform::Transform* page, int tabIndex);
