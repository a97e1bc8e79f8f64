// Options: the arguments of one tambrel-tool command, taken option by option so that whatever is
// left over (an unknown option, a stray argument) is reported instead of ignored.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tool {

// A command line the command cannot run with; main prints it with the command's usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Options {
public:
    explicit Options(std::vector<std::string> args) : args(std::move(args)) {}

    bool Flag(const std::string& name);                        // "--encrypted"
    std::optional<std::string> Value(const std::string& name); // "--in FILE" or "--in=FILE"
    double Number(const std::string& name, double fallback);   // a value that must be a number
    std::string Positional(const std::string& what);           // the next plain argument, required
    void Done() const;                                         // fails on anything not taken

private:
    std::vector<std::string> args;
};

} // namespace tool
