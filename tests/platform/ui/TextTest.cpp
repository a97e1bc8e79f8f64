// Text: metrics from real fonts, wrapping, the fallback chain for every script, rich-text spans
// and the texture cache.
#include "UITestSupport.h"

#include "platform/ui/FontLibrary.h"
#include "platform/ui/Text.h"

namespace platform::testing {

namespace {

// Places labels at the middle of the 720×1280 test canvas and checks two things: the layout a
// label reports and the picture the canvas draws for it. Metric tests ask the label directly,
// through its preferred sizes, line count and layout. Texture tests go through
// Canvas::BuildDrawList and read the commands, vertices and pixels that come back. The count of
// rendered textures is static, so a test compares it with a value read earlier instead of
// expecting a fixed number.
class TextTest : public UITest {
protected:
    // The anchor and pivot are both centred, so whatever its size the label's middle lands at
    // (360, 640). The size is the box that wrapping, best fit and the ellipsis work against.
    // Labels made in one test share the canvas, which is why a test that expects a single draw
    // command makes only one.
    Text* label(const std::string& s, Vector2 size = {600, 100}, int fontSize = 28)
    {
        GameObject* g = make("Label", nullptr, {0.5f, 0.5f}, {0, 0}, size);
        Text* t = g->AddComponent<Text>();
        t->text = s;
        t->fontSize = fontSize;
        return t;
    }
};

} // namespace

TEST_F(TextTest, LongerTextIsWiderAndLargerSizeIsLarger)
{
    Text* shortText = label("PLAY");
    Text* longText = label("PLAY AGAIN");
    Text* big = label("PLAY", {600, 100}, 56);
    EXPECT_GT(shortText->preferredWidth(), 20);
    // Ten characters against four would be 2.5 times the width if all letters were equally wide;
    // 1.8 leaves room for narrow letters and the space.
    EXPECT_GT(longText->preferredWidth(), shortText->preferredWidth() * 1.8f);
    // The size doubles from 28 to 56, and 1.7 allows for rounding in the font's metrics.
    EXPECT_GT(big->preferredWidth(), shortText->preferredWidth() * 1.7f);
    EXPECT_GT(big->preferredHeight(), shortText->preferredHeight() * 1.7f);
    EXPECT_GT(shortText->preferredHeight(), 28);
}

TEST_F(TextTest, WrappingGrowsTheHeightAndKeepsLinesInsideTheWidth)
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog again and again";
    // The box may be wider than the 720 canvas, since the layout looks at the label's own size.
    Text* wide = label(sentence, {2000, 100});
    Text* narrow = label(sentence, {200, 100});
    EXPECT_EQ(wide->lineCount(), 1);
    EXPECT_GT(narrow->lineCount(), 2);
    // At least three lines against one, so the height must more than double.
    EXPECT_GT(narrow->preferredHeight(), wide->preferredHeight() * 2);
    for (const TextLine& line : narrow->layout().lines)
        EXPECT_LE(line.width, 200);
    // The preferred width ignores wrapping.
    EXPECT_FLOAT_EQ(narrow->preferredWidth(), wide->preferredWidth());

    // The line count was already read with wrapping on, so this also shows that a later change of
    // the flag reaches the layout.
    narrow->wrap = false;
    EXPECT_EQ(narrow->lineCount(), 1);
    // Two line breaks make three lines; the 600 box is wide enough that wrapping adds none.
    Text* lines = label("one\ntwo\nthree");
    EXPECT_EQ(lines->lineCount(), 3);
}

