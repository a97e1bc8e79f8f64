// Passwords: salted PBKDF2-HMAC-SHA256 hashes of account passwords, and the random session
// tokens the game keeps in place of a password. Plain passwords are never stored.
#pragma once

#include <string>
#include <string_view>

namespace services {

inline constexpr int kDefaultPbkdf2Iterations = 100000;

struct PasswordHash {
    std::string saltHex;
    std::string hashHex;
    int iterations = kDefaultPbkdf2Iterations;
};

PasswordHash hashPassword(std::string_view password, int iterations = kDefaultPbkdf2Iterations);
bool verifyPassword(std::string_view password, const PasswordHash& stored);

// 32 random bytes as 64 hex digits.
std::string randomToken();
std::string sha256Hex(std::string_view text);
// Compares without leaking where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace services
