// JSONNode: the shared JSON tree and its handles: reading that never creates, slots that create what a
// write needs, conversions and comparisons with the game's tolerant rules.
#include "platform/json/JSONNode.h"

#include "platform/json/JSONNodeData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

using Type = JSONNode::Type;
using Data = JSONNode::Data;

// Objects this small are searched key by key; bigger ones build a hash index.
constexpr size_t IndexedObjectSize = 16;

// Three things count as none: no data at all, data that was never given a type, and an explicit
// JSON null.
bool isNoneData(const JSONData& data) {
    return !data || data->type == Type::None || data->type == Type::Null;
}

// What a container stores for a value: a none value becomes an explicit JSON null.
JSONData storable(const JSONNode& value) {
    // The value's data is shared, not copied, so a container and the handle that was stored in it
    // keep seeing each other's later changes.
    const JSONData& data = Data::Of(value);
    if (!data || data->type == Type::None)
        return std::make_shared<Data>(Type::Null);
    return data;
}

// Declared early because the two functions call each other: storing into an empty place
// materializes its container, and materializing a lazy value stores it in its parent.
bool storeAt(SlotPlace& place, JSONData value);

// Turns a none or null value into an empty container of the given type, linking a lazily read value
// into the parent it was read from. False when the value already is something else.
bool materialize(const JSONData& data, Type type) {
    // data must not be null here; callers create it first.
    if (data->type == type)
        return true;
    if (data->type != Type::None && data->type != Type::Null)
        return false;
    data->type = type;
    // The place is taken out of the value before linking. Left there, the child would hold its
    // parent through lazy while the parent holds the child, and neither would be freed.
    if (std::shared_ptr<SlotPlace> place = std::move(data->lazy)) {
        data->lazy.reset();
        storeAt(*place, data);
    }
    return true;
}

// Writes a value where a slot points, creating missing containers on the way. For root["a"]["b"] =
// 1 on an empty root, the value at "a" becomes an object, which stores itself under "a" in root
// and so makes root an object too; then "b" is set. Returns false when the container already has a
// type that can't take the key or index.
bool storeAt(SlotPlace& place, JSONData value) {
    Data& container = *place.container;
    if (container.type == Type::None || container.type == Type::Null)
        materialize(place.container, place.byIndex ? Type::Array : Type::Object);
    if (!place.byIndex) {
        if (container.type != Type::Object)
            return false;
        container.SetMember(place.key, std::move(value));
        return true;
    }
    if (container.type == Type::Array) {
        if (place.index >= 0 && static_cast<size_t>(place.index) < container.items.size()) {
            container.items[place.index] = std::move(value);
        } else {
            // An index outside the array, negative ones included, appends. Writing index 7 of a
            // two-item array puts the value at 2, and the place remembers 2 so that a second write
            // through the same slot replaces it and doesn't append again.
            container.items.push_back(std::move(value));
            place.index = static_cast<int>(container.items.size() - 1);
        }
        return true;
    }
    // An object can be written by position, but only where a member exists, since a new one would
    // have no key.
    if (container.type == Type::Object && place.index >= 0 &&
        static_cast<size_t>(place.index) < container.members.size()) {
        container.members[place.index].value = std::move(value);
        return true;
    }
    return false;
}

// The value at a key or index for reading: null and missing both read as none.
JSONData lookup(const JSONData& container, std::string_view key) {
    if (!container || container->type != Type::Object)
        return nullptr;
    const long position = container->Find(key);
    return position < 0 ? nullptr : container->members[position].value;
}

// Works on arrays and, by member position, on objects. A negative or too large index reads as
// none.
JSONData lookup(const JSONData& container, int index) {
    if (!container || index < 0)
        return nullptr;
    if (container->type == Type::Array && static_cast<size_t>(index) < container->items.size())
        return container->items[index];
    if (container->type == Type::Object && static_cast<size_t>(index) < container->members.size())
        return container->members[index].value;
    return nullptr;
}

// Copies the whole tree, so nothing is shared with the source. The key index isn't copied, because
// Find rebuilds it when needed, and neither is the lazy link, so writes to the copy don't reach
// the original's parent.
JSONData deepCopy(const JSONData& data) {
    if (!data || data->type == Type::None)
        return nullptr;
    auto copy = std::make_shared<Data>(data->type);
    copy->flag = data->flag;
    copy->isInteger = data->isInteger;
    copy->integer = data->integer;
    copy->number = data->number;
    copy->text = data->text;
    copy->members.reserve(data->members.size());
    for (const JSONMember& member : data->members)
        copy->members.push_back({member.key, deepCopy(member.value)});
    copy->items.reserve(data->items.size());
    for (const JSONData& item : data->items)
        copy->items.push_back(deepCopy(item));
    return copy;
}

