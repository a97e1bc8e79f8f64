// JSONNode: missing values, conversions, comparisons, shared handles, lazy creation, order and text form.
#include "platform/json/JSONNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using platform::JSONNode;

namespace {

// Checks how a JSONNode behaves as a handle to a JSON value: what missing values read as, how
// types convert and compare, and when a write creates something. Reading a missing key, a missing
// index or a null gives a none value and leaves the document alone, while assigning through the
// same expression builds the containers on the way. Handles share their value, so a change made
// through one shows in the others, and Clone() is the way to a separate copy. Whole structures are
// compared through ToString(), which keeps keys in insertion order.
JSONNode record() {
    return JSONNode::Parse(
        R"({"IdMusic":"12","Name":"Song","Level":3,"isReward":true,"gone":null,"list":[1,2,3]})");
}

} // namespace

TEST(JSONNodeMissing, MissingKeyIndexAndNullReadAsNone) {
    JSONNode n = record();
    struct Case {
        const char* what;
        JSONNode value;
    };
    // The rows reach none by different routes: a key or index that isn't there, a key asked of an
    // array or a string, a stored JSON null and a handle made empty. The checks below are the same
    // for them, so a caller needn't know which one it met.
    for (const Case& c : std::vector<Case>{{"missing key", n["nope"]},
                                           {"json null", n["gone"]},
                                           {"index past end", n["list"][3]},
                                           {"negative index", n["list"][-1]},
                                           {"key of array", n["list"]["a"]},
                                           {"key of string", n["Name"]["a"]},
                                           {"Get missing", n.Get("nope")},
                                           {"At past end", n["list"].At(9)},
                                           {"default", JSONNode()},
                                           {"nullptr", JSONNode(nullptr)},
                                           {"explicit null", JSONNode::NewNull()}}) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.value.IsNone());
        EXPECT_TRUE(c.value == nullptr);
        EXPECT_TRUE(c.value == JSONNode());
        EXPECT_EQ(c.value.Value(), "");
        EXPECT_EQ(c.value.AsInt(), 0);
        EXPECT_EQ(c.value.AsDouble(), 0.0);
        EXPECT_FALSE(c.value.AsBool());
        EXPECT_EQ(c.value.Count(), 0);
        EXPECT_EQ(c.value.ToString(), "null");
        // None converts to 0 and to an empty text but equals neither, so == still tells a missing
        // value from a real 0 or "".
        EXPECT_FALSE(c.value == 0);
        EXPECT_FALSE(c.value == "");
    }
}

TEST(JSONNodeMissing, ReadingNeverCreates) {
    JSONNode n = JSONNode::NewObject();
    EXPECT_TRUE(n["a"]["b"]["c"].IsNone());
    EXPECT_TRUE(n.Get("a").IsNone());
    JSONNode list = JSONNode::NewArray();
    EXPECT_TRUE(list[4].IsNone());
    EXPECT_EQ(n.ToString(), "{}");
    EXPECT_EQ(list.ToString(), "[]");
    EXPECT_FALSE(n.HasKey("a"));
}

TEST(JSONNodeMissing, SettingNoneStoresNull) {
    JSONNode n = JSONNode::NewObject();
    n["a"] = nullptr;
    n["b"] = JSONNode();
    n.Set("c", n["missing"]);
    n.Add("d", JSONNode());
    JSONNode list = JSONNode::NewArray();
    list.Add(JSONNode());
    EXPECT_EQ(n.ToString(), R"({"a":null,"b":null,"c":null,"d":null})");
    EXPECT_EQ(list.ToString(), "[null]");
    // A stored null and an absent key both read as none, so HasKey is what tells them apart: true
    // for "a" here, false in the test above.
    EXPECT_TRUE(n.HasKey("a"));
    EXPECT_TRUE(n["a"] == nullptr);
    EXPECT_TRUE(n.Children()[0].IsNull());
}

