/*
 * Checks extractBetween, which returns the bytes between a start and an end marker, in two ways.
 * Hand-written cases and long runs of two-byte characters pin down the rule with known answers,
 * and a seeded generator then compares the search with the slow walk in namespace reference. Texts
 * and markers are handled as code page 936 bytes, where the second byte of a character can equal
 * an ASCII character such as "[". A change to the rule therefore has to be made in the search, in
 * the reference walk and in the expected values here.
 */
#include "settings/extract.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "base/text.h"
#include "extract_reference.h"

namespace {

using settings::extractBetween;

// The Chinese literals are UTF-8, while the search compares code page 936 bytes, so sources,
// markers and expected values all have to be converted.
std::string gbk(std::string_view utf8) { return base::utf8ToCp936(utf8); }

// One call and its result. The texts are std::string so that they can own converted bytes and hold
// NULs. An empty expected value covers both a marker that was not found and markers with nothing
// between them, since the function returns the same for both.
struct Case {
    const char* name;
    std::string source;
    std::string startMarker;
    std::string endMarker;
    long startPosition;
    bool caseSensitive;
    std::string expected;
};

TEST(ExtractBetween, Cases) {
    using namespace std::string_literals;
    const std::string headline = gbk("标题公告");
    const std::string notice = gbk("公告");
    // Rows with bytes above 0x7F use hex escapes, which take in every hex digit that follows;
    // "\xB0" "ABC" is split so that A, B and C stay letters. The s suffix keeps the text after an
    // embedded NUL. To trace a pair row, take "K[v\x81]K]K": the value starts at offset 2, the
    // walk steps from 3 to 5 over the pair, and the end marker matches at 6, giving "v\x81]K".
    const Case cases[] = {
        // name                                     source  start  end  startPosition  caseSensitive  expected
        {"value between the key's markers", gbk("标题公告[abc]标题公告"), headline + "[", "]" + headline, 0, false, "abc"},
        {"value among other text", gbk("前文 标题公告[值]标题公告 后文"), headline + "[", "]" + headline, 0, false, gbk("值")},
        {"no end marker after the start, one before it", "]K K[abc", "K[", "]K", 0, false, ""},
        {"start marker missing", "abc]K", "K[", "]K", 0, false, ""},
        {"first start marker wins", "K[one]K K[two]K", "K[", "]K", 0, false, "one"},
        {"first end marker after the start wins", "K[a]K b]K", "K[", "]K", 0, false, "a"},
        {"markers directly together", "K[]K", "K[", "]K", 0, false, ""},
        {"line breaks kept", "K[line 1\r\nline 2\n]K", "K[", "]K", 0, false, "line 1\r\nline 2\n"},
        {"nothing trimmed", "K[  padded\t]K", "K[", "]K", 0, false, "  padded\t"},
        {"end marker overlapping the start marker is not seen", "abc", "ab", "bc", 0, false, ""},
        {"empty source", "", "K[", "]K", 0, false, ""},
        {"marker longer than source", "K[", "K[xyz", "]", 0, false, ""},
        {"NUL bytes in the source", "\0K[v\0w]K"s, "K[", "]K", 0, false, "v\0w"s},

        {"case ignored: url[ matches URL[", "URL[http://a]Url", "url[", "]URL", 0, false, "http://a"},
        {"case ignored: upper marker, lower text", "url[x]url", "URL[", "]URL", 0, false, "x"},
        {"case ignored: letters-only markers", "ABCvalueXYZ", "abc", "xyz", 0, false, "value"},
        {"case sensitive: url[ does not match URL[", "URL[x]URL", "url[", "]url", 0, true, ""},
        {"case sensitive: exact case matches", "URL[x]URL url[y]url", "url[", "]url", 0, true, "y"},
        {"full-width letters are not folded", gbk("ａ[x]ａ"), gbk("Ａ["), gbk("]Ａ"), 0, false, ""},
        {"full-width letters match themselves", gbk("Ａ[x]Ａ"), gbk("Ａ["), gbk("]Ａ"), 0, false, "x"},
        {"only A to Z fold: [ is not {", "A{x]A[y]", "a[", "]", 0, false, "y"},
        {"only A to Z fold: @ is not `", "Z`x]Z@y]", "z@", "]", 0, false, "y"},
        {"only A to Z fold: second non-letter", "A[`x]A[@y]", "a[@", "]", 0, false, "y"},
        {"bytes above 0x7F are never folded", "\xC1[x]\xC1", "\xE1[", "]\xE1", 0, false, ""},
        {"bytes above 0x7F are never folded beside letters", "A[\xC1x]A[\xE1y]", "a[\xE1", "]", 0, false, "y"},

        {"no match on the second byte of a character", "\x81[x]", "[", "]", 0, false, ""},
        {"match after a character with an ASCII second byte", "\x81[x][y]", "[", "]", 0, false, "y"},
        {"Chinese marker straddling two characters is skipped",
         "\xC1\xB9\xAB\xB8\xE6[bad]" + notice + " " + notice + "[good]" + notice, notice + "[", "]" + notice, 0, false,
         "good"},
        {"case-ignoring search keeps the character rule", "\xB0URL[x]URL", "url[", "]url", 0, false, ""},
        {"letters-only search keeps the character rule", "\xB0" "ABCvalueXYZ", "abc", "xyz", 0, false, ""},
        {"end marker on a second byte is skipped", "K[v\x81]K]K", "K[", "]K", 0, false, "v\x81]K"},
        {"lead byte as the last byte stops the search", "ab\xB0", "", "\xB0", 0, false, ""},
        {"lead byte before the end is found", "ab\xB0\xA1", "", "\xB0", 0, false, "ab"},
        {"trailing lead byte after a complete pair", "K[v]K\xB0", "K[", "]K", 0, false, "v"},

        {"#引号 stands for a double quote", "<a href=\"x.html\">", gbk("href=#引号"), gbk("#引号>"), 0, false, "x.html"},
        {"#引号 replaced at every occurrence", "x\"\"val\"\"", gbk("#引号#引号"), gbk("#引号#引号"), 0, false, "val"},
        {"#引号 in both markers, mixed text", gbk("说明\"甲\"结束"), gbk("说明#引号"), gbk("#引号结束"), 0, false,
         gbk("甲")},
        {"#引号 does not match the literal token", gbk("href=#引号x#引号"), gbk("href=#引号"), gbk("#引号"), 0, false,
         ""},
        {"an incomplete token stays literal", "a\"b\"", gbk("a#引"), gbk("#引"), 0, false, ""},
        {"an incomplete token matches itself", gbk("a#引b#引"), gbk("a#引"), gbk("#引"), 0, false, "b"},

        {"start position 0 is the first byte", "K[one]K K[two]K", "K[", "]K", 0, false, "one"},
        {"start position 1 is the first byte", "K[one]K K[two]K", "K[", "]K", 1, false, "one"},
        {"negative start position is the first byte", "K[one]K K[two]K", "K[", "]K", -7, false, "one"},
        {"lowest long start position", "K[one]K", "K[", "]K", LONG_MIN, false, "one"},
        {"start position past the first start marker", "K[one]K K[two]K", "K[", "]K", 2, false, "two"},
        {"start position at the last byte", "abc", "", "c", 3, false, ""},
        {"start position one before the last byte", "abc", "", "c", 2, false, "b"},
        {"start position just past the end", "abc", "", "c", 4, false, ""},
        {"start position far past the end", "abc", "", "c", LONG_MAX, false, ""},
        {"walk begins at the start position", "\xB0[x]", "[", "]", 2, false, "x"},
        {"end marker before the start position is not seen", "]K K[v", "K[", "]K", 3, false, ""},

        {"empty start marker matches at the start position", "abc]K", "", "]K", 0, false, "abc"},
        {"empty end marker gives the empty value", "K[abc", "K[", "", 0, false, ""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, because all rows share the single expectation below
        // and a mismatch does not end the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extractBetween(c.source, c.startMarker, c.endMarker, c.startPosition, c.caseSensitive), c.expected);
    }
}

// Leaves out the last two arguments to test their defaults. "url[" has to match "URL[" at offset 2
// and "]URL" has to match "]url" at 7, leaving "a"; a case-sensitive default would find no end
// marker at all.
TEST(ExtractBetween, DefaultsIgnoreCaseFromTheFirstByte) {
    EXPECT_EQ(extractBetween("x URL[a]url URL[b]url", "url[", "]URL"), "a");
}

// Runs the search over every split of a long text so each position of the
// fast path's word scan is exercised against the plain character walk.
TEST(ExtractBetween, CharacterRuleHoldsAtEveryAlignment) {
    // Up to 39 pairs after 0 to 2 single letters give prefixes of 0 to 80 bytes, at odd and even
    // lengths alike.
    for (std::size_t pairs = 0; pairs < 40; ++pairs) {
        for (std::size_t ascii = 0; ascii < 3; ++ascii) {
            SCOPED_TRACE("pairs " + std::to_string(pairs) + ", ascii " + std::to_string(ascii));
            std::string source(ascii, 'a');
            for (std::size_t i = 0; i < pairs; ++i) source += "\xB0[";
            // Every '[' so far is a second byte; only the one below starts a character.
            EXPECT_EQ(extractBetween(source + "[v]", "[", "]"), "v");
            // The added lead byte takes the last "[" as its second byte, so no "[" begins a
            // character any more and the result is empty.
            EXPECT_EQ(extractBetween(source + "\xB0[v]", "[", "]"), "");
            // The same prefixes with letters in the marker, so that the search ignoring case is
            // also tried at each offset.
            EXPECT_EQ(extractBetween(source + "URL[v]", "url[", "]"), "v");
        }
    }
}

}  // namespace

namespace {

// Texts over a small alphabet full of near-misses: letters in both cases,
// bytes that begin pairs, ASCII bytes that may end them, the quote token.
std::string randomText(std::mt19937& random, std::size_t maxLength) {
    // The token appears whole and as fragments, so that complete and broken tokens both turn up.
    // The NUL piece needs its explicit length: built from a plain literal, the view would end at
    // the NUL and be empty.
    static constexpr std::string_view pieces[] = {"K", "k", "[", "]", "a", "A", "\xB0", "\x90", "\x81", "\"", "{",
                                                  "#\xD2\xFD\xBA\xC5", "\xD2\xFD", "#", std::string_view("\0", 1)};
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    // Both ends of the distribution are inclusive, hence the minus one to stay inside the array.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::string text;
    // The length is tested before a piece is added, so a text can pass its target by up to four
    // bytes: at 3 bytes with a target of 4, the five-byte token makes 8. A target of 0 gives an
    // empty text, which is how empty markers arise.
    for (std::size_t n = length(random); text.size() < n;) text += pieces[piece(random)];
    return text;
}

TEST(ExtractBetween, AgreesWithTheCharacterWalkOnGeneratedTexts) {
    // The fixed seed repeats the same rounds on each run with the same standard library, so a
    // reported round number can be reproduced. Adding or reordering draws changes all later texts.
    std::mt19937 random(936);
    // Reaches below 1, where positions are clamped to the first byte, and past the end of the
    // shorter sources.
    std::uniform_int_distribution<long> position(-2, 40);
    for (int round = 0; round < 50000; ++round) {
        const std::string source = randomText(random, 80);
        // Markers are kept short so that they have a fair chance of occurring in the source; long
        // ones would mostly compare two empty results.
        const std::string start = randomText(random, 4);
        const std::string end = randomText(random, 3);
        const long startPosition = position(random);
        // One round in three compares exact bytes; the others ignore case.
        const bool caseSensitive = round % 3 == 0;
        const std::string expected = reference::extractBetween(source, start, end, startPosition, caseSensitive);
        // An assertion rather than an expectation, so the test stops at the first disagreement
        // instead of reporting thousands.
        ASSERT_EQ(extractBetween(source, start, end, startPosition, caseSensitive), expected)
            << "round " << round << ", start position " << startPosition << ", case sensitive " << caseSensitive;
    }
}

}  // namespace