// Folds only the letters A to Z, which doesn't depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Drops the fraction, so 2.9 gives 2 and -2.9 gives -2. NaN gives 0 and values out of range stop
// at the nearest limit, because casting them directly is undefined in C++.
long long truncateToLong(double value) {
    if (std::isnan(value))
        return 0;
    // As a double this literal rounds up to 2^63, one more than the largest long long, hence the
    // >= below.
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit)
        return std::numeric_limits<long long>::max();
    if (value <= -limit)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

} // namespace

// ---- Data ----

JSONData Data::MakeString(std::string value) {
    auto data = std::make_shared<Data>(Type::String);
    data->text = std::move(value);
    return data;
}

// Keeps the value as a double as well, for code that reads number. The exact value is in integer,
// since a double can't hold each long long above 2^53.
JSONData Data::MakeInteger(long long value) {
    auto data = std::make_shared<Data>(Type::Number);
    data->isInteger = true;
    data->integer = value;
    data->number = static_cast<double>(value);
    return data;
}

JSONData Data::MakeDouble(double value) {
    auto data = std::make_shared<Data>(Type::Number);
    data->number = value;
    return data;
}

// Returns the member's position, or -1. Up to 16 members are scanned; from 17 on the first lookup
// builds a hash index that later ones reuse.
long Data::Find(std::string_view key) const {
    if (members.size() > IndexedObjectSize) {
        if (!index) {
            index = std::make_unique<JSONKeyIndex>();
            index->reserve(members.size());
            // emplace keeps the first entry for a key, so with duplicate keys the index finds the
            // same member as the plain scan.
            for (size_t i = 0; i < members.size(); ++i)
                index->emplace(members[i].key, i);
        }
        auto it = index->find(key);
        return it == index->end() ? -1 : static_cast<long>(it->second);
    }
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].key == key)
            return static_cast<long>(i);
    return -1;
}

// Replaces the value in place when the key exists, so the member keeps its position; a new key
// goes to the end.
void Data::SetMember(std::string_view key, JSONData value) {
    const long position = Find(key);
    if (position >= 0) {
        members[position].value = std::move(value);
        return;
    }
    members.push_back({std::string(key), std::move(value)});
    // Find may have built the index just above, so a new member has to be entered or later lookups
    // would miss it.
    if (index)
        index->emplace(members.back().key, members.size() - 1);
}

// Same as the other overload, except that a new key's text is moved in. The move comes after the
// lookup, which still needs the text.
void Data::SetMember(std::string&& key, JSONData value) {
    const long position = Find(key);
    if (position >= 0) {
        members[position].value = std::move(value);
        return;
    }
    members.push_back({std::move(key), std::move(value)});
    if (index)
        index->emplace(members.back().key, members.size() - 1);
}

void Data::EraseMember(size_t position) {
    members.erase(members.begin() + static_cast<long>(position));
    index.reset(); // later positions moved; rebuilt on the next lookup
}

// ---- construction ----

JSONNode::JSONNode(const char* text) : d(text ? Data::MakeString(text) : nullptr) {}
JSONNode::JSONNode(std::string text) : d(Data::MakeString(std::move(text))) {}
JSONNode::JSONNode(std::string_view text) : d(Data::MakeString(std::string(text))) {}
JSONNode::JSONNode(int number) : d(Data::MakeInteger(number)) {}
JSONNode::JSONNode(long number) : d(Data::MakeInteger(number)) {}
JSONNode::JSONNode(long long number) : d(Data::MakeInteger(number)) {}
JSONNode::JSONNode(unsigned number) : d(Data::MakeInteger(number)) {}
JSONNode::JSONNode(unsigned long number) : JSONNode(static_cast<unsigned long long>(number)) {}
// Values above the largest long long don't fit the integer form and are kept as doubles, which
// rounds them: 18446744073709551615 becomes 2^64.
JSONNode::JSONNode(unsigned long long number)
    : d(number <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())
            ? Data::MakeInteger(static_cast<long long>(number))
            : Data::MakeDouble(static_cast<double>(number))) {}
JSONNode::JSONNode(double number) : d(Data::MakeDouble(number)) {}
JSONNode::JSONNode(bool flag) : d(std::make_shared<Data>(Type::Bool)) { d->flag = flag; }