TEST(JSONNodeConversions, IntAndFloatParseTheText) {
    struct Case {
        JSONNode value;
        int asInt;
        double asDouble;
    };
    // Text converts only if the whole of it is a number, apart from spaces around it: " 42 " gives
    // 42, while "12abc" gives 0 and not 12. Fractions are cut towards zero, so -12.7 gives -12. A
    // value too big for int stops at the int maximum instead of wrapping, and its double keeps the
    // full size. Bools and containers give 0, even true.
    for (const Case& c :
         std::vector<Case>{{JSONNode("12"), 12, 12},
                           {JSONNode("12.7"), 12, 12.7},
                           {JSONNode("-12.7"), -12, -12.7},
                           {JSONNode(" 42 "), 42, 42},
                           {JSONNode("+5"), 5, 5},
                           {JSONNode("1e3"), 1000, 1000},
                           {JSONNode(""), 0, 0},
                           {JSONNode("abc"), 0, 0},
                           {JSONNode("12abc"), 0, 0},
                           {JSONNode("0x10"), 0, 0},
                           {JSONNode(true), 0, 0},
                           {JSONNode(7), 7, 7},
                           {JSONNode(7.9), 7, 7.9},
                           {JSONNode(-7.9), -7, -7.9},
                           {JSONNode("99999999999"), std::numeric_limits<int>::max(), 99999999999.0},
                           {JSONNode::NewObject(), 0, 0},
                           {JSONNode::NewArray(), 0, 0}}) {
        SCOPED_TRACE(c.value.ToString());
        EXPECT_EQ(c.value.AsInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(c.value.AsFloat(), static_cast<float>(c.asDouble));
    }
    // The number is 2^53 + 1, which a double would round to 9007199254740992, so AsLong can't go
    // by way of AsDouble here.
    EXPECT_EQ(JSONNode("9007199254740993").AsLong(), 9007199254740993LL); // exact beyond double precision
    EXPECT_EQ(JSONNode("-3.9").AsLong(), -3);
    EXPECT_TRUE(std::isinf(JSONNode("1e999").AsDouble()));
}

TEST(JSONNodeConversions, Bool) {
    struct Case {
        JSONNode value;
        bool expected;
    };
    // Text is false here when it is empty or spells "false" in whatever letter case; "yes", "0"
    // and a single space are true. The number 0 is true as well, unlike in C++, so AsBool can't
    // replace a test against zero.
    for (const Case& c : std::vector<Case>{{JSONNode(true), true},
                                           {JSONNode(false), false},
                                           {JSONNode("true"), true},
                                           {JSONNode("TRUE"), true},
                                           {JSONNode("False"), false},
                                           {JSONNode("fAlSe"), false},
                                           {JSONNode("yes"), true},
                                           {JSONNode("0"), true},
                                           {JSONNode(" "), true},
                                           {JSONNode(""), false},
                                           {JSONNode(0), true},
                                           {JSONNode(), false},
                                           {JSONNode::NewNull(), false},
                                           {JSONNode::NewObject(), false}}) {
        SCOPED_TRACE(c.value.ToString());
        EXPECT_EQ(c.value.AsBool(), c.expected);
    }
}

TEST(JSONNodeConversions, ValueIsTheText) {
    struct Case {
        JSONNode value;
        const char* text;
    };
    // Value() gives the bare text, leaving quotes as they are where ToString() would escape them.
    // Whole doubles lose their point, so 3.0 reads "3", and containers have no text of their own.
    for (const Case& c : std::vector<Case>{{JSONNode("plain \"text\""), "plain \"text\""},
                                           {JSONNode(12), "12"},
                                           {JSONNode(2.5), "2.5"},
                                           {JSONNode(3.0), "3"},
                                           {JSONNode(true), "true"},
                                           {JSONNode(false), "false"},
                                           {JSONNode::NewObject(), ""},
                                           {JSONNode::NewArray(), ""},
                                           {JSONNode(std::numeric_limits<double>::quiet_NaN()), "NaN"}}) {
        EXPECT_EQ(c.value.Value(), c.text);
    }
    // Numbers that arrive as text stay text.
    JSONNode n = JSONNode::Parse(R"({"id":"007","n":7})");
    EXPECT_TRUE(n["id"].IsString());
    EXPECT_EQ(n["id"].Value(), "007");
    EXPECT_EQ(n.ToString(), R"({"id":"007","n":7})");
}

TEST(JSONNodeComparisons, NumbersTextsAndBools) {
    JSONNode n = JSONNode::Parse(R"({"i":5,"d":5.0,"f":2.5,"s":"5","t":"True","b":false,"x":"abc"})");
    EXPECT_TRUE(n["i"] == 5);
    EXPECT_TRUE(n["d"] == 5);
    EXPECT_TRUE(n["d"] == 5LL);
    EXPECT_TRUE(n["i"] == 5.0);
    EXPECT_TRUE(n["f"] == 2.5);
    EXPECT_FALSE(n["f"] == 2);
    EXPECT_TRUE(n["i"] != 6);
    EXPECT_TRUE(n["s"] == 5);
    EXPECT_TRUE(n["i"] == "5");
    EXPECT_TRUE(n["s"] == "5");
    EXPECT_TRUE(n["s"] == std::string("5"));
    EXPECT_TRUE(n["t"] == true);
    EXPECT_TRUE(n["b"] == false);
    EXPECT_TRUE(n["b"] == "false");
    // AsInt() of "abc" is 0, yet the node doesn't equal 0: text has to be a number before it can
    // match one.
    EXPECT_FALSE(n["x"] == 0);
    EXPECT_TRUE(n["i"] == n["s"]);
    EXPECT_TRUE(n["i"] == n["d"]);
    EXPECT_FALSE(n["i"] == n["f"]);
    EXPECT_TRUE(n["i"] == size_t(5));
    EXPECT_TRUE(n["i"] == 5u);
    // Containers equal only themselves.
    JSONNode a = JSONNode::Parse("[1]"), b = JSONNode::Parse("[1]");
    // The content is the same, but two Parse calls made two values, and == doesn't look inside
    // containers. Compare ToString() to compare content.
    EXPECT_FALSE(a == b);
    JSONNode alias = a;
    EXPECT_TRUE(a == alias);
}

TEST(JSONNodeReferences, CopiesShareTheValue) {
    JSONNode holder = JSONNode::NewObject();
    JSONNode list = JSONNode::NewArray();
    // Assigning stores the same list, not a copy, so list, other and the slot in holder lead to
    // one array. Adding 1 through other and 2 through list gives [1,2].
    holder["songs"] = list;
    JSONNode other = holder["songs"];
    other.Add(JSONNode(1));
    list.Add(JSONNode(2));
    EXPECT_EQ(holder.ToString(), R"({"songs":[1,2]})");
    EXPECT_TRUE(other.SameAs(list));

    JSONNode songRecord = holder["song"];
    EXPECT_TRUE(songRecord.IsNone());
    JSONNode child = JSONNode::NewObject();
    holder["song"] = child;
    child["Name"] = "x";
    EXPECT_EQ(holder["song"]["Name"].Value(), "x");

    // Children() hands out live handles.
    EXPECT_TRUE(holder["songs"].Children()[1].SameAs(holder["songs"].At(1)));

    // A plain handle rebinds on assignment and never writes into the parent.
    JSONNode name = holder["song"]["Name"];
    name = JSONNode("y");
    EXPECT_EQ(holder["song"]["Name"].Value(), "x");
    // A scalar replaced in the parent leaves earlier handles alone.
    holder["song"]["Name"] = "z";
    EXPECT_EQ(name.Value(), "y");

    // The copy takes the nested list with it, so the 3 added to deep's songs doesn't reach holder,
    // whose list keeps 2 items.
    JSONNode deep = holder.Clone();
    deep["songs"].Add(JSONNode(3));
    EXPECT_EQ(holder["songs"].Count(), 2);
    EXPECT_EQ(deep.ToString(), R"({"songs":[1,2,3],"song":{"Name":"z"}})");
}

TEST(JSONNodeLazy, AssigningThroughMissingKeysCreatesThem) {
    JSONNode n = JSONNode::NewObject();
    // The type of the subscript picks the container that gets made: a text key makes an object, an
    // integer index makes an array. So "grid" with [0][0] below becomes an array within an array.
    n["a"]["b"] = 1;
    EXPECT_EQ(n.ToString(), R"({"a":{"b":1}})");
    n["a"]["c"]["d"] = "x";
    EXPECT_EQ(n.ToString(), R"({"a":{"b":1,"c":{"d":"x"}}})");
    n["list"][0] = "first";
    n["list"][5] = "second"; // past the end: appended
    n["grid"][0][0] = true;
    EXPECT_EQ(n.ToString(), R"({"a":{"b":1,"c":{"d":"x"}},"list":["first","second"],"grid":[[true]]})");
    n["list"][0] = "changed";
    EXPECT_EQ(n["list"].ToString(), R"(["changed","second"])");

    // A slot kept aside keeps writing into the same new object.
    auto later = n["later"];
    // This write creates the object under "later". The next one has to find that object and not
    // make a new one, or "x" would be lost.
    later["x"] = 1;
    later["y"] = 2;
    EXPECT_EQ(n["later"].ToString(), R"({"x":1,"y":2})");

    // A JSON null is replaced by what the write needs.
    JSONNode parsed = JSONNode::Parse(R"({"p":null})");
    parsed["p"]["q"] = 3;
    EXPECT_EQ(parsed.ToString(), R"({"p":{"q":3}})");

    // A none handle becomes what it is used as.
    JSONNode root;
    root["k"] = 1;
    EXPECT_EQ(root.ToString(), R"({"k":1})");
    JSONNode array;
    array.Add(JSONNode("v"));
    EXPECT_EQ(array.ToString(), R"(["v"])");
    JSONNode missing = n["nothing"];
    missing.Add(JSONNode(1)); // a handle kept from a missing key still creates it
    EXPECT_EQ(n["nothing"].ToString(), "[1]");

    // Writes into scalars are dropped.
    n["a"]["b"]["deeper"] = 1;
    EXPECT_EQ(n["a"]["b"].ToString(), "1");
}

TEST(JSONNodeContainers, OrderSetAndRemove) {
    JSONNode n = JSONNode::NewObject();
    n["z"] = 1;
    n["a"] = 2;
    n["m"] = 3;
    n["a"] = 4; // keeps its first place
    EXPECT_EQ(n.Keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(n.ToString(), R"({"z":1,"a":4,"m":3})");
    EXPECT_EQ(n[1].AsInt(), 4);
    EXPECT_EQ(n.Remove("a").AsInt(), 4);
    EXPECT_TRUE(n.Remove("a").IsNone());
    n["a"] = 5; // back at the end
    EXPECT_EQ(n.ToString(), R"({"z":1,"m":3,"a":5})");

    JSONNode list = JSONNode::Parse("[10,20,30,40]");
    // Remove with an int takes a position and hands back what it took out. The later items move
    // down, so 30 goes from index 2 to 1.
    EXPECT_EQ(list.Remove(1).AsInt(), 20);
    EXPECT_EQ(list.ToString(), "[10,30,40]");
    EXPECT_EQ(list[1].AsInt(), 30);
    EXPECT_TRUE(list.Remove(7).IsNone());
    // Remove with a node goes by identity, so the handle must come from the list itself. At this
    // point index 2 holds 40.
    JSONNode third = list[2];
    EXPECT_TRUE(list.Remove(third));
    EXPECT_FALSE(list.Remove(JSONNode(10))); // equal value, not the same child
    EXPECT_EQ(list.ToString(), "[10,30]");
    list.Set(0, JSONNode("a"));
    list.Set(9, JSONNode("b"));
    EXPECT_EQ(list.ToString(), R"(["a",30,"b"])");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ToString(), "[]");
}

TEST(JSONNodeContainers, BigObjectsKeepOrderThroughTheIndex) {
    JSONNode n = JSONNode::NewObject();
    for (int i = 0; i < 100; ++i)
        n["k" + std::to_string(i)] = i;
    EXPECT_EQ(n["k57"].AsInt(), 57);
    // Taking out k3 shifts the keys behind it: k4 moves to position 3 and k57 to 56. Any index
    // from key to position has to follow, or looking up k57 at its old place would give 58.
    n.Remove("k3");
    EXPECT_EQ(n["k57"].AsInt(), 57);
    EXPECT_EQ(n.Keys()[3], "k4");
    n["k3"] = -3;
    n["k10"] = -10;
    EXPECT_EQ(n.Keys().back(), "k3");
    EXPECT_EQ(n.Count(), 100);
    EXPECT_EQ(n["k10"].AsInt(), -10);
    JSONNode parsed = JSONNode::Parse(n.ToString());
    EXPECT_EQ(parsed.Keys(), n.Keys());
    EXPECT_EQ(parsed["k99"].AsInt(), 99);
}

TEST(JSONNodeText, NumbersPrintShortAndReadBack) {
    struct Case {
        JSONNode value;
        const char* text;
    };
    // Whole doubles print in full up to 2^53 at least, -0.0 drops its sign, and 1.0 / 3 stops at
    // the digits needed to read it back. A float prints by its own precision: 0.1f gives 0.1, not
    // the 0.10000000149011612 it becomes as a double. Infinity has no JSON form and prints null.
    for (const Case& c : std::vector<Case>{{JSONNode(0), "0"},
                                           {JSONNode(-17), "-17"},
                                           {JSONNode(1.0), "1"},
                                           {JSONNode(-0.0), "0"},
                                           {JSONNode(1e15), "1000000000000000"},
                                           {JSONNode(9007199254740992.0), "9007199254740992"},
                                           {JSONNode(1e300), "1e+300"},
                                           {JSONNode(0.1), "0.1"},
                                           {JSONNode(0.1f), "0.1"},
                                           {JSONNode(2.5f), "2.5"},
                                           {JSONNode(1.0 / 3), "0.3333333333333333"},
                                           {JSONNode(9223372036854775807LL), "9223372036854775807"},
                                           {JSONNode(4294967295u), "4294967295"},
                                           {JSONNode(std::numeric_limits<double>::infinity()), "null"}}) {
        EXPECT_EQ(c.value.ToString(), c.text);
    }
    // The fixed seed makes a failure repeatable. The power of ten runs from -20 to 19, so values
    // reach up to about 1e25, and the comparison is exact: one digit too few in the printed text
    // would fail it. The brackets are needed because Parse refuses a bare number.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int i = 0; i < 200; ++i) {
        const double x = spread(random) * std::pow(10.0, static_cast<int>(random() % 40) - 20);
        JSONNode back = JSONNode::Parse("[" + JSONNode(x).ToString() + "]");
        EXPECT_EQ(back[0].AsDouble(), x) << JSONNode(x).ToString();
    }
    // This is above 2^53, so it keeps its last digit only if it is held as an integer. The next
    // value is too large for a signed 64-bit integer and is read as a double.
    EXPECT_EQ(JSONNode::Parse("[12345678901234567]").ToString(), "[12345678901234567]");
    EXPECT_EQ(JSONNode::Parse("[18446744073709551615]")[0].AsDouble(), 18446744073709551615.0);
}