TEST_F(TextTest, EveryScriptHasRealGlyphsFromSomeFont)
{
    struct Case {
        const char* utf8;
        const char* script;
    };
    for (const Case& c : std::vector<Case>{{"Tiếng Việt", "Vietnamese"},
                                           {"Русский", "Cyrillic"},
                                           {"한국어", "Korean"},
                                           {"日本語", "Japanese"},
                                           {"简体中文", "Chinese"},
                                           {"ภาษาไทย", "Thai"},
                                           {"ພາສາລາວ", "Lao"},
                                           {"Español", "Latin"}}) {
        SCOPED_TRACE(c.script);
        // Glyphs are looked up by code point and not by byte: "한국어" is nine bytes but three
        // lookups.
        for (char32_t cp : DecodeUtf8(c.utf8))
            EXPECT_TRUE(FontLibrary::HasGlyph(cp)) << "U+" << std::hex << static_cast<uint32_t>(cp);
        Text* t = label(c.utf8);
        EXPECT_GT(t->preferredWidth(), 20);
        // Zero is a valid face index, so only a negative one fails.
        for (int face : t->layout().faceOf)
            EXPECT_GE(face, 0);
    }
    // The chain sends each script to the font made for it.
    const auto& chain = FontLibrary::Chain("Noto Sans", false);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that accepts any regional suffix after "Noto Sans CJK".
    EXPECT_EQ(FontLibrary::FaceFamily(FontLibrary::FaceFor(chain, U'日')).rfind("Noto Sans CJK", 0), 0u);
    EXPECT_EQ(FontLibrary::FaceFamily(FontLibrary::FaceFor(chain, U'ไ')), "Noto Sans Thai");
    EXPECT_EQ(FontLibrary::FaceFamily(FontLibrary::FaceFor(chain, U'ລ')), "Noto Sans Lao");
    // A Latin letter stays with the requested family although later fonts in the chain may have it
    // too.
    EXPECT_EQ(FontLibrary::FaceFamily(FontLibrary::FaceFor(chain, U'A')), "Noto Sans");
}

TEST_F(TextTest, CjkTextWrapsWithoutSpaces)
{
    // With glyphs about as wide as the font size, five fit in 150 (5 × 28 = 140), so the text
    // needs several lines although it has no space to break at.
    Text* t = label("日本語日本語日本語日本語日本語日本語日本語日本語", {150, 100});
    EXPECT_GT(t->lineCount(), 2);
    for (const TextLine& line : t->layout().lines)
        EXPECT_LE(line.width, 150);
}

TEST_F(TextTest, RichTextTagsBecomeSpansAndLinksAreFoundUnderThePointer)
{
    Text* t = label("Read <link=\"terms_of_service\">Terms</link> and <u>more</u>", {700, 60});
    t->alignment = TextAnchor::MiddleCenter;
    const TextLayout& l = t->layout();
    // The layout's characters are the text with the tags taken out, so positions in it differ from
    // positions in the source string.
    EXPECT_EQ(DecodeUtf8("Read Terms and more"), l.chars);
    ASSERT_EQ(l.links.size(), 1u);
    EXPECT_EQ(l.links[0], "terms_of_service");

    // Find the link run and click its middle (the label sits at the canvas centre, 360×640).
    const TextLine& line = l.lines[0];
    const TextRun* linkRun = nullptr;
    bool underlined = false;
    for (const TextRun& run : line.runs) {
        // A style's link is an index into the layout's links, and a negative one means no link.
        if (l.styles[run.style].link >= 0)
            linkRun = &run;
        // The run must be exactly "more"; an underline that spread to the neighbouring text would
        // give a different run and not count.
        underlined |= l.styles[run.style].underline && run.utf8 == "more";
    }
    ASSERT_NE(linkRun, nullptr);
    EXPECT_TRUE(underlined);
    float lineLeft = 360 - line.width / 2;
    float y = 640;
    EXPECT_EQ(t->FindLinkAt({lineLeft + linkRun->x + linkRun->width / 2, y}), "terms_of_service");
    // Two units in is still on the word "Read": inside the label but on no link, which gives an
    // empty string.
    EXPECT_EQ(t->FindLinkAt({lineLeft + 2, y}), "");

    Text* plain = label("<link=x>not a link</link> <foo>");
    plain->richText = false;
    EXPECT_TRUE(plain->layout().links.empty());
    EXPECT_EQ(plain->layout().chars, DecodeUtf8("<link=x>not a link</link> <foo>"));
    // Rich text is on here, yet a tag that is not known stays in the text as written.
    Text* unknown = label("a <foo> b");
    EXPECT_EQ(unknown->layout().chars, DecodeUtf8("a <foo> b"));
}

