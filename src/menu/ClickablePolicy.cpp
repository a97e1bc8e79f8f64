// ClickablePolicy: the text finds the link under the pointer; a click beside the links opens nothing.
#include "menu/ClickablePolicy.h"

#include "app/store/ConfigApp.h"
#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "platform/ui/Text.h"

void ClickablePolicy::Awake()
{
    if (auto* text = gameObject().GetComponent<platform::Text>())
        text->onLinkClicked.push_back(&ClickablePolicy::onLink);
}

void ClickablePolicy::onLink(const std::string& linkId)
{
    if (linkId == "terms_of_service")
        platform::Device::OpenURL(ConfigApp::TermsService);
    else if (linkId == "privacy_policy")
        platform::Device::OpenURL(ConfigApp::PrivacyPolicy);
}
