// Api: the game's index.php actions. One object holds the database and everything built on it;
// each request runs in transactions of its own, many requests at once.
#pragma once

#include "tools/services/Json.h"
#include "tools/services/Request.h"

#include <memory>
#include <string>

namespace services {

class Catalogue;
class Database;
class Fixture;
struct ServicesOptions;

struct ApiReply {
    int status = 200;
    std::string body; // JSON text
};

class Api {
public:
    Api(const ServicesOptions& options, const Catalogue& catalogue, const Fixture& fixture);
    ~Api();

    ApiReply handle(const ApiRequest& request);

    // For the admin endpoint and the house-ad server.
    bool setLocked(const std::string& userName, bool locked);
    void recordClick(const Fields& query);
    Json clicks();
    // The database the actions use, for the state the instances share beside them.
    Database& database();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace services
