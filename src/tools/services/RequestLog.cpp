// RequestLog: the ring of request records and their JSON for the admin endpoint.
#include "tools/services/RequestLog.h"

#include "tools/services/Json.h"
#include "tools/services/LogText.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

namespace services {

namespace {

// What the log keeps of one request, so the whole ring stays small whatever was sent.
constexpr size_t kLoggedFields = 32;

// Copies at most kLoggedText bytes into out, reusing its storage, with "..." where text was cut.
void assignClipped(std::string& out, std::string_view text)
{
    if (text.size() <= kLoggedText) {
        out.assign(text);
        return;
    }
    out.reserve(kLoggedText + 3);
    out.assign(text.substr(0, kLoggedText));
    out.append("...");
}

std::string clipped(std::string_view text)
{
    std::string out;
    assignClipped(out, text);
    return out;
}

bool isPasswordKey(std::string_view key)
{
    return key.size() == 3 && std::tolower(static_cast<unsigned char>(key[0])) == 'p' &&
           std::tolower(static_cast<unsigned char>(key[1])) == 'w' &&
           std::tolower(static_cast<unsigned char>(key[2])) == 'd';
}

// The account record of a sign-in as logged: its top-level fields only, a password in any spelling
// hidden, nested values named by their kind. A record that does not parse is hidden whole, since
// its password cannot be told apart.
std::string userForLog(const std::string& text)
{
    std::optional<ClientJson> user = parseClientJson(text);
    if (!user || !user->is_object())
        return "<hidden>";
    Json shown = Json::object();
    for (const auto& [key, value] : user->items()) {
        if (shown.size() >= kLoggedFields)
            break;
        if (isPasswordKey(key))
            shown[clipped(key)] = "<hidden>";
        else if (value.is_structured())
            shown[clipped(key)] = value.is_object() ? "<object>" : "<array>";
        else
            shown[clipped(key)] = value.is_string() ? Json(clipped(value.get<std::string>())) : Json(value);
    }
    return dumpJson(shown);
}

struct Pairs {
    // Grown, never shrunk: a slot keeps the strings' storage from one request to the next.
    std::vector<std::pair<std::string, std::string>> items;
    size_t used = 0;

    void fill(const Fields* fields)
    {
        used = 0;
        if (!fields)
            return;
        for (const Field& field : *fields) {
            if (used >= kLoggedFields)
                break;
            if (items.size() <= used)
                items.emplace_back();
            auto& [key, value] = items[used++];
            assignClipped(key, field.key);
            if (isPasswordKey(field.key))
                value.assign("<hidden>");
            else if (field.key == "data_user")
                value = userForLog(field.value);
            else
                assignClipped(value, field.value);
        }
    }

    Json toJson() const
    {
        Json list = Json::array();
        for (size_t i = 0; i < used; ++i)
            list.push_back(Json::array({items[i].first, items[i].second}));
        return list;
    }
};

const char* keyStateName(KeyState state)
{
    switch (state) {
    case KeyState::Valid:
        return "valid";
    case KeyState::Wrong:
        return "wrong";
    case KeyState::Missing:
        break;
    }
    return "missing";
}

} // namespace

struct RequestLog::Slot {
    mutable std::mutex mutex;
    std::uint64_t sequence = 0; // 0: never written
    std::string server, method, path, action;
    KeyState apiKey = KeyState::Missing;
    size_t fields = 0;
    Pairs query, form;
};

RequestLog::RequestLog(size_t capacity) : capacity_(capacity), slots_(std::make_unique<Slot[]>(capacity)) {}

RequestLog::~RequestLog() = default;

void RequestLog::record(const LoggedRequest& request)
{
    const std::uint64_t sequence = next_.fetch_add(1);
    Slot& slot = slots_[sequence % capacity_];
    std::lock_guard lock(slot.mutex);
    // A writer a whole ring later may have reached the slot first; the newer record stays.
    if (slot.sequence > sequence)
        return;
    slot.sequence = sequence;
    assignClipped(slot.server, request.server);
    assignClipped(slot.method, request.method);
    assignClipped(slot.path, request.path);
    assignClipped(slot.action, request.action);
    slot.apiKey = request.apiKey;
    slot.fields = (request.query ? request.query->size() : 0) + (request.form ? request.form->size() : 0);
    slot.query.fill(request.apiKey == KeyState::Valid ? request.query : nullptr);
    slot.form.fill(request.form);
}

std::string RequestLog::toJsonText() const
{
    const std::uint64_t end = next_.load();
    std::uint64_t begin = end > capacity_ ? end - capacity_ : 1;
    begin = std::max(begin, clearedBefore_.load());
    Json list = Json::array();
    for (std::uint64_t sequence = begin; sequence < end; ++sequence) {
        const Slot& slot = slots_[sequence % capacity_];
        std::lock_guard lock(slot.mutex);
        // A record still being written, or already overwritten, is left out.
        if (slot.sequence != sequence)
            continue;
        Json entry = Json::object();
        entry["server"] = slot.server;
        entry["method"] = slot.method;
        entry["path"] = slot.path;
        entry["action"] = slot.action;
        entry["apiKey"] = keyStateName(slot.apiKey);
        entry["query"] = slot.query.toJson();
        entry["form"] = slot.form.toJson();
        entry["fields"] = slot.fields;
        list.push_back(std::move(entry));
    }
    return dumpJson(list);
}

void RequestLog::clear()
{
    clearedBefore_.store(next_.load());
}

} // namespace services
