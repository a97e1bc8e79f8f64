// JsonStream: compact JSON written straight to stdout, for outputs too large to build as a JSONNode
// tree first (a 10 MB MIDI file has millions of events). Numbers and texts read exactly as
// JSONNode::ToString would print them.
#pragma once

#include <string>
#include <string_view>

namespace tool {

class JsonStream {
public:
    ~JsonStream();
    JsonStream& raw(std::string_view text); // punctuation and keys: {"Name":
    JsonStream& number(long long value);
    JsonStream& number(double value);         // shortest form that reads back to the same double
    JsonStream& text(std::string_view value); // a JSON string, escaped
    void flush();

private:
    void spill();
    std::string buffer;
};

} // namespace tool
