// Accounts: sign-up, sign-in (result codes 1 to 5), Facebook and automatic sign-in, the diamond
// balance with its "isHack" rule, and sign-out, as the game's account code expects them.
#pragma once

#include "tools/services/HashPool.h"
#include "tools/services/Json.h"
#include "tools/services/Passwords.h"
#include "tools/services/SignInThrottle.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace services {

class Database;
class FacebookCheck;
class Sessions;
class Scores;
struct ApiRequest;

// Sign-in result codes the game understands.
enum SignInResult : int {
    kSignInOk = 1,
    kSignInLocked = 2,
    kSignInAccountExists = 3,
    kSignInFailed = 4,
    kSignInAccountLimit = 5,
};

struct AccountRules {
    // The "isHack" rule: one request may raise a balance by at most this many diamonds (a
    // continue costs a handful, a reward a few dozen); anything larger, or a negative balance,
    // is refused and answered with "isHack".
    std::int64_t maxJewelRaise = 1000;
    // The game itself only spends diamonds; whatever raises a balance (a reward, a balance carried
    // over from the guest) may add this many in 24 hours, however the raises are split.
    std::int64_t maxJewelRaisePerDay = 2000;
    // A device may create this many accounts; the next sign-up gets result 5.
    int accountsPerDevice = 5;
    int pbkdf2Iterations = kDefaultPbkdf2Iterations;
    // Sign-in delays after wrong passwords and the allowance of new accounts per network.
    ThrottleRules throttle;
};

class Accounts {
public:
    Accounts(Database& db, Sessions& sessions, Scores& scores, HashPool& hashes,
             const FacebookCheck& facebook, AccountRules rules)
        : db_(db), sessions_(sessions), scores_(scores), hashes_(hashes), facebook_(facebook), rules_(rules),
          throttle_(db, rules.throttle)
    {
    }

    // Each runs its own transactions: a password hash is worked out outside all of them.
    Json insertUser(const ApiRequest& request);
    Json updateJewel(const ApiRequest& request);
    Json logout(const ApiRequest& request);
    // Raises the account's last unlocked adventure level to the request's "LevelUnlockAdventure";
    // in the caller's transaction.
    void raiseLevelUnlock(std::int64_t userId, const ApiRequest& request);

    // Operator switches (admin endpoint): true when such an account exists.
    bool setLocked(const std::string& userName, bool locked);
    // Demo players for the leaderboards, added only to an empty database. They have no
    // password, so nobody can sign in as them.
    void seedPlayers(const Json& players);

private:
    Json signIn(std::int64_t userId, const std::string& token, const ApiRequest& request);
    Json userRecord(std::int64_t userId, const std::string& token);
    bool isLocked(std::int64_t userId);
    bool deviceAtLimit(const std::string& deviceId);
    // True when the device made the account or has signed in to it (it holds a session).
    bool isKnownDevice(std::int64_t userId, const std::string& deviceId);
    // Takes one account creation from the allowance of the request's network.
    bool mayCreateAccount(const ApiRequest& request);
    void syncFromForm(std::int64_t userId, const ApiRequest& request);
    // The "isHack" rule for a new balance against the stored one.
    bool isHack(std::int64_t stored, std::int64_t claimed) const;
    // True when the account's raises of the last 24 hours leave room for this one; the raise is
    // then counted.
    bool takeDailyRaise(std::int64_t userId, std::int64_t raise);
    // The guest balance a new account starts from, within the bound of any single raise.
    std::int64_t guestJewels(const ApiRequest& request) const;

    Database& db_;
    Sessions& sessions_;
    Scores& scores_;
    HashPool& hashes_;
    const FacebookCheck& facebook_;
    AccountRules rules_;
    SignInThrottle throttle_;
};

} // namespace services