TEST(JSONNodeText, StringsAreEscapedAndUtf8Kept) {
    struct Case {
        std::string text;
        std::string json;
    };
    for (const Case& c : std::vector<Case>{{"plain", R"("plain")"},
                                           {"q\"b\\s/", R"("q\"b\\s/")"},
                                           {"a\nb\tc\rd\be\f", R"("a\nb\tc\rd\be\f")"},
                                           {std::string("nul\0x", 5), R"("nul\u0000x")"},
                                           {"\x1f", R"("\u001f")"},
                                           {"héllo 日本 🎵", "\"héllo 日本 🎵\""},
                                           {"latin \xe9t\xe9", R"("latin \u00e9t\u00e9")"},
                                           {"cut \xe6\x97", R"("cut \u00e6\u0097")"}}) {
        const std::string out = JSONNode(c.text).ToString();
        EXPECT_EQ(out, c.json);
        JSONNode back = JSONNode::Parse("[" + out + "]");
        ASSERT_TRUE(back.IsArray()) << out;
        if (c.text.find('\xe9') == std::string::npos && c.text.find('\xe6') == std::string::npos) {
            EXPECT_EQ(back[0].Value(), c.text);
        }
    }
    EXPECT_EQ(JSONNode::Parse(R"(["\u00e9\ud83c\udfb5"])")[0].Value(), "é🎵");
    JSONNode keyed = JSONNode::NewObject();
    keyed["we\"ird"] = 1;
    EXPECT_EQ(keyed.ToString(), R"({"we\"ird":1})");
}

