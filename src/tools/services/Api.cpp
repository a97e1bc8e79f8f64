// Api: action dispatch for index.php, and the leaderboard actions that combine sessions and scores.
#include "tools/services/Api.h"

#include "tools/services/Accounts.h"
#include "tools/services/Catalogue.h"
#include "tools/services/Database.h"
#include "tools/services/FacebookCheck.h"
#include "tools/services/Fixture.h"
#include "tools/services/HashPool.h"
#include "tools/services/LogText.h"
#include "tools/services/Options.h"
#include "tools/services/Schema.h"
#include "tools/services/Scores.h"
#include "tools/services/Sessions.h"

#include <nlohmann/json.hpp>

namespace services {

namespace {

// Turns a request's "action" into a call on the accounts, scores, catalogue or fixture, and the
// JSON that comes back into a status and body. Impl owns the database and the services built on
// it, and its constructor creates the schema and seeds the players before the first request is
// handled. Ranking reads run in a read transaction here, while the account actions open their own.
// Ad clicks are stored and listed by separate calls outside the dispatch.
ApiReply makeReply(int status, const Json& body)
{
    return {status, dumpJson(body)};
}

FacebookSettings facebookSettings(const ServicesOptions& options)
{
    FacebookSettings settings;
    settings.graphUrl = options.facebookGraphUrl;
    settings.appId = options.facebookAppId;
    settings.appToken = options.facebookAppToken;
    settings.devTokenKey = options.facebookDevTokenKey;
    return settings;
}

// The braces fill AccountRules in the order its fields are declared, so reordering those fields
// would swap limits without a compile error. The throttle is left out there and keeps its
// defaults, except for the two values set below.
AccountRules accountRules(const ServicesOptions& options)
{
    AccountRules rules{options.maxJewelRaise, options.maxJewelRaisePerDay, options.accountsPerDevice,
                       options.pbkdf2Iterations};
    rules.throttle.accountsAtOnce = options.accountsPerNetworkHour;
    // Spreads the hour evenly over the accounts allowed in it: 20 an hour gives 180000 ms for
    // each. The option is a divisor, so it must not be 0.
    rules.throttle.accountEvery = std::chrono::milliseconds(3600 * 1000) / options.accountsPerNetworkHour;
    return rules;
}

} // namespace

// Members are built in the order they are declared, and later ones take references to earlier
// ones: sessions, scores and accounts need the database, and accounts needs the other services
// too. Destruction runs the other way round, so the database outlives its users. Keep that order
// when adding a member.
struct Api::Impl {
    Impl(const ServicesOptions& options, const Catalogue& catalogue, const Fixture& fixture)
        : options(options), catalogue(catalogue), fixture(fixture),
          dbHandle(Database::open(options.dbPath, options.dbConnections)), db(*dbHandle),
          hashes(static_cast<size_t>(options.hashThreads)),
          sessions(db, SessionRules{std::chrono::hours(24) * options.sessionDays, options.sessionsPerUser}),
          scores(db, catalogue, options.pageSize), facebook(facebookSettings(options)),
          accounts(db, sessions, scores, hashes, facebook, accountRules(options))
    {
        // Must come before the seeding, which counts and inserts rows in the users table.
        createSchema(db);
        accounts.seedPlayers(fixture.players());
    }

    Json scoresByMusic(const ApiRequest& request, SongKind kind);