TEST_F(TextTest, TextureIsRenderedOnceUntilTheTextChanges)
{
    Text* t = label("SCORE 10");
    Canvas::BuildDrawList(720, 1280);
    // Read after the first build, which has already rendered the label, so from here on any
    // increase is a new render.
    int64_t after = Text::RenderedTextures();
    const UIDrawList& list = Canvas::BuildDrawList(720, 1280);
    EXPECT_EQ(Text::RenderedTextures(), after);
    ASSERT_EQ(list.commands.size(), 1u);
    ASSERT_TRUE(list.commands[0].texture);
    uint64_t version = list.commands[0].texture->version;
    EXPECT_GT(list.commands[0].texture->width, 50);

    t->color = Color(1, 0, 0, 0.5f); // a tint, no new texture
    const UIDrawList& tinted = Canvas::BuildDrawList(720, 1280);
    EXPECT_EQ(Text::RenderedTextures(), after);
    // The colour travels in the vertices, which is why a tint can leave the texture alone.
    EXPECT_FLOAT_EQ(tinted.vertices[0].r, 1);
    EXPECT_FLOAT_EQ(tinted.vertices[0].g, 0);
    EXPECT_FLOAT_EQ(tinted.vertices[0].a, 0.5f);

    t->text = "SCORE 20";
    const UIDrawList& changed = Canvas::BuildDrawList(720, 1280);
    EXPECT_EQ(Text::RenderedTextures(), after + 1);
    EXPECT_GT(changed.commands[0].texture->version, version);

    // A bigger window renders sharper glyphs: twice the pixels for twice the scale.
    int oldWidth = changed.commands[0].texture->width;
    // Both sides of the screen double, so the canvas scale does too; the tolerance of 8 absorbs
    // rounding of the glyph sizes.
    const UIDrawList& big = Canvas::BuildDrawList(1440, 2560);
    EXPECT_NEAR(big.commands[0].texture->width, oldWidth * 2, 8);
}

TEST_F(TextTest, RenderedPixelsCoverTheGlyphs)
{
    label("HI");
    const UIDrawList& list = Canvas::BuildDrawList(720, 1280);
    ASSERT_EQ(list.commands.size(), 1u);
    const Texture2D& tex = *list.commands[0].texture;
    int opaque = 0;
    // Pixels are four bytes, RGBA, so starting at 3 and stepping by 4 visits the alpha values
    // alone.
    for (size_t i = 3; i < tex.rgba.size(); i += 4)
        opaque += tex.rgba[i] > 200;
    EXPECT_GT(opaque, 50);
    int partial = 0; // anti-aliased edges
    for (size_t i = 3; i < tex.rgba.size(); i += 4)
        partial += tex.rgba[i] > 0 && tex.rgba[i] < 200;
    EXPECT_GT(partial, 0);
}

