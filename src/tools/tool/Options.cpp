// Options: option parsing for the tool's commands.
#include "tools/tool/Options.h"

#include <cmath>
#include <cstdlib>

namespace tool {

// Each getter searches args, removes what it matched and returns it, so the list shrinks to what
// no one asked for and Done throws if anything is left. Options with a value must be taken before
// Positional: in "--key abc song.mid" it would otherwise return abc. The first match wins, and a
// repeated option stays behind for Done to report.
bool Options::Flag(const std::string& name)
{
    for (auto it = args.begin(); it != args.end(); ++it)
        if (*it == name) {
            args.erase(it);
            return true;
        }
    return false;
}

std::optional<std::string> Options::Value(const std::string& name)
{
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == name) {
            if (it + 1 == args.end())
                throw UsageError(name + " needs a value");
            std::string value = *(it + 1);
            args.erase(it, it + 2);
            return value;
        }
        // rfind at position 0 is a prefix test. "--in=a=b" gives "a=b", and "--in=" gives an empty
        // value.
        if (it->rfind(name + "=", 0) == 0) {
            std::string value = it->substr(name.size() + 1);
            args.erase(it);
            return value;
        }
    }
    return std::nullopt;
}

double Options::Number(const std::string& name, double fallback)
{
    std::optional<std::string> text = Value(name);
    if (!text)
        return fallback;
    char* end = nullptr;
    double value = std::strtod(text->c_str(), &end);
    // "12x" fails because strtod stops at the x, and "inf" and "nan" parse but are not finite.
    if (text->empty() || *end != '\0' || !std::isfinite(value))
        throw UsageError(name + " needs a number, not '" + *text + "'");
    return value;
}

std::string Options::Positional(const std::string& what)
{
    for (auto it = args.begin(); it != args.end(); ++it)
        if (it->size() < 2 || it->rfind("--", 0) != 0) {
            std::string value = *it;
            args.erase(it);
            return value;
        }
    throw UsageError("missing " + what);
}

void Options::Done() const
{
    if (!args.empty())
        throw UsageError("unexpected argument '" + args.front() + "'");
}

} // namespace tool
