// Fuzz target: any bytes given to the JSON reader (every reply, record and file the game reads goes
// through it) end in a value or in none; anything else (a crash, an exception, a sanitizer report,
// a parse that never ends) is a bug. What is read writes back as text that reads as the same value.
#include "platform/json/JSONNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::JSONNode value = platform::JSONNode::Parse(text);
    if (value.IsNone())
        return 0;
    const std::string written = value.ToString();
    const platform::JSONNode again = platform::JSONNode::Parse(written);
    if (again.IsNone() || again.ToString() != written)
        __builtin_trap();
    // The reads the game makes of a record: keys, counts, texts and numbers of every child.
    for (const std::string& key : value.Keys()) {
        const platform::JSONNode child = value.Get(key);
        (void)child.Value();
        (void)child.AsInt();
        (void)child.AsDouble();
        (void)child.AsBool();
    }
    for (int i = 0; i < value.Count() && i < 64; ++i)
        (void)value.At(i).Value();
    return 0;
}