    // These three are references, not copies, so the caller has to keep the objects alive as long
    // as the Api.
    const ServicesOptions& options;
    const Catalogue& catalogue;
    const Fixture& fixture;
    std::unique_ptr<Database> dbHandle;
    Database& db;
    HashPool hashes;
    Sessions sessions;
    Scores scores;
    FacebookCheck facebook;
    Accounts accounts;
};

Json Api::Impl::scoresByMusic(const ApiRequest& request, SongKind kind)
{
    const std::string idMusic = request.getOr("IdMusic");
    const std::int64_t limitStart = parseInt(request.getOr("limitStart", "0")).value_or(0);
    std::optional<std::int64_t> score = parseInt(request.getOr("Score"));
    // Stays empty for a guest and for a session that does not check out; the ranking is then read
    // without a player of its own.
    std::optional<std::int64_t> self;

    // A guest's GET only reads; a signed-in player's POST carries the run's score, which counts only
    // with a live session, and the ranking answered is read in the same transaction.
    if (request.method != "POST")
        return db.read([&] { return scores.songRanking(kind, idMusic, limitStart, score, self); });
    return db.write([&] {
        self = sessions.check(request.getOr("UserId"), request.getOr("Pwd"));
        // A dead session or a missing song id saves nothing, but the request still gets its
        // ranking.
        if (self && !idMusic.empty()) {
            if (score)
                scores.submitScore(*self, kind, idMusic, *score, parseInt(request.getOr("Star")).value_or(0));
            // "dataMusic" holds a single record, while mergeProgress() takes a list, so the record
            // is wrapped in an array of one. Text that does not parse to an object is passed over.
            if (std::optional<ClientJson> record = parseClientJson(request.getOr("dataMusic"));
                record && record->is_object())
                scores.mergeProgress(*self, kind, ClientJson::array({std::move(*record)}));
            if (kind == SongKind::Adventure)
                accounts.raiseLevelUnlock(*self, request);
        }
        return scores.songRanking(kind, idMusic, limitStart, score, self);
    });
}

Api::Api(const ServicesOptions& options, const Catalogue& catalogue, const Fixture& fixture)
    : impl_(std::make_unique<Impl>(options, catalogue, fixture))
{
}

// Defined here, where Impl is complete, because the unique_ptr has to be able to delete it.
Api::~Api() = default;

// The first matching name answers. A database error becomes a 500 and an unknown or missing action
// a 400, while an exception of another type passes on to the caller.
ApiReply Api::handle(const ApiRequest& request)
{
    const std::string action = request.getOr("action");
    Impl& s = *impl_;
    try {
        // The most frequent read of all: its text is kept between requests, so answering it builds no JSON.
        if (action == "get_data_state") {
            // The shared pointer keeps this text alive while it is copied, even if the fixture
            // lets go of it meanwhile.
            std::shared_ptr<const std::string> state = s.fixture.dataStateText();
            ApiReply reply;
            // The wrapping adds 9 characters, 8 before the text and 1 after it, so the appends
            // need no second allocation.
            reply.body.reserve(state->size() + 10);
            reply.body.append("{\"data\":").append(*state).append("}");
            return reply;
        }
        if (action == "get_list_songs")
            return makeReply(200, s.catalogue.reply(SongKind::Song, request, s.options.cataloguePageSize));
        if (action == "get_songs_adventure")
            return makeReply(200,
                             s.catalogue.reply(SongKind::Adventure, request, s.options.cataloguePageSize));
        if (action == "get_top_leaderboard")
            return makeReply(200, s.db.read([&] {
                return s.scores.topLeaderboard(parseInt(request.getOr("limitStart", "0")).value_or(0));
            }));
        if (action == "get_scores_by_music")
            return makeReply(200, s.scoresByMusic(request, SongKind::Song));
        if (action == "get_scores_by_music_adventure")
            return makeReply(200, s.scoresByMusic(request, SongKind::Adventure));
        // Passes neither a score nor a player, so it only reads, whatever the method or session
        // fields of the request.
        if (action == "get_scores_by_music2")
            return makeReply(200, s.db.read([&] {
                return s.scores.songRanking(SongKind::Song, request.getOr("IdMusic"),
                                            parseInt(request.getOr("limitStart", "0")).value_or(0),
                                            std::nullopt, std::nullopt);
            }));
        if (action == "insert_user")
            return makeReply(200, s.accounts.insertUser(request));
        if (action == "update_jewel")
            return makeReply(200, s.accounts.updateJewel(request));
        if (action == "logout")
            return makeReply(200, s.accounts.logout(request));
    } catch (const DatabaseError& error) {
        // The action is text from outside, so it is escaped before it is logged. The details stay
        // in the server's log; the client sees just "server_error".
        std::fprintf(stderr, "database error in %s: %s\n", printable(action).c_str(),
                     printable(error.what()).c_str());
        Json body = Json::object();
        body["result"] = 0;
        body["error"] = "server_error";
        return makeReply(500, body);
    }
    Json body = Json::object();
    body["result"] = 0;
    body["error"] = action.empty() ? "missing_action" : "unknown_action";
    return makeReply(400, body);
}

bool Api::setLocked(const std::string& userName, bool locked)
{
    return impl_->accounts.setLocked(userName, locked);
}

// Keeps the known parameters in columns of their own and the whole query as text beside them, so a
// parameter without a column is not lost.
void Api::recordClick(const Fields& query)
{
    std::string text;
    // Each step adds at least "=", so the text is empty only before the first field and no "&"
    // leads: appid=7 and adType=x give "appid=7&adType=x".
    for (const Field& field : query)
        text += (text.empty() ? "" : "&") + field.key + "=" + field.value;
    // A missing parameter is stored as empty text, the same as one sent without a value.
    auto value = [&](const char* key) {
        const std::string* found = findField(query, key);
        return found ? *found : std::string();
    };
    Database& db = impl_->db;
    db.write([&] {
        db.prepare("INSERT INTO clicks (app_id, ad_type, unit_id, device_id, query) VALUES (?, ?, ?, ?, ?)")
            .bind(1, value("appid"))
            .bind(2, value("adType"))
            .bind(3, value("unit_id"))
            .bind(4, value("deviceid"))
            .bind(5, text)
            .run();
    });
}

// The database belongs to Impl, so the reference holds only while this Api exists.
Database& Api::database()
{
    return impl_->db;
}

// Lists the clicks in the order of their ids. The stored query text is not part of the list.
Json Api::clicks()
{
    Database& db = impl_->db;
    return db.read([&] {
        Json list = Json::array();
        Statement query =
            db.prepare("SELECT app_id, ad_type, unit_id, device_id, at FROM clicks ORDER BY id");
        while (query.step()) {
            Json click = Json::object();
            click["appid"] = query.columnText(0);
            click["adType"] = query.columnText(1);
            click["unit_id"] = query.columnText(2);
            click["deviceid"] = query.columnText(3);
            click["at"] = query.columnInt(4);
            list.push_back(std::move(click));
        }
        return list;
    });
}

} // namespace services