JSONNode::JSONNode(float number) {
    // A float widened as is prints its binary noise (0.1f is 0.100000001490116...); the shortest text
    // that reads back as the same float is what the game meant.
    char buffer[32];
    // to_chars writes no terminating zero, so the text's length comes from the returned pointer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    double value = number;
    long long integer = 0;
    bool isInteger = false;
    // Infinity and NaN have no JSON number text to read back, so they keep the plainly widened
    // value.
    if (std::isfinite(number))
        ParseNumberText(std::string_view(buffer, result.ptr - buffer), value, integer, isInteger);
    // The number is stored as a double even when the text read back as an integer.
    d = Data::MakeDouble(value);
}

JSONNode JSONNode::NewObject() { return JSONNode(std::make_shared<Data>(Type::Object)); }
JSONNode JSONNode::NewArray() { return JSONNode(std::make_shared<Data>(Type::Array)); }
// Unlike a default-made node, this one has data of its own and its type is Null, so both IsNull
// and IsNone are true for it.
JSONNode JSONNode::NewNull() { return JSONNode(std::make_shared<Data>(Type::Null)); }

// ---- type ----

JSONNode::Type JSONNode::GetType() const { return d ? d->type : Type::None; }
// True for an explicit null too, while IsNull is true only for that.
bool JSONNode::IsNone() const { return isNoneData(d); }
bool JSONNode::IsObject() const { return GetType() == Type::Object; }
bool JSONNode::IsArray() const { return GetType() == Type::Array; }
bool JSONNode::IsString() const { return GetType() == Type::String; }
bool JSONNode::IsNumber() const { return GetType() == Type::Number; }
bool JSONNode::IsBool() const { return GetType() == Type::Bool; }
bool JSONNode::IsNull() const { return GetType() == Type::Null; }

// ---- access ----

JSONNode::Slot JSONNode::operator[](std::string_view key) {
    if (!d)
        d = std::make_shared<Data>(); // a none handle needs an identity for a write through it to land in
    auto place = std::make_shared<SlotPlace>(SlotPlace{d, std::string(key), 0, false});
    JSONData found = lookup(d, key);
    // A stored null is also replaced by fresh data here, and stays in the container until a write
    // overwrites it.
    if (isNoneData(found)) {
        found = std::make_shared<Data>();
        found->lazy = place;
    }
    return Slot(JSONNode(std::move(found)), std::move(place));
}

JSONNode::Slot JSONNode::operator[](const char* key) { return (*this)[std::string_view(key ? key : "")]; }

JSONNode::Slot JSONNode::operator[](int index) {
    if (!d)
        d = std::make_shared<Data>();
    auto place = std::make_shared<SlotPlace>(SlotPlace{d, std::string(), index, true});
    JSONData found = lookup(d, index);
    if (isNoneData(found)) {
        found = std::make_shared<Data>();
        found->lazy = place;
    }
    return Slot(JSONNode(std::move(found)), std::move(place));
}

// Reads without creating anything, so it works on a const node. Missing and null both come back as
// an empty handle; HasKey tells them apart.
JSONNode JSONNode::Get(std::string_view key) const {
    JSONData found = lookup(d, key);
    return isNoneData(found) ? JSONNode() : JSONNode(std::move(found));
}

JSONNode JSONNode::At(int index) const {
    JSONData found = lookup(d, index);
    return isNoneData(found) ? JSONNode() : JSONNode(std::move(found));
}

// ---- conversions ----

std::string JSONNode::Value() const {
    // None, null, objects and arrays give an empty string.
    switch (GetType()) {
    case Type::String:
        return d->text;
    case Type::Bool:
        return d->flag ? "true" : "false";
    case Type::Number: {
        std::string out;
        AppendNumber(out, *d, false);
        return out;
    }
    default:
        return std::string();
    }
}

// Reads numbers and strings that hold a number, dropping any fraction. Integers are returned
// exactly, without passing through a double.
long long JSONNode::AsLong() const {
    if (IsNumber())
        return d->isInteger ? d->integer : truncateToLong(d->number);
    if (!IsString())
        return 0; // bools and containers have no number text
    double value = 0;
    long long integer = 0;
    bool isInteger = false;
    if (!ParseNumberText(d->text, value, integer, isInteger))
        return 0;
    return isInteger ? integer : truncateToLong(value);
}

