// JSONText: JSONNode's text side. Parsing runs nlohmann-json's SAX parser straight into our tree (no
// intermediate document, so the often-read catalogue files cost one pass); writing is our own compact form.
#include "platform/json/JSONNodeData.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace platform {
namespace {

using json = nlohmann::json;

// Builds the tree from parser events; a container is linked into its parent as soon as it opens.
class TreeBuilder {
public:
    // The top-level value, which stays null until the first event delivers one; Parse reads that
    // as a failed parse.
    JSONData root;

    bool null() { return put(std::make_shared<JSONNode::Data>(JSONNode::Type::Null)); }
    bool boolean(bool value) {
        auto data = std::make_shared<JSONNode::Data>(JSONNode::Type::Bool);
        data->flag = value;
        return put(std::move(data));
    }
    bool number_integer(json::number_integer_t value) { return put(JSONNode::Data::MakeInteger(value)); }
    // The parser reports non-negative integers here and negative ones through number_integer. A
    // value up to 9223372036854775807 stays an exact integer; a larger one, such as
    // 18446744073709551615, is kept as the nearest double.
    bool number_unsigned(json::number_unsigned_t value) {
        if (value <= static_cast<json::number_unsigned_t>(std::numeric_limits<long long>::max()))
            return put(JSONNode::Data::MakeInteger(static_cast<long long>(value)));
        return put(JSONNode::Data::MakeDouble(static_cast<double>(value)));
    }
    bool number_float(json::number_float_t value, const json::string_t&) {
        return put(JSONNode::Data::MakeDouble(value));
    }
    // The parser hands over its own buffer by non-const reference, so the text can be moved out
    // instead of copied.
    bool string(json::string_t& value) { return put(JSONNode::Data::MakeString(std::move(value))); }
    bool binary(json::binary_t&) { return false; } // never produced by JSON text
    bool start_object(std::size_t) { return open(JSONNode::Type::Object); }
    // Holds the key until its value arrives; put or open follows before the next key event.
    bool key(json::string_t& value) {
        pendingKey = std::move(value);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JSONNode::Type::Array); }
    bool end_array() { return close(); }
    // Returning false makes sax_parse report failure instead of throwing, and Parse then drops the
    // partial tree.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // The containers still being filled, outermost first; the back one receives the next value.
    std::vector<JSONData> open_;
    // One key is enough for all depths: a nested container uses it up when it is linked into its
    // parent, before its own keys arrive.
    std::string pendingKey;

    // Links a finished scalar or a just-opened container into the innermost open container, or
    // makes it the root when none is open. A repeated key goes through SetMember, so
    // {"a":1,"b":2,"a":3} ends as a=3, b=2, with "a" still first.
    bool put(JSONData value) {
        if (open_.empty()) {
            root = std::move(value);
            return true;
        }
        JSONNode::Data& parent = *open_.back();
        if (parent.type == JSONNode::Type::Array)
            parent.items.push_back(std::move(value));
        else
            parent.SetMember(std::move(pendingKey), std::move(value));
        return true;
    }
    // With 512 containers open, the next one is refused and the whole parse fails. The limit also
    // bounds the recursion of write over a parsed tree.
    bool open(JSONNode::Type type) {
        if (open_.size() >= static_cast<size_t>(JSONNode::MaxParseDepth))
            return false;
        auto data = std::make_shared<JSONNode::Data>(type);
        // Must run before the push: put links into open_.back(), so pushing first would make the
        // container its own child. The tree and open_ share the same Data, so children added later
        // show up in the tree.
        put(data);
        open_.push_back(std::move(data));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
};

// The length of the valid UTF-8 sequence starting at p, or 0 (overlong forms, surrogates and values
// past U+10FFFF are not valid).
size_t utf8Length(const unsigned char* p, size_t available) {
    // Callers must pass at least one available byte. C0 and C1 could only start overlong forms and
    // F5 to FF only values past the Unicode range, so the lead-byte ranges below leave them out.
    const unsigned char c = p[0];
    size_t length;
    unsigned min;
    unsigned code;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, min = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, min = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (length > available)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (p[i] & 0x3F);
    }
    // The minimum catches overlong forms the lead byte lets through: E0 9F BF decodes to 0x7FF,
    // below 0x800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void appendEscapedByte(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
    out.append(escape, sizeof escape);
}

// UTF-8 is written as is. A byte that is not part of valid UTF-8 (Latin-1 text from an old MIDI file)
// is written as the character of the same number, so the output is always valid JSON.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t run = 0; // start of the bytes copied unchanged
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (size_t length = utf8Length(p + i, n - i)) {
                i += length;
                continue;
            }
        }
        // Flushes the unchanged bytes before the one to escape. For a"b, this copies a, the switch
        // adds the escaped quote, run moves to 2, and the final append copies b.
        out.append(text.data() + run, i - run);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        // Reached by control characters without a short escape and by bytes that start no valid
        // UTF-8 sequence.
        default:
            appendEscapedByte(out, c);
            break;
        }
        // Skips only the escaped byte, so the bytes after a broken lead byte are examined afresh.
        run = ++i;
    }
    out.append(text.data() + run, n - run);
    out += '"';
}

