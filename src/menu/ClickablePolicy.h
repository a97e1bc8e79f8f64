// ClickablePolicy: on the sign-in box's policy line; a click on its "terms_of_service" or
// "privacy_policy" link opens that page in the browser.
#pragma once

#include "platform/core/Component.h"

#include <string>

class ClickablePolicy : public platform::Behaviour {
public:
    void Awake() override;
    static void onLink(const std::string& linkId);
};
