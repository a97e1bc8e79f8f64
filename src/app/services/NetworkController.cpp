// NetworkController: query and form building, the data-state fetch, the store approval and the
// rate link.
#include "app/services/NetworkController.h"

#include "app/store/ConfigApp.h"
#include "app/store/Stored.h"
#include "platform/device/Device.h"

#include <charconv>

using Library::WebService;
using platform::JSONNode;

namespace {

// A form field's text: booleans read "True" or "False", as the server has always received them.
std::string fieldText(const JSONNode& value)
{
    if (value.IsBool())
        return value.AsBool() ? "True" : "False";
    // Nested values travel as JSON text within a single field.
    if (value.IsObject() || value.IsArray())
        return value.ToString();
    return value.Value(); // none and JSON null give an empty field
}

// A version code sent as a number or as text; anything that is not a whole number gives nothing.
bool readInteger(const JSONNode& value, long long& out)
{
    if (value.IsNumber()) {
        const double number = value.AsDouble();
        // The cast drops the fraction, so comparing back finds it: 12.0 passes, while 12.5 becomes
        // 12 and is refused.
        if (number != static_cast<double>(static_cast<long long>(number)))
            return false;
        out = static_cast<long long>(number);
        return true;
    }
    if (!value.IsString())
        return false;
    const std::string text = value.Value();
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // The whole text must be used up: "42" gives 42, but "42a" stops at the letter and is refused,
    // as are an empty text, a leading space and a number too large for the type. A refused text
    // may still have changed out, so callers must test the result before reading it.
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

std::string NetworkController::QueryText(const JSONNode& dataStrings)
{
    WebService::QueryString query(Method::GET);
    for (const std::string& key : dataStrings.Keys()) {
        JSONNode value = dataStrings.Get(key);
        // A key whose value is none is left out of the query, whereas FormFields sends such a key
        // as an empty field.
        if (!value.IsNone())
            query.Add(key, value.Value());
    }
    query.Add("countPlayApp", JSONNode(Stored::GetDataApp("countPlayApp")));
    const std::string language = Stored::GetLanguage();
    // With no stored language the key is omitted, not sent empty.
    if (!language.empty())
        query.Add("LanguageApp", language);
    return query.Get();
}

WebService::Form NetworkController::FormFields(const JSONNode& body)
{
    WebService::Form form;
    // Every key becomes a field, in the order of the body's keys; a default body adds none.
    for (const std::string& key : body.Keys())
        form.emplace_back(key, fieldText(body.Get(key)));
    return form;
}

void NetworkController::requestToServer(const JSONNode& dataStrings, Method method, Listener listener,
                                        CallBackId callBackId, const JSONNode& body, double timeoutSeconds,
                                        double timeChangeHostSeconds, const std::string& server,
                                        bool isNotChangeHost, bool isSequence)
{
    WebService::requestToServer(QueryText(dataStrings), method, std::move(listener), std::move(callBackId),
                                FormFields(body), timeoutSeconds, timeChangeHostSeconds, server,
                                isNotChangeHost, isSequence);
}

void NetworkController::requestCatalogue(const std::string& action, int limitStart, const JSONNode& catalogue,
                                         Listener listener, CallBackId callBackId)
{
    JSONNode query = JSONNode::NewObject();
    query.Set("action", JSONNode(action));
    query.Set("limitStart", JSONNode(limitStart));
    // The type is tested first, so a catalogue that is not an object simply sends no "date_last".
    if (catalogue.IsObject() && catalogue.HasKey("date"))
        query.Set("date_last", catalogue.Get("date"));
    // The remaining arguments keep their defaults: no form fields, a timeout of 30 seconds and 10
    // seconds before a change of host.
    requestToServer(query, Method::GET, std::move(listener), std::move(callBackId));
}

void NetworkController::requestDataStateFromServer(std::function<void()> onComplete)
{
    JSONNode dataStrings = JSONNode::NewObject();
    // This request goes straight to WebService and bypasses QueryText, so the launch counter and
    // language have to be added here.
    dataStrings.Add("countPlayApp", JSONNode(Stored::GetDataApp("countPlayApp")));
    const std::string language = Stored::GetLanguage();
    if (!language.empty())
        dataStrings.Add("LanguageApp", language);
    WebService::requestDataStateFromServer(
        dataStrings,
        [onComplete = std::move(onComplete)](bool, const JSONNode&) {
            // The success flag and the data are ignored, so a caller waiting on the fetch
            // continues after a failure as well.
            if (onComplete)
                onComplete();
        },
        15, 10);
}

bool NetworkController::CheckApproval()
{
    JSONNode approval = WebService::getDataState("approval");
    // Without an "approval" entry in the data state, iOS counts as not approved and other
    // platforms as approved.
    if (approval.IsNone())
        return !WebService::isIOS;
    JSONNode isApproval = approval.Get("isApproval");
    long long versionCode = 0;
    // A missing or non-integer version code counts as another build's.
    const bool sameBuild =
        readInteger(approval.Get("versionCode"), versionCode) && versionCode == ConfigApp::VersionCode;
    // The answer is no only when "isApproval" is a real boolean false and the version code is this
    // build's. If the server sends false for 42, build 42 is not approved but build 43 is. A
    // missing "isApproval", or one sent as text, counts as approved.
    return !(isApproval.IsBool() && !isApproval.AsBool() && sameBuild);
}

void NetworkController::RateApp()
{
    std::string base = ConfigApp::StoreListingUrl;
    // Trailing slashes are removed because the path added below begins with one. The test for
    // empty must come first, since back() needs at least one character.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    platform::Device::OpenURL(base + "/store/apps/details?id=" + ConfigApp::PackageName);
}
