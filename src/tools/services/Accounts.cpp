// Accounts: the "insert_user", "update_jewel" and "logout" actions over the users table.
#include "tools/services/Accounts.h"

#include "tools/services/Database.h"
#include "tools/services/FacebookCheck.h"
#include "tools/services/Request.h"
#include "tools/services/Schema.h"
#include "tools/services/Scores.h"
#include "tools/services/Sessions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace services {

namespace {

// Signs players up and in, keeps their diamond balance and signs them out, answering in the JSON
// and result codes the game reads. A sign-in proves who the player is by session token, Facebook
// token or password, then opens a session and ends in signIn(), which merges the device's progress
// before it builds the reply. Balance changes pass isHack() and then takeDailyRaise(), which also
// records the raise. Slow work, the password hash and the Facebook round trip, stays outside
// transactions, so whatever was read before it is read again in the write that follows.
constexpr size_t kMaxUserName = 64;
constexpr size_t kMaxPassword = 256;

// Cuts white space from both ends and keeps it inside: "  Ann Lee " becomes "Ann Lee". The lambda
// takes unsigned char because std::isspace is undefined for negative char values, which bytes of
// UTF-8 text can be.
std::string trim(std::string text)
{
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    // The reverse search stops at the last character to keep, and base() points just past it, so
    // the erase starts there. Text of nothing but spaces is already empty by now and stays so.
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

Json result(int code)
{
    Json reply = Json::object();
    reply["result"] = code;
    return reply;
}

// A request the game would never send (no account data): it reads any result other than 1 to
// 5 as "unknown_error".
Json badRequest(const char* why)
{
    Json reply = result(0);
    reply["error"] = why;
    return reply;
}

// Accepts "true" in any letter case and "1"; whatever else, the empty text included, counts as
// false.
bool isTrueText(const std::string& text)
{
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true" || lower == "1";
}

// A field that is missing, does not parse or holds something other than an array comes back as an
// empty array, so the merge always gets an array and a damaged field does not stop the sign-in.
ClientJson parseArrayField(const ApiRequest& request, const char* key)
{
    std::optional<std::string> text = request.get(key);
    if (!text)
        return ClientJson::array();
    std::optional<ClientJson> parsed = parseClientJson(*text);
    return parsed && parsed->is_array() ? std::move(*parsed) : ClientJson::array();
}

} // namespace

// Judges the new balance, not the change the client reports. With a limit of 1000 and 500 stored,
// 1500 passes and 1501 does not; a lower balance passes as long as it is not negative. Testing the
// sign first also keeps the subtraction from overflowing when the stored balance is not negative.
bool Accounts::isHack(std::int64_t stored, std::int64_t claimed) const
{
    return claimed < 0 || claimed - stored > rules_.maxJewelRaise;
}

// Text that is no number counts as 0, and the rest is clamped rather than refused: with a limit of
// 1000, "5000" gives 1000 and "-3" gives 0.
std::int64_t Accounts::guestJewels(const ApiRequest& request) const
{
    return std::clamp<std::int64_t>(parseInt(request.getOr("jewels")).value_or(0), 0, rules_.maxJewelRaise);
}

// Keeps one row per user: when the window opened and how much was raised in it. The window opens
// with the first counted raise, not at midnight. With 2000 a day, raises of 800 and 900 leave 300,
// so 400 is refused and leaves the row as it was, while 300 still fits. It reads and then writes,
// so it belongs inside the caller's write transaction.
bool Accounts::takeDailyRaise(std::int64_t userId, std::int64_t raise)
{
    // Spending or an unchanged balance needs no room, and it gives none back: earlier raises in
    // the window stay counted.
    if (raise <= 0)
        return true;
    using namespace std::chrono;
    const std::int64_t now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
    std::int64_t windowStart = now;
    std::int64_t raised = 0;
    {
        Statement find = db_.prepare("SELECT window_start, raised FROM jewel_raises WHERE user_id = ?");
        find.bind(1, userId);
        // A row that is 24 hours old or more is ignored, so the defaults above stand and the write
        // below opens a new window at the present time.
        if (find.step() && now - find.columnInt(0) < kDaySeconds) {
            windowStart = find.columnInt(0);
            raised = find.columnInt(1);
        }
    }
    // Compares with the room that is left instead of adding the raise to the sum, so a very large
    // raise cannot overflow the addition.
    if (raise > rules_.maxJewelRaisePerDay - raised)
        return false;
    // The insert turns into an update when the user already has a row. Within an open window the
    // old start is written back, so further raises do not extend it.
    db_.prepare(R"sql(
        INSERT INTO jewel_raises (user_id, window_start, raised) VALUES (?, ?, ?)
        ON CONFLICT (user_id) DO UPDATE SET window_start = excluded.window_start, raised = excluded.raised
    )sql")
        .bind(1, userId)
        .bind(2, windowStart)
        .bind(3, raised + raise)
        .run();
    return true;
}

// An id without a row reads as not locked, so callers pass an id they have just found or checked.
bool Accounts::isLocked(std::int64_t userId)
{
    Statement query = db_.prepare("SELECT locked FROM users WHERE id = ?");
    query.bind(1, userId);
    return query.step() && query.columnInt(0) != 0;
}

bool Accounts::isKnownDevice(std::int64_t userId, const std::string& deviceId)
{
    // Without this, a request that sends no device id would match rows stored with an empty one
    // and pass as a known device.
    if (deviceId.empty())
        return false;
    for (const char* sql : {"SELECT 1 FROM users WHERE id = ? AND device_id = ?",
                            "SELECT 1 FROM sessions WHERE user_id = ? AND device_id = ? LIMIT 1"}) {
        Statement query = db_.prepare(sql);
        query.bind(1, userId).bind(2, deviceId);
        if (query.step())
            return true;
    }
    return false;
}

// A call can use up part of the allowance, so ask once per request, and only when an account is
// about to be made.
bool Accounts::mayCreateAccount(const ApiRequest& request)
{
    return throttle_.takeAccountCreation(request.address, SignInThrottle::Clock::now());
}

// With a limit of 5, the fifth account is still made and the sixth is refused. COUNT(*) gives a
// row even when nothing matches, so the result of step() needs no test.
bool Accounts::deviceAtLimit(const std::string& deviceId)
{
    Statement query = db_.prepare("SELECT COUNT(*) FROM users WHERE device_id = ?");
    query.bind(1, deviceId);
    query.step();
    return query.columnInt(0) >= rules_.accountsPerDevice;
}

// Gives an empty object when the user does not exist. The token is passed in because the caller
// has just opened the session it belongs to.
Json Accounts::userRecord(std::int64_t userId, const std::string& token)
{
    Statement query =
        db_.prepare("SELECT user_name, fb_id, full_name, role, jewel, picture FROM users WHERE id = ?");
    query.bind(1, userId);
    Json user = Json::object();
    if (!query.step())
        return user;
    user["UserId"] = std::to_string(userId);
    // An account made through Facebook has no user name and one made by sign-up has no Facebook
    // id; the key is then left out instead of being sent as null.
    if (!query.columnIsNull(0))
        user["UserName"] = query.columnText(0);
    // The game keeps "Pwd" and sends it back later; it holds the session token, not the password.
    user["Pwd"] = token;
    if (!query.columnIsNull(1))
        user["Fb_Id"] = query.columnText(1);
    user["FullName"] = query.columnText(2);
    user["Role"] = query.columnInt(3);
    user["Jewel"] = query.columnInt(4);
    if (!query.columnText(5).empty())
        user["Picture"] = query.columnText(5);
    return user;
}

// Merges what the device sent into the account. It opens no transaction, so the caller's write
// must be around it.
void Accounts::syncFromForm(std::int64_t userId, const ApiRequest& request)
{
    scores_.mergeProgress(userId, SongKind::Song, parseArrayField(request, "data_scores"));
    scores_.mergeProgress(userId, SongKind::Adventure, parseArrayField(request, "data_scores_adventure"));
    raiseLevelUnlock(userId, request);
}

// The comparison sits in the WHERE clause, so the level can only rise: with 12 stored, 9 changes
// no row and 15 is written. Missing text, or a level of 0 or less, changes nothing.
void Accounts::raiseLevelUnlock(std::int64_t userId, const ApiRequest& request)
{
    std::optional<std::int64_t> level = parseInt(request.getOr("LevelUnlockAdventure"));
    if (!level || *level <= 0)
        return;
    db_.prepare("UPDATE users SET level_unlock_adventure = ? WHERE id = ? AND level_unlock_adventure < ?")
        .bind(1, *level)
        .bind(2, userId)
        .bind(3, *level)
        .run();
}

// The last step shared by the ways to sign in. The caller has already proved the identity, refused
// a locked account and opened the token, and runs this in its write transaction. The sync comes
// first so that the progress and level read for the reply include what the device just sent.
Json Accounts::signIn(std::int64_t userId, const std::string& token, const ApiRequest& request)
{
    syncFromForm(userId, request);
    Json reply = result(kSignInOk);
    reply["user"] = userRecord(userId, token);
    reply["scores"] = scores_.progress(userId, SongKind::Song);
    reply["scores_adventure"] = scores_.progress(userId, SongKind::Adventure);
    Statement level = db_.prepare("SELECT level_unlock_adventure FROM users WHERE id = ?");
    level.bind(1, userId);
    if (level.step())
        reply["LevelUnlockAdventure"] = level.columnInt(0);
    return reply;
}

// Picks the way in by what the request holds, in this order: "typeLogin" of "auto", then an
// "fb_id", then "type" of "signup", and otherwise name and password. The first match decides, so a
// record with an "fb_id" never reaches the password check.
Json Accounts::insertUser(const ApiRequest& request)
{
    // An account record holds a dozen keys; nothing larger is read.
    std::optional<ClientJson> parsed = parseClientJson(request.getOr("data_user"), {1000, 64});
    if (!parsed || !parsed->is_object())
        return badRequest("data_user");
    const ClientJson& user = *parsed;
    const std::string typeLogin = request.getOr("typeLogin");

    if (typeLogin == "auto") {
        return db_.write([&] {
            // The device sends back the record it was given; its "Pwd" is the session token.
            std::optional<std::int64_t> userId = sessions_.check(textOf(user.value("UserId", ClientJson())),
                                                                 textOf(user.value("Pwd", ClientJson())));
            if (!userId)
                return result(kSignInFailed);
            // Asked after the token is checked, so a request without a valid session gets the
            // plain failure and does not learn that the account is locked.
            if (isLocked(*userId))
                return result(kSignInLocked);
            // Each automatic sign-in opens a fresh session, so one in daily use never expires; the
            // token it replaces stays valid until its own time or the per-user cap ends it, in case
            // this reply never reaches the device.
            return signIn(*userId, sessions_.open(*userId, request.deviceId), request);
        });
    }

    if (user.contains("fb_id")) {
        // The game passes on the token its Facebook sign-in gave it; only a token Facebook confirms
        // for this app and this user signs in, since a user id alone is no proof. The check is a
        // round trip to Graph, made before any transaction, and failures count for the address.
        const std::string claimed = textOf(user["fb_id"]);
        if (claimed.empty())
            return result(kSignInFailed);
        // The account is left empty because no user is confirmed yet. Asking before the call to
        // Graph spares the round trip while the address has to wait.
        if (throttle_.mustWait("", request.address, false, SignInThrottle::Clock::now()))
            return result(kSignInFailed);
        std::optional<std::string> confirmed =
            facebook_.confirm(textOf(user.value("access_token", ClientJson())));
        if (!confirmed || *confirmed != claimed) {
            throttle_.failed("", request.address, SignInThrottle::Clock::now());
            return result(kSignInFailed);
        }
        const std::string fbId = *confirmed;
        // Used twice: in a read, to learn whether an account will have to be made, and again in
        // the write, because another request may have made it in between.
        auto findFacebookUser = [&]() -> std::optional<std::int64_t> {
            Statement find = db_.prepare("SELECT id FROM users WHERE fb_id = ?");
            find.bind(1, fbId);
            if (find.step())
                return find.columnInt(0);
            return std::nullopt;
        };
        // A returning Facebook user takes nothing from the network's allowance for new accounts.
        if (!db_.read(findFacebookUser) && !mayCreateAccount(request))
            return result(kSignInAccountLimit);
        return db_.write([&] {
            std::optional<std::int64_t> userId = findFacebookUser();
            if (!userId) {
                if (deviceAtLimit(request.deviceId))
                    return result(kSignInAccountLimit);
                Statement insert = db_.prepare("INSERT INTO users (fb_id, full_name, jewel, device_id) "
                                               "VALUES (?, ?, ?, ?) RETURNING id");
                insert.bind(1, fbId)
                    .bind(2, textOf(user.value("name", ClientJson())))
                    .bind(3, guestJewels(request))
                    .bind(4, request.deviceId);
                // The id comes from the RETURNING row, so it is read while the statement stands on
                // that row, before run().
                insert.step();
                userId = insert.columnInt(0);
                insert.run();
                // The starting balance counts as a raise: an account that starts with 600 has 1400
                // of a daily 2000 left.
                takeDailyRaise(*userId, guestJewels(request));
            }
            if (isLocked(*userId))
                return result(kSignInLocked);
            return signIn(*userId, sessions_.open(*userId, request.deviceId), request);
        });
    }

    // The name is trimmed but the password is taken exactly as sent, since spaces can be part of
    // it.
    const std::string userName = trim(textOf(user.value("UserName", ClientJson())));
    const std::string password = textOf(user.value("Pwd", ClientJson()));
    // The limits count bytes, not characters. Refusing here keeps long input away from the
    // database and the hashing workers.
    if (userName.empty() || userName.size() > kMaxUserName || password.empty() ||
        password.size() > kMaxPassword)
        return result(kSignInFailed);

    // Carries the stored hash out of the read transaction, so the password can be checked after
    // that transaction has ended.
    struct Found {
        std::int64_t id;
        PasswordHash hash;
    };
    // Both sides are lowered, so "Ann" and "ANN" name the same account at sign-up as well as at
    // sign-in.
    auto findUser = [&]() -> std::optional<Found> {
        Statement find = db_.prepare(
            "SELECT id, pwd_salt, pwd_hash, pwd_iterations FROM users WHERE lower(user_name) = lower(?)");
        find.bind(1, userName);
        if (!find.step())
            return std::nullopt;
        return Found{find.columnInt(0),
                     {find.columnText(1), find.columnText(2), static_cast<int>(find.columnInt(3))}};
    };

    // The password hash is worked out between two transactions, on the hashing workers, so no
    // transaction or connection waits on it.
    if (textOf(user.value("type", ClientJson())) == "signup") {
        // Looks for the cheap refusals first; 0 is no sign-in code and here means that nothing
        // stands in the way.
        const int refused = db_.read([&] {
            if (findUser())
                return static_cast<int>(kSignInAccountExists);
            return deviceAtLimit(request.deviceId) ? static_cast<int>(kSignInAccountLimit) : 0;
        });
        if (refused)
            return result(refused);
        // Comes after the read, so a taken name uses none of the allowance, and before the
        // hashing, so a refused network costs no worker time.
        if (!mayCreateAccount(request))
            return result(kSignInAccountLimit);
        const int iterations = rules_.pbkdf2Iterations;
        PasswordHash hash = hashes_.run([&] { return hashPassword(password, iterations); });
        return db_.write([&] {
            // Another request may have taken the name or the device's last account meanwhile.
            if (findUser())
                return result(kSignInAccountExists);
            if (deviceAtLimit(request.deviceId))
                return result(kSignInAccountLimit);
            const std::int64_t jewels = guestJewels(request);
            Statement insert = db_.prepare(R"sql(
                INSERT INTO users (user_name, full_name, pwd_salt, pwd_hash, pwd_iterations, jewel, device_id)
                VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id
            )sql");
            // The iteration count is stored beside the hash, so an old password can still be
            // checked with its own count after the configured one changes.
            insert.bind(1, userName)
                .bind(2, userName)
                .bind(3, hash.saltHex)
                .bind(4, hash.hashHex)
                .bind(5, static_cast<std::int64_t>(hash.iterations))
                .bind(6, jewels)
                .bind(7, request.deviceId);
            insert.step();
            const std::int64_t userId = insert.columnInt(0);
            insert.run();
            takeDailyRaise(userId, jewels);
            return signIn(userId, sessions_.open(userId, request.deviceId), request);
        });
    }

    std::optional<Found> existing = db_.read(findUser);
    // The account counts by its id, so no spelling of its name has failures of its own.
    const std::string account = existing ? std::to_string(existing->id) : std::string();
    // An unknown name has no account to look up, so its device counts as unknown.
    const bool knownDevice =
        existing && db_.read([&] { return isKnownDevice(existing->id, request.deviceId); });
    // Asked before the password is hashed, so a request that must wait takes no worker. The answer
    // is the same code as for a wrong password.
    if (throttle_.mustWait(account, request.address, knownDevice, SignInThrottle::Clock::now()))
        return result(kSignInFailed);
    const bool verified = existing && hashes_.run([&] { return verifyPassword(password, existing->hash); });
    // An unknown name and a wrong password get the same code. For the unknown name the account
    // text passed on is empty.
    if (!verified) {
        throttle_.failed(account, request.address, SignInThrottle::Clock::now());
        return result(kSignInFailed);
    }
    throttle_.succeeded(account);
    return db_.write([&] {
        // Read again here because the hash check leaves time for an operator to lock the account
        // after it was found.
        if (isLocked(existing->id))
            return result(kSignInLocked);
        return signIn(existing->id, sessions_.open(existing->id, request.deviceId), request);
    });
}

// "jewels" is the whole new balance, while "jewelsUpdate" and "isPlus" only describe the change.
// The description can get a request refused early, but what is stored is decided by comparing
// "jewels" with the balance in the database.
Json Accounts::updateJewel(const ApiRequest& request)
{
    std::optional<std::int64_t> jewels = parseInt(request.getOr("jewels"));
    if (!jewels)
        return badRequest("jewels");
    const std::int64_t change = parseInt(request.getOr("jewelsUpdate")).value_or(0);
    const bool isPlus = isTrueText(request.getOr("isPlus"));

    // A refusal still carries result 1; "isHack" is what sets it apart from an accepted change.
    Json hack = result(kSignInOk);
    hack["isHack"] = true;
    if (*jewels < 0 || (isPlus && (change < 0 || change > rules_.maxJewelRaise)))
        return hack;

    std::optional<std::string> userIdText = request.get("UserId");
    if (!userIdText || userIdText->empty())
        return result(kSignInOk); // a guest keeps the balance on the device only

    // Only the signed-in device may change an account's balance: it sends its session token as
    // "Pwd", as it does to sign out.
    if (!parseInt(*userIdText))
        return badRequest("UserId");
    return db_.write([&] {
        std::optional<std::int64_t> userId = sessions_.check(*userIdText, request.getOr("Pwd"));
        if (!userId)
            return badRequest("session");
        // Two raises at once are checked one after the other, each against the balance the other left.
        if (!scores_.lockPlayer(*userId))
            return badRequest("UserId");
        Statement find = db_.prepare("SELECT jewel FROM users WHERE id = ?");
        find.bind(1, *userId);
        if (!find.step())
            return badRequest("UserId");
        const std::int64_t stored = find.columnInt(0);
        // The order matters: takeDailyRaise() records the raise, so it runs only once isHack() has
        // let the balance through. With 500 stored and 1200 claimed, 700 is counted for the day.
        if (isHack(stored, *jewels) || !takeDailyRaise(*userId, *jewels - stored))
            return hack;
        db_.prepare("UPDATE users SET jewel = ? WHERE id = ?").bind(1, *jewels).bind(2, *userId).run();
        Json reply = result(kSignInOk);
        reply["numJewels"] = *jewels;
        return reply;
    });
}

// Saves progress and balance before the session is closed, in one transaction. Without a valid
// session nothing is saved and the result is 0.
Json Accounts::logout(const ApiRequest& request)
{
    const std::string token = request.getOr("Pwd");
    return db_.write([&] {
        std::optional<std::int64_t> userId = sessions_.check(request.getOr("UserId"), token);
        if (!userId)
            return result(0);
        // Taken before the balance is read, as in updateJewel(), so the difference is worked out
        // from a balance no other raise is changing.
        scores_.lockPlayer(*userId);
        syncFromForm(*userId, request);
        if (std::optional<std::int64_t> jewels = parseInt(request.getOr("jewels"))) {
            Statement find = db_.prepare("SELECT jewel FROM users WHERE id = ?");
            find.bind(1, *userId);
            // A refused balance leaves the stored one as it is, and the sign-out still succeeds;
            // no "isHack" is sent here.
            if (find.step() && !isHack(find.columnInt(0), *jewels) &&
                takeDailyRaise(*userId, *jewels - find.columnInt(0)))
                db_.prepare("UPDATE users SET jewel = ? WHERE id = ?")
                    .bind(1, *jewels)
                    .bind(2, *userId)
                    .run();
        }
        sessions_.close(token);
        return result(kSignInOk);
    });
}

// The answer tells whether the account exists, not whether anything changed: locking an account
// that is already locked also gives true.
bool Accounts::setLocked(const std::string& userName, bool locked)
{
    return db_.write([&] {
        std::optional<std::int64_t> userId;
        {
            Statement find = db_.prepare("SELECT id FROM users WHERE lower(user_name) = lower(?)");
            find.bind(1, userName);
            if (find.step())
                userId = find.columnInt(0);
        }
        if (!userId)
            return false;
        // Yields the state held so far, or nothing when the row is gone. If the state is already
        // the wanted one, neither the user row nor the ranks are touched.
        std::optional<bool> was = scores_.lockPlayer(*userId);
        if (!was || *was == locked)
            return was.has_value();
        db_.prepare("UPDATE users SET locked = ? WHERE id = ?")
            .bind(1, locked ? 1 : 0)
            .bind(2, *userId)
            .run();
        // A locked player's scores leave the ranks and come back when the lock is lifted.
        scores_.setCounted(*userId, !locked);
        return true;
    });
}

void Accounts::seedPlayers(const Json& players)
{
    if (!players.is_array())
        return;
    db_.write([&] {
        // Taken before the count, so two servers starting together on one database do not both
        // find it empty and add the players twice.
        holdSetUpLock(db_);
        Statement count = db_.prepare("SELECT COUNT(*) FROM users");
        count.step();
        if (count.columnInt(0) > 0)
            return;
        for (const Json& player : players) {
            if (!player.is_object())
                continue;
            Statement insert = db_.prepare(
                "INSERT INTO users (full_name, picture, device_id) VALUES (?, ?, 'fixture') RETURNING id");
            insert.bind(1, textOf(player.value("FullName", Json())))
                .bind(2, textOf(player.value("Picture", Json())));
            insert.step();
            const std::int64_t userId = insert.columnInt(0);
            insert.run();
            // Pairs each key of the fixture with the kind of song its scores belong to.
            for (const auto& [key, kind] :
                 {std::pair{"scores", SongKind::Song}, std::pair{"scores_adventure", SongKind::Adventure}}) {
                // The test for the key must come first: on a const object, operator[] with a
                // missing key is undefined.
                if (!player.contains(key) || !player[key].is_array())
                    continue;
                for (const Json& entry : player[key])
                    if (entry.is_object())
                        scores_.seedScore(userId, kind, textOf(entry.value("IdMusic", Json())),
                                          intOf(entry.value("Score", Json())),
                                          intOf(entry.value("Star", Json())));
            }
        }
    });
}

} // namespace services
