// JSONNode: the game's dynamic JSON value (records, files, replies), a shared handle with reference
// semantics: copies of a node see and make the same changes. Parsing uses nlohmann-json's SAX parser
// inside JSONNode.cpp only; the tree and its text form are our own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class JSONNode {
public:
    enum class Type { None, Null, Object, Array, String, Number, Bool };
    class Slot;

    // A default node is "none": what a missing key reads as. It compares equal to nullptr.
    JSONNode() = default;
    JSONNode(std::nullptr_t) {}
    JSONNode(const char* text);
    JSONNode(std::string text);
    JSONNode(std::string_view text);
    JSONNode(int number);
    JSONNode(long number);
    JSONNode(long long number);
    JSONNode(unsigned number);
    JSONNode(unsigned long number);
    JSONNode(unsigned long long number);
    JSONNode(float number); // kept as its shortest float text reads back, so 0.1f prints "0.1"
    JSONNode(double number);
    JSONNode(bool flag);

    static JSONNode NewObject();
    static JSONNode NewArray();
    static JSONNode NewNull(); // an explicit JSON null (reads as none, serialises as null)

    // Text that is not a JSON object or array gives a none node (every key reads as absent). So does
    // text nested deeper than MaxParseDepth, which no file of the game comes near.
    static constexpr int MaxParseDepth = 512;
    static JSONNode Parse(std::string_view text);

    Type GetType() const;
    bool IsNone() const;   // none or JSON null: "compares equal to none"
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;
    bool IsNull() const;   // a stored JSON null

    // Reading never creates anything. A missing key, an index out of range or a JSON null gives a
    // none node; writing through the returned slot creates the key (and missing parents). An index
    // on an object reads its n-th value. Writing an index past the end of an array appends; writes
    // into a string, number or bool are dropped. A none or null node written through becomes the
    // object or array the write needs.
    Slot operator[](std::string_view key);
    Slot operator[](const char* key);
    Slot operator[](int index);
    JSONNode Get(std::string_view key) const;
    JSONNode At(int index) const;

    // Conversions, as the game uses them.
    std::string Value() const;          // the text: strings as themselves, numbers and bools as JSON text, none as ""
    int AsInt() const;                  // parses Value() as a double and truncates ("12.7" gives 12); 0 when empty or not a number
    long long AsLong() const;
    float AsFloat() const;
    double AsDouble() const;
    bool AsBool() const;                // bool as itself; "true"/"false" any case; other non-empty text true

    int Count() const;                  // children of an object or array, else 0
    bool HasKey(std::string_view key) const;      // true for a key holding JSON null too
    std::vector<std::string> Keys() const;        // in first-insertion order
    std::vector<JSONNode> Children() const;       // the values, in order (handles to the live children)

    // Storing a none value stores JSON null. A none node becomes the array or object it is used as.
    void Add(const JSONNode& value);                      // append to an array (a none node becomes an array)
    void Add(std::string_view key, const JSONNode& value); // set a key of an object (an existing key keeps its place)
    void Set(std::string_view key, const JSONNode& value);
    void Set(int index, const JSONNode& value);           // replaces; an index past the end appends
    JSONNode Remove(std::string_view key);                // returns the removed value, none when absent
    JSONNode Remove(const char* key) { return Remove(std::string_view(key)); }
    JSONNode Remove(const std::string& key) { return Remove(std::string_view(key)); }
    JSONNode Remove(int index);                           // later elements shift down
    bool Remove(const JSONNode& child);                   // removes that very child (by identity)
    void Clear();

    // Compact JSON text. Integers print without a decimal point, other numbers in the shortest form
    // that reads back to the same double. A none node prints as "null".
    std::string ToString() const;

    JSONNode Clone() const;                 // deep copy
    bool SameAs(const JSONNode& other) const; // the same underlying value (identity)

    // Equality with none, numbers, bools and texts as the game compares them. Numbers travel as text,
    // so a string whose whole text is a number equals that number; a number or bool equals its text;
    // the texts "true"/"false" (any case) equal the bools. A none node equals only none.
    bool operator==(std::nullptr_t) const { return IsNone(); }
    bool operator==(int number) const;
    bool operator==(long number) const { return *this == static_cast<long long>(number); }
    bool operator==(long long number) const;
    bool operator==(unsigned number) const { return *this == static_cast<long long>(number); }
    bool operator==(unsigned long number) const { return *this == static_cast<unsigned long long>(number); }
    bool operator==(unsigned long long number) const;
    bool operator==(double number) const;
    bool operator==(bool flag) const;
    bool operator==(std::string_view text) const;
    bool operator==(const std::string& text) const { return *this == std::string_view(text); }
    bool operator==(const char* text) const { return *this == std::string_view(text); }
    bool operator==(const JSONNode& other) const; // same identity, or both none, or equal scalars

    struct Data;

protected:
    explicit JSONNode(std::shared_ptr<Data> data) : d(std::move(data)) {}
    std::shared_ptr<Data> d;
    friend struct Data;
};

// What operator[] returns: the value at a key or index, readable as a JSONNode, plus the place it
// came from, so that `node["a"]["b"] = 1` writes into node (creating "a" when missing).
// Assigning a Slot to a plain JSONNode variable copies the handle; later assignments to that variable
// rebind it and never write into the parent.
class JSONNode::Slot : public JSONNode {
public:
    Slot(const Slot&) = default;
    Slot& operator=(const JSONNode& value);
    Slot& operator=(const Slot& value) { return *this = static_cast<const JSONNode&>(value); }
    template <typename T>
    Slot& operator=(const T& value) { return *this = JSONNode(value); }

    Slot operator[](std::string_view key);
    Slot operator[](const char* key) { return (*this)[std::string_view(key)]; }
    Slot operator[](int index);

private:
    friend class JSONNode;
    Slot(JSONNode value, std::shared_ptr<struct SlotPlace> place);
    JSONNode& materialize(Type containerType); // creates this slot's value in its parent when missing
    std::shared_ptr<struct SlotPlace> place;
};

} // namespace platform
