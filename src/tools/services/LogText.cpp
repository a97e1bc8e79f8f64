// LogText: escaping of logged values.
#include "tools/services/LogText.h"

#include <algorithm>
#include <cstdio>

namespace services {

// Builds the logged form byte by byte from the first kLoggedText bytes. The cap counts input, so
// 256 newlines become 1024 characters, and bytes from 0x80 up pass unchanged.
std::string printable(std::string_view text)
{
    std::string out;
    for (unsigned char c : text.substr(0, std::min(text.size(), kLoggedText))) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace services
