// FacebookCheck: one bounded Graph request per sign-in, or the stand-in's signature.
#include "tools/services/FacebookCheck.h"

#include "platform/crypto/Crypto.h"
#include "tools/services/Json.h"
#include "tools/services/Passwords.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace services {

namespace {

// A token check's answer is a few hundred bytes.
constexpr size_t kMaxGraphReply = 64 * 1024;
constexpr const char* kStandInPrefix = "EAAdev.";

} // namespace

// The signature covers the app id as well as the user id, though only the user id is readable in
// the token. For app 12 and user 34 it signs "12.34" and returns "EAAdev.34." followed by the hex
// digest.
std::string standInAccessToken(const std::string& key, const std::string& appId, const std::string& userId)
{
    return kStandInPrefix + userId + "." + platform::HmacSha256Hex(key, appId + "." + userId);
}

// Every refusal, from a malformed token to an unreachable server, comes back as the same empty
// result; a value is returned only for a confirmed user id.
std::optional<std::string> FacebookCheck::confirm(const std::string& accessToken) const
{
    if (accessToken.empty() || accessToken.size() > 4096)
        return std::nullopt;
    if (!usesGraph()) {
        if (accessToken.rfind(kStandInPrefix, 0) != 0 || settings_.devTokenKey.empty())
            return std::nullopt;
        const std::string rest = accessToken.substr(std::char_traits<char>::length(kStandInPrefix));
        // A hex signature holds no dot, so the last dot ends the user id even if the id has dots
        // of its own: "a.b." plus a digest gives "a.b".
        const size_t dot = rest.rfind('.');
        if (dot == std::string::npos || dot == 0)
            return std::nullopt;
        const std::string userId = rest.substr(0, dot);
        // Rebuilds the token from the id it claims and compares the whole string, so one signed
        // with another key or for another app id does not match.
        if (!constantTimeEquals(accessToken,
                                standInAccessToken(settings_.devTokenKey, settings_.appId, userId)))
            return std::nullopt;
        return userId;
    }

    // "scheme://host[:port]" and the path under it.
    const std::string& url = settings_.graphUrl;
    const size_t hostStart = url.find("://");
    if (hostStart == std::string::npos)
        return std::nullopt;
    const size_t pathStart = url.find('/', hostStart + 3);
    const std::string origin = url.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (path.back() != '/')
        path += '/';
    httplib::Client client(origin);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(settings_.timeout);
    client.set_connection_timeout(seconds.count(), 0);
    client.set_read_timeout(seconds.count(), 0);
    client.set_write_timeout(seconds.count(), 0);
    // A redirect is not followed, so both tokens in the query go only to the configured host, and
    // the 3xx status fails the 200 check below.
    client.set_follow_location(false);
    const std::string target = path +
                               "debug_token?input_token=" + httplib::detail::encode_query_param(accessToken) +
                               "&access_token=" + httplib::detail::encode_query_param(settings_.appToken);
    std::string body;
    // Returning false makes httplib abort the transfer, which leaves reply without a result, so an
    // oversized answer is refused rather than parsed in part.
    auto reply = client.Get(target.c_str(), [&](const char* data, size_t length) {
        body.append(data, length);
        return body.size() <= kMaxGraphReply;
    });
    if (!reply || reply->status != 200)
        return std::nullopt;
    std::optional<ClientJson> parsed = parseClientJson(body, {1000, 64});
    if (!parsed || !parsed->is_object() || !parsed->contains("data") || !(*parsed)["data"].is_object())
        return std::nullopt;
    const ClientJson& data = (*parsed)["data"];
    const std::string userId = textOf(data.value("user_id", ClientJson()));
    // is_valid must be the JSON boolean true; the text "true" does not pass. Comparing app_id
    // refuses a valid token that was issued to a different app.
    if (data.value("is_valid", ClientJson()) != true ||
        textOf(data.value("app_id", ClientJson())) != settings_.appId || userId.empty())
        return std::nullopt;
    return userId;
}

} // namespace services
