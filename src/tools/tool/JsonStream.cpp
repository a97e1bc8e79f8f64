// JsonStream: buffered compact JSON on stdout.
#include "tools/tool/JsonStream.h"

#include "platform/json/JSONNode.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tool {

JsonStream::~JsonStream()
{
    flush();
}

JsonStream& JsonStream::raw(std::string_view text)
{
    buffer.append(text);
    spill();
    return *this;
}

JsonStream& JsonStream::number(long long value)
{
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    buffer.append(digits, result.ptr);
    spill();
    return *this;
}

JsonStream& JsonStream::number(double value)
{
    // JSON has no infinities or NaN; like the JSON value, print them as null.
    if (!std::isfinite(value))
        return raw("null");
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return number((long long)value);
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    buffer.append(digits, result.ptr);
    spill();
    return *this;
}

JsonStream& JsonStream::text(std::string_view value)
{
    // Escaping is the JSON value's, so texts read the same as everywhere else in the game.
    buffer.append(platform::JSONNode(value).ToString());
    spill();
    return *this;
}

void JsonStream::spill()
{
    if (buffer.size() >= (1u << 20))
        flush();
}

void JsonStream::flush()
{
    if (!buffer.empty()) {
        std::fwrite(buffer.data(), 1, buffer.size(), stdout);
        buffer.clear();
    }
    std::fflush(stdout);
}

} // namespace tool