// Recurses once per nesting level. A null pointer is a default-constructed handle and prints like
// a stored null.
void write(std::string& out, const JSONNode::Data* data) {
    if (!data) {
        out += "null";
        return;
    }
    switch (data->type) {
    case JSONNode::Type::None:
    case JSONNode::Type::Null:
        out += "null";
        break;
    case JSONNode::Type::Bool:
        out += data->flag ? "true" : "false";
        break;
    case JSONNode::Type::Number:
        AppendNumber(out, *data, true);
        break;
    case JSONNode::Type::String:
        appendQuoted(out, data->text);
        break;
    case JSONNode::Type::Array: {
        out += '[';
        bool first = true;
        for (const JSONData& item : data->items) {
            if (!first)
                out += ',';
            first = false;
            write(out, item.get());
        }
        out += ']';
        break;
    }
    case JSONNode::Type::Object: {
        out += '{';
        bool first = true;
        for (const JSONMember& member : data->members) {
            if (!first)
                out += ',';
            first = false;
            appendQuoted(out, member.key);
            out += ':';
            write(out, member.value.get());
        }
        out += '}';
        break;
    }
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Up to this size a double holds every integer exactly, and the cast to long long in AppendNumber
// cannot overflow.
constexpr double MaxExactInteger = 9007199254740992.0; // 2^53

} // namespace

JSONNode JSONNode::Parse(std::string_view text) {
    TreeBuilder builder;
    bool ok = false;
    try {
        // Takes a pointer range, so the view needs no terminator. Anything but blanks after the
        // first complete value fails the parse.
        ok = json::sax_parse(text.data(), text.data() + text.size(), &builder);
    } catch (const std::exception&) {
        ok = false; // a broken file reads as absent, whatever the parser thought of it
    }
    if (!ok || !builder.root)
        return JSONNode();
    // A lone scalar such as 12 is valid for the parser but is turned away here.
    if (builder.root->type != Type::Object && builder.root->type != Type::Array)
        return JSONNode();
    return JSONNode(std::move(builder.root));
}

std::string JSONNode::ToString() const {
    std::string out;
    write(out, d.get());
    return out;
}

void AppendNumber(std::string& out, const JSONNode::Data& number, bool forJson) {
    // Large enough for both forms: a long long needs at most 20 characters, a shortest double 24.
    char buffer[32];
    std::to_chars_result result;
    if (number.isInteger) {
        result = std::to_chars(buffer, buffer + sizeof buffer, number.integer);
    } else if (!std::isfinite(number.number)) {
        // JSON has no word for these; the text form keeps them readable by AsDouble.
        if (forJson)
            out += "null";
        else
            out += std::isnan(number.number) ? "NaN" : number.number > 0 ? "Infinity" : "-Infinity";
        return;
    } else if (number.number == std::trunc(number.number) && std::fabs(number.number) <= MaxExactInteger) {
        // Going through an integer keeps whole numbers free of exponents: 100000.0 prints as
        // 100000, where to_chars on the double would choose 1e+05.
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number.number));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, number.number);
    }
    out.append(buffer, result.ptr);
}

// Tries an exact integer first, then a double. The outputs are written only on success, and
// integer only when isInteger comes back true.
bool ParseNumberText(std::string_view text, double& value, long long& integer, bool& isInteger) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // from_chars rejects a leading plus, so one is dropped. The plus in "+-5" stays, which makes
    // that text fail instead of reading as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    long long asInteger = 0;
    auto intResult = std::from_chars(begin, end, asInteger);
    // Both checks matter: "12.7" stops at the point and "9223372036854775808" overflows, and each
    // goes on to the double attempt.
    if (intResult.ec == std::errc() && intResult.ptr == end) {
        integer = asInteger;
        value = static_cast<double>(asInteger);
        isInteger = true;
        return true;
    }
    double asDouble = 0;
    auto doubleResult = std::from_chars(begin, end, asDouble);
    // Rejects trailing characters, as in "12abc", and text with no number at all, where the
    // pointer stays at the start.
    if (doubleResult.ptr != end)
        return false;
    // "1e999" becomes infinity and "1e-999" becomes 0. The copy into a string gives strtod the
    // terminator that a view lacks.
    if (doubleResult.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it does not fit; strtod gives the infinity or the 0.
        asDouble = std::strtod(std::string(text).c_str(), nullptr);
    } else if (doubleResult.ec != std::errc()) {
        return false;
    }
    value = asDouble;
    isInteger = false;
    return true;
}

} // namespace platform