// Limits the value to the range of int, where a plain cast would wrap: 3000000000 gives
// 2147483647.
int JSONNode::AsInt() const {
    const long long value = AsLong();
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Integers beyond 2^53 may be rounded here; AsLong keeps them exact.
double JSONNode::AsDouble() const {
    if (IsNumber())
        return d->isInteger ? static_cast<double>(d->integer) : d->number;
    if (!IsString())
        return 0;
    double value = 0;
    long long integer = 0;
    bool isInteger = false;
    return ParseNumberText(d->text, value, integer, isInteger) ? value : 0;
}

float JSONNode::AsFloat() const { return static_cast<float>(AsDouble()); }

// The rule is about text, not value: the number 0 and the string "0" are true, while "", "False",
// none and containers are false.
bool JSONNode::AsBool() const {
    switch (GetType()) {
    case Type::Bool:
        return d->flag;
    case Type::Number:
        return true; // its text is never empty
    case Type::String:
        if (equalsIgnoringCase(d->text, "false"))
            return false;
        return !d->text.empty();
    default:
        return false;
    }
}

// ---- containers ----

int JSONNode::Count() const {
    if (IsObject())
        return static_cast<int>(d->members.size());
    if (IsArray())
        return static_cast<int>(d->items.size());
    return 0;
}

// True for a member whose value is null, although Get returns none for it.
bool JSONNode::HasKey(std::string_view key) const { return IsObject() && d->Find(key) >= 0; }

std::vector<std::string> JSONNode::Keys() const {
    std::vector<std::string> keys;
    if (IsObject()) {
        keys.reserve(d->members.size());
        for (const JSONMember& member : d->members)
            keys.push_back(member.key);
    }
    return keys;
}

// The list is a snapshot, so the container can change while a caller walks it. The handles share
// data with the tree, so filling a child object through one changes the tree.
std::vector<JSONNode> JSONNode::Children() const {
    std::vector<JSONNode> children;
    if (IsObject()) {
        children.reserve(d->members.size());
        for (const JSONMember& member : d->members)
            children.push_back(JSONNode(member.value));
    } else if (IsArray()) {
        children.reserve(d->items.size());
        for (const JSONData& item : d->items)
            children.push_back(JSONNode(item));
    }
    return children;
}

// A none or null node becomes an array first, and is linked into its parent if it was read lazily.
// A node that already holds something other than an array is left as it is and the value is
// dropped.
void JSONNode::Add(const JSONNode& value) {
    if (!d)
        d = std::make_shared<Data>();
    if (materialize(d, Type::Array))
        d->items.push_back(storable(value));
}

void JSONNode::Add(std::string_view key, const JSONNode& value) { Set(key, value); }

// Follows the same rule as Add, with an object in place of the array: on a string or an array the
// call has no effect.
void JSONNode::Set(std::string_view key, const JSONNode& value) {
    if (!d)
        d = std::make_shared<Data>();
    if (materialize(d, Type::Object))
        d->SetMember(key, storable(value));
}

// Shares storeAt's index rules: an array appends when the index is out of range, and an object
// only replaces an existing member.
void JSONNode::Set(int index, const JSONNode& value) {
    if (!d)
        d = std::make_shared<Data>();
    SlotPlace place{d, std::string(), index, true};
    storeAt(place, storable(value));
}

JSONNode JSONNode::Remove(std::string_view key) {
    if (!IsObject())
        return JSONNode();
    const long position = d->Find(key);
    if (position < 0)
        return JSONNode();
    // The handle is made before erasing, so the value outlives its place in the container and can
    // be returned.
    JSONNode removed(d->members[position].value);
    d->EraseMember(static_cast<size_t>(position));
    return removed;
}

JSONNode JSONNode::Remove(int index) {
    if (index < 0)
        return JSONNode();
    if (IsArray() && static_cast<size_t>(index) < d->items.size()) {
        JSONNode removed(d->items[index]);
        d->items.erase(d->items.begin() + index);
        return removed;
    }
    if (IsObject() && static_cast<size_t>(index) < d->members.size()) {
        JSONNode removed(d->members[index].value);
        d->EraseMember(static_cast<size_t>(index));
        return removed;
    }
    return JSONNode();
}

// Looks for the same data, not an equal value, so a separate node with the same text isn't found.
// Only the first match is removed.
bool JSONNode::Remove(const JSONNode& child) {
    if (!child.d)
        return false;
    if (IsArray()) {
        auto it = std::find(d->items.begin(), d->items.end(), child.d);
        if (it == d->items.end())
            return false;
        d->items.erase(it);
        return true;
    }
    if (IsObject()) {
        for (size_t i = 0; i < d->members.size(); ++i) {
            if (d->members[i].value == child.d) {
                d->EraseMember(i);
                return true;
            }
        }
    }
    return false;
}

// Empties a container but keeps its type, and each handle that shares the data sees it empty.
// Strings, numbers and bools keep their value.
void JSONNode::Clear() {
    if (!d)
        return;
    d->members.clear();
    d->items.clear();
    d->index.reset();
}

JSONNode JSONNode::Clone() const { return JSONNode(deepCopy(d)); }

// Compares identity, not content. Two handles without data count as the same.
bool JSONNode::SameAs(const JSONNode& other) const { return d == other.d; }

// ---- comparisons ----

bool JSONNode::operator==(int number) const { return *this == static_cast<long long>(number); }

bool JSONNode::operator==(long long number) const {
    if (IsNumber()) {
        if (d->isInteger)
            return d->integer == number;
        // Besides having no fraction, the double must match in both directions. 1e30 truncates to
        // the largest long long but isn't equal to it, which the last test catches. 2^53 and 2^53
        // + 1 look alike as doubles, and the truncated comparison tells them apart.
        return d->number == std::trunc(d->number) && truncateToLong(d->number) == number &&
               d->number == static_cast<double>(number);
    }
    if (!IsString())
        return false;
    double value = 0;
    long long integer = 0;
    bool isInteger = false;
    if (!ParseNumberText(d->text, value, integer, isInteger))
        return false;
    return isInteger ? integer == number : value == static_cast<double>(number);
}

// Larger values are compared as doubles, the form in which the constructor stores them.
bool JSONNode::operator==(unsigned long long number) const {
    if (number <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return *this == static_cast<long long>(number);
    return *this == static_cast<double>(number);
}

bool JSONNode::operator==(double number) const {
    if (IsNumber())
        return (d->isInteger ? static_cast<double>(d->integer) : d->number) == number;
    if (!IsString())
        return false;
    double value = 0;
    long long integer = 0;
    bool isInteger = false;
    return ParseNumberText(d->text, value, integer, isInteger) && value == number;
}

// Numbers are never equal to a bool. Strings match "true" or "false" in any case.
bool JSONNode::operator==(bool flag) const {
    if (IsBool())
        return d->flag == flag;
    if (IsString())
        return equalsIgnoringCase(d->text, flag ? "true" : "false");
    return false;
}

bool JSONNode::operator==(std::string_view text) const {
    switch (GetType()) {
    case Type::String:
        return d->text == text;
    case Type::Number:
    case Type::Bool:
        return Value() == text;
    default:
        return false;
    }
}

// The type on the right picks the rule, so the order of the operands can matter: the string "TRUE"
// equals the bool true when the bool is on the right, but with the string on the right the bool is
// compared as the text "true" and differs.
bool JSONNode::operator==(const JSONNode& other) const {
    if (d == other.d)
        return true;
    // None and null equal each other and nothing else.
    if (IsNone() || other.IsNone())
        return IsNone() && other.IsNone();
    switch (other.GetType()) {
    case Type::Number:
        return other.d->isInteger ? *this == other.d->integer : *this == other.d->number;
    case Type::String:
        return *this == std::string_view(other.d->text);
    case Type::Bool:
        return *this == other.d->flag;
    default:
        return false; // containers are equal only to themselves
    }
}

// ---- Slot ----

JSONNode::Slot::Slot(JSONNode value, std::shared_ptr<SlotPlace> where)
    : JSONNode(std::move(value)), place(std::move(where)) {}

// Stores into the container the slot came from, creating it if needed; assigning none stores a
// JSON null. If the container can't take the value, the slot keeps what it had.
JSONNode::Slot& JSONNode::Slot::operator=(const JSONNode& value) {
    JSONData stored = storable(value);
    if (storeAt(*place, stored))
        d = std::move(stored);
    return *this;
}

// Makes the slot an empty container and links it into the tree without writing a member. A value
// that already has another type stays unchanged.
JSONNode& JSONNode::Slot::materialize(Type containerType) {
    platform::materialize(d, containerType);
    return *this;
}

// The base operator works on the slot's own data, which carries the link to its parent, so chained
// indexing can create the levels in between when the last one is written.
JSONNode::Slot JSONNode::Slot::operator[](std::string_view key) { return JSONNode::operator[](key); }

JSONNode::Slot JSONNode::Slot::operator[](int index) { return JSONNode::operator[](index); }

} // namespace platform
