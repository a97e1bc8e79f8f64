// Faults: switches that make one action misbehave, for tests of the game's time-outs and
// failover: a fixed delay, a hang (no answer until shutdown), an HTTP status, a body that is not
// JSON. Set from a file at start and through the admin endpoint while running.
#pragma once

#include "tools/services/Json.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct Fault {
    std::string action; // an index.php action, "media", "ads_rules", "house_ads", "house_click" or "*"
    std::string server; // a server root such as "sv2"; empty matches every root
    int delayMs = 0;    // waited before anything else
    bool hang = false;  // never answer (until the services stop)
    int status = 0;     // answer with this HTTP status instead of the real reply
    std::optional<std::string> body; // answer with this body instead of the real reply
};

class Faults {
public:
    // Replaces every switch. Accepts an array of fault objects, {"faults": [...]}, or an object
    // keyed by action. Returns an error text when the description is malformed (nothing changes).
    std::optional<std::string> set(const Json& description);
    std::optional<std::string> loadFile(const std::string& path);
    void clear();

    // The first switch that matches, in the order given.
    std::optional<Fault> find(const std::string& action, const std::string& server) const;
    Json toJson() const;

private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

} // namespace services
