// Network: a minimal web client beside WebService: one exchange as a routine on a scene object, with
// the API key header, no time-out and no failover.
#pragma once

#include "platform/core/Routine.h"
#include "platform/net/Http.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Behaviour;
}

namespace Library {

class Network {
public:
    enum class Method { GET = 0, POST = 1 };

    struct Result {
        std::string reponse; // the body text of a reply
        std::string error;   // empty on success, else the platform's error text
        int64_t status = 0;  // the HTTP status code
    };

    // The routine ends with host; its listener is then never called.
    static platform::RoutineHandle Request(platform::Behaviour& host, const std::string& url, Method method,
                                           std::function<void(const Result&)> listener,
                                           const platform::HttpForm& body = {});
};

} // namespace Library