TEST_F(TextTest, AnOutlineRimsTheGlyphsWithItsColourAndKeepsThemOnTop)
{
    Text* t = label("HI");
    t->color = Color(1, 1, 1, 1);
    // A copy and not a reference, because the plain picture is still needed after the same label
    // is rendered with its outline.
    const Texture2D plain = *Canvas::BuildDrawList(720, 1280).commands[0].texture;
    t->outlineColor = Color(0, 0, 0.2f, 1);
    t->outlineWidth = 3;
    const UIDrawList& list = Canvas::BuildDrawList(720, 1280);
    const Texture2D& rimmed = *list.commands[0].texture;
    // The texture grows by the rim on every side; the quad keeps one texel a pixel.
    EXPECT_EQ(rimmed.width, plain.width + 6);
    // A rim of 3 on two opposite sides adds 6.
    EXPECT_EQ(rimmed.height, plain.height + 6);
    int dark = 0, white = 0, covered = 0;
    for (size_t i = 0; i < rimmed.rgba.size(); i += 4) {
        // The same limit of 200 as in the plain count below, so soft edge pixels are left out of
        // both.
        if (rimmed.rgba[i + 3] < 200)
            continue;
        ++covered;
        // The outline's blue of 0.2 comes to about 51 of 255 with no red, so the blue test tells
        // the rim from plain black.
        dark += rimmed.rgba[i] < 40 && rimmed.rgba[i + 2] > 20;
        white += rimmed.rgba[i] > 240;
    }
    int plainCovered = 0;
    for (size_t i = 3; i < plain.rgba.size(); i += 4)
        plainCovered += plain.rgba[i] >= 200;
    // The glyphs stay white on top, the rim around them is the outline's colour.
    EXPECT_GT(white, plainCovered / 2);
    EXPECT_GT(dark, plainCovered / 2);
    // The rim must add area outside the letters instead of only recolouring their edges.
    EXPECT_GT(covered, plainCovered + dark / 2);
    // A clear outline colour draws none: the texture is the plain one again.
    t->outlineColor.a = 0;
    // The outline width is still 3; the alpha alone switches the rim off.
    EXPECT_EQ(Canvas::BuildDrawList(720, 1280).commands[0].texture->width, plain.width);
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits)
{
    Text* t = label("A fairly long line of text that must fit", {300, 40});
    t->wrap = false;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 8;
    t->resizeTextMaxSize = 60;
    int size = t->resolvedFontSize();
    EXPECT_GE(size, 8);
    // Forty characters in 300 leave 7.5 units each, so the fitted size must fall below the label's
    // own 28.
    EXPECT_LT(size, 28);
    EXPECT_LE(t->layout().width, 300);
    t->text = "A";
    // A single letter has width to spare, so the size grows again, which also shows that it
    // follows a changed text.
    EXPECT_GT(t->resolvedFontSize(), size);
}

TEST_F(TextTest, AnEllipsisCutsALineThatDoesNotFitAndNeverPartsAMark)
{
    struct Case {
        const char* text;
        float width;
        bool cut;
    };
    const std::vector<Case> cases{
        {"Short", 400, false},
        {"A title much too long to stand on one song row of the list", 300, true},
        {"プレイヤーの名前がとても長い場合の表示テスト", 250, true},
        {"เพลงที่ยาวมากจนไม่พอดีกับแถวของรายการเพลง", 250, true},
        {"Tiếng Việt dài quá không vừa hàng", 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text* t = label(c.text, {c.width, 60});
        t->wrap = false;
        t->ellipsis = true;
        const TextLayout& l = t->layout();
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_LE(l.width, c.width);
        const std::u32string shown = l.chars;
        const std::u32string whole = DecodeUtf8(c.text);
        if (!c.cut) {
            EXPECT_EQ(shown, whole);
            continue;
        }
        // At least one letter and the ellipsis, which also keeps the subtraction below from going
        // under zero.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.back(), U'\u2026');
        // What stands before the ellipsis is the text's own beginning, ending on a whole letter.
        const std::u32string kept = shown.substr(0, shown.size() - 1);
        EXPECT_EQ(whole.substr(0, kept.size()), kept);
        // This looks at the first letter that was dropped. In "ที่" a cut straight after ท would
        // leave its vowel sign here, parted from its base.
        EXPECT_FALSE(IsCombiningMark(whole[kept.size()]));
        // Nearly all the room is used: one more letter would not fit.
        EXPECT_GT(l.width, c.width * 0.75f);
    }
    // Without the flag the line runs on, as before.
    Text* runOn = label("A title much too long to stand on one song row of the list", {300, 60});
    runOn->wrap = false;
    EXPECT_GT(runOn->layout().width, 300);
}

TEST_F(TextTest, CaretMovesRightAlongTheText)
{
    Text* t = label("abc");
    float h = 0;
    // The height comes back through the optional pointer. Index 3 is the place after the last
    // letter of "abc", so a caret index may equal the text's length.
    Vector2 c0 = t->CaretPosition(0, &h);
    Vector2 c3 = t->CaretPosition(3);
    EXPECT_GT(c3.x, c0.x + 10);
    EXPECT_FLOAT_EQ(c0.y, c3.y);
    EXPECT_GT(h, 20);
}

} // namespace platform::testing