TEST(JSONNodeText, ParseNeverThrowsAndKeepsOnlyObjectsAndArrays) {
    struct Case {
        std::string text;
        bool parses;
    };
    // Nothing but blanks may follow the top-level value. A UTF-8 byte order mark in front is
    // accepted, but a byte that isn't UTF-8 inside a string is not. The nesting limit lies
    // somewhere between the 100 and 600 levels tried here. An unquoted 1e999 doesn't fit a double
    // and fails the whole text, though JSONNode("1e999") converts to infinity.
    for (const Case& c : std::vector<Case>{{"{}", true},
                                           {"[]", true},
                                           {" \n{\"a\":1}\t", true},
                                           {"\xEF\xBB\xBF{\"a\":1}", true},
                                           {"", false},
                                           {"   ", false},
                                           {"42", false},
                                           {"\"text\"", false},
                                           {"true", false},
                                           {"null", false},
                                           {"{\"a\":", false},
                                           {"[1,2", false},
                                           {"{\"a\":1}}", false},
                                           {"{\"a\":1} x", false},
                                           {"{a:1}", false},
                                           {"[1,]", false},
                                           {"garbage", false},
                                           {"{\"a\":\"\xff\"}", false},
                                           {std::string(600, '[') + std::string(600, ']'), false},
                                           {std::string(100, '[') + std::string(100, ']'), true},
                                           {"[1e999]", false}}) {
        SCOPED_TRACE(c.text.substr(0, 40));
        JSONNode n;
        EXPECT_NO_THROW(n = JSONNode::Parse(c.text));
        EXPECT_EQ(!n.IsNone(), c.parses);
        if (!c.parses) {
            EXPECT_TRUE(n["a"].IsNone());
            EXPECT_TRUE(n["IdMusic"] == nullptr);
            EXPECT_EQ(n.Count(), 0);
        }
    }
}

TEST(JSONNodeText, ParseRoundTripKeepsStructure) {
    const std::string text =
        R"({"IdMusic":"12","Name":"A \"b\"","Level":3,"Ratio":0.75,"isReward":true,"x":null,"Tags":["a",{"k":[]}],"e":{}})";
    JSONNode n = JSONNode::Parse(text);
    // The text has no spaces and writes its numbers as ToString() does, so the round trip can be
    // compared character by character.
    EXPECT_EQ(n.ToString(), text);
    EXPECT_EQ(JSONNode::Parse(n.ToString()).ToString(), text);
    EXPECT_EQ(JSONNode::Parse(R"({"a":1,"b":2,"a":3})").ToString(),
              R"({"a":3,"b":2})"); // last value, first place
}
