// The tags of dynamic documents: tag bodies, matching, the error record,
// the block tags and the inline tags with the dd_graph attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/flow/dd_tags.h"
#include "tests/unit/thread_clock.h"

namespace {

// The first slot takes the attribute and the second the tag.
const char *kBadAttribute = "{err}attribute {bf:%s} not valid in {bf:%s} tag";

// Each replace fills the first slot still open, so the order of the two calls decides which name
// goes where. The attribute must not itself contain "%s", or the second call would hit it.
std::string bad_attribute(const std::string &a, const std::string &tag)
{
    std::string m = kBadAttribute;
    m.replace(m.find("%s"), 2, a);
    m.replace(m.find("%s"), 2, tag);
    return m;
}

TEST(DdTags, BodiesTrimsAndMatching)
{
    // A tag has to open the line, with blanks but not a tab before it, and the first ">>" closes
    // it. An empty body stands both for "<<>>" and for a line that is no tag.
    const struct {
        const char *line, *body;
    } bodies[] = {
        {"<<dd_do>>", "dd_do"},
        {"   << dd_do  >>  ", "dd_do"},
        {"<<dd_do>> more text >>", "dd_do"},
        {"<<>>", ""},
        {"<<a>>", "a"},
        {"text <<dd_do>>", ""},
        {"<<dd_do", ""},
        {"\t<<dd_do>>", ""},
    };
    for (const auto &b : bodies) EXPECT_EQ(dd_tag_body(b.line), b.body) << b.line;

    // The last argument is the fewest letters accepted: "dd_d" has 4, so it passes with 4 and
    // fails with 5. Case counts, and a word longer than the full name never matches.
    EXPECT_TRUE(dd_abbrev_match("dd_d", "dd_do", 4));
    EXPECT_FALSE(dd_abbrev_match("dd_d", "dd_do", 5));
    EXPECT_FALSE(dd_abbrev_match("DD_DO", "dd_do", 5));
    EXPECT_FALSE(dd_abbrev_match("dd_dox", "dd_do", 5));
    bool no = false;
    // Here the full name comes first and the typed word second, the reverse of dd_abbrev_match. A
    // leading "no" sets the flag and is not part of the name, so "no" alone matches nothing.
    EXPECT_TRUE(dd_match_switch("commands", " nocommands ", 3, &no));
    EXPECT_TRUE(no);
    EXPECT_FALSE(dd_match_switch("commands", "no", 3, &no));
    bool matched = false;
    // The tag matches only with its colon, and the text after it is returned untrimmed. "dd_do
    // quietly" and "dd_do:" both return an empty string, so only the flag tells a failed match
    // from an empty attribute list.
    EXPECT_EQ(dd_split_tag("dd_do: qui html", "dd_do", 5, &matched), " qui html");
    EXPECT_TRUE(matched);
    EXPECT_EQ(dd_split_tag("dd_do quietly", "dd_do", 5, &matched), "");
    EXPECT_FALSE(matched);
    EXPECT_EQ(dd_split_tag("dd_do:", "dd_do", 5, &matched), "");
    EXPECT_TRUE(matched);
}

TEST(DdTags, WordsAndTheErrorRecord)
{
    std::vector<std::string> w;
    // Each single blank separates, so two in a row yield an empty word between them. That is why
    // "prompt  nocommands" is refused in the next test with an empty attribute name.
    ASSERT_TRUE(dd_split_words("a  b", &w));
    EXPECT_EQ(w, (std::vector<std::string>{"a", "", "b"}));
    // Quotes join text and are dropped, even in the middle of a word, and a backslash keeps the
    // blank after it. An unclosed quote runs to the end of the text.
    ASSERT_TRUE(dd_split_words("alt(\"My graph\") x\\ y \"open quote", &w));
    EXPECT_EQ(w, (std::vector<std::string>{"alt(My graph)", "x y", "open quote"}));
    ASSERT_TRUE(dd_split_words("a\\nb \\\" \\\\", &w));
    EXPECT_EQ(w, (std::vector<std::string>{"a\nb", "\"", "\\"}));
    // Splitting fails as a whole on a backslash with nothing after it, and on an escape that is
    // not known, such as \t.
    EXPECT_FALSE(dd_split_words("ab\\", &w));
    EXPECT_FALSE(dd_split_words("a\\tb", &w));

    dd_state st;
    // The limit includes the dots: 88 characters and "..." make 91.
    dd_set_error(&st, 9, std::string(100, 'm'), 91);
    EXPECT_EQ(st.error_code, 9);
    EXPECT_EQ(st.message, std::string(88, 'm') + "...");
    // A cut never splits a character.
    std::string e;
    for (int k = 0; k < 60; ++k) e += "é";
    // After the "x" each character takes two bytes, so whole characters end at odd lengths. A cut
    // at 88 would split one, so 87 bytes are kept and the message is 90 long.
    dd_set_error(&st, 9, "x" + e, 91);
    EXPECT_EQ(st.message, "x" + e.substr(0, 86) + "...");
    // An attribute name of 40 letters is itself shortened to 29 and "...", 32 in all, before it
    // goes into the message.
    dd_attribute_error(&st, std::string(40, 'a'), "dd_do");
    EXPECT_EQ(st.error_code, 198);
    EXPECT_EQ(st.message, bad_attribute(std::string(29, 'a') + "...", "dd_do"));
}

TEST(DdTags, DdDoAttributesAndClosingTags)
{
    // A result of -1 means that the line is not this tag, so another parser may try it. A result
    // of 0 means that it is this tag, even if its attributes were refused; the refusal shows only
    // in error_code. In the fields, -1 stands for an attribute that was not given.
    const struct {
        const char *line;
        int rc, error, commands, results, prompt, html;
        const char *bad;  // the attribute named in the message
    } cases[] = {
        {"<<dd_do>>", 0, 0, -1, -1, -1, 0, nullptr},
        {"<<dd_do:>>", 0, 0, -1, -1, -1, 0, nullptr},
        {"<<dd_do: qui>>", 0, 0, 0, 0, -1, 0, nullptr},
        {"<<dd_do: noout prom html>>", 0, 0, -1, 0, 1, 1, nullptr},
        {"<<dd_do: com nocommands res>>", 0, 0, 0, 1, -1, 0, nullptr},
        {"<<dd_do: \"quietly\">>", 0, 0, 0, 0, -1, 0, nullptr},
        {"<<dd_do: pr>>", 0, 198, -1, -1, -1, 0, "pr"},
        {"<<dd_do: q>>", 0, 198, -1, -1, -1, 0, "q"},
        {"<<dd_do: prompt  nocommands>>", 0, 198, -1, -1, 1, 0, ""},
        {"<<dd_do: html\\t>>", 0, 198, -1, -1, -1, 0, nullptr},
        {"<<dd_d>>", -1, 0, -1, -1, -1, 0, nullptr},
        {"<<dd_do quietly>>", -1, 0, -1, -1, -1, 0, nullptr},
        {"<<DD_DO>>", -1, 0, -1, -1, -1, 0, nullptr},
    };
    for (const auto &c : cases) {
        dd_state st;
        // A value that no case expects. It proves that the fields are reset on each call, even
        // when the line turns out to be some other tag.
        st.commands = 5;
        // Words are applied from left to right, so in "com nocommands res" the second word
        // overrides the first. Parsing stops at the first refused word: "prompt  nocommands"
        // leaves prompt at 1 and commands at -1.
        EXPECT_EQ(dd_parse_dd_do(c.line, &st), c.rc) << c.line;
        EXPECT_EQ(st.error_code, c.error) << c.line;
        EXPECT_EQ(st.commands, c.commands) << c.line;
        EXPECT_EQ(st.results, c.results) << c.line;
        EXPECT_EQ(st.prompt, c.prompt) << c.line;
        EXPECT_EQ(st.html, c.html) << c.line;
        if (c.bad) {
            EXPECT_EQ(st.message, bad_attribute(c.bad, "dd_do")) << c.line;
        } else if (c.error) {
            EXPECT_LE(st.message.size(), 91u) << c.line;
        }
    }
    // For these two functions 0 means a match and -1 none. The closing dd_do must be written in
    // full, while dd_ignore may be shortened to "dd_ign".
    const struct {
        const char *line;
        int end_do, end_ignore;
    } closing[] = {
        {"<</dd_do>>", 0, -1},      {"<</  dd_do>>", 0, -1},  {"<</dd_d>>", -1, -1},
        {"<<dd_do>>", -1, -1},      {"<</dd_ign>>", -1, 0},   {"<</dd_ignore>>", -1, 0},
        {"<</dd_ig>>", -1, -1},     {"<</ dd_igno >>", -1, 0}, {"<</dd_ignored>>", -1, -1},
    };
    for (const auto &c : closing) {
        EXPECT_EQ(dd_is_end_do(c.line), c.end_do) << c.line;
        EXPECT_EQ(dd_is_end_ignore(c.line), c.end_ignore) << c.line;
    }
}

TEST(DdTags, IgnoreVersionIncludeAndSkips)
{
    dd_state st;
    EXPECT_EQ(dd_parse_dd_ignore("<<dd_ign>>", &st), 0);
    EXPECT_EQ(st.error_code, 0);
    // The tag is still recognised, hence 0, and the unwanted attribute is reported through the
    // state.
    EXPECT_EQ(dd_parse_dd_ignore("<<dd_ignore: x>>", &st), 0);
    EXPECT_EQ(st.error_code, 198);
    EXPECT_EQ(st.message, "{err}tag {bf:dd_ignore} does not allow attributes");
    EXPECT_EQ(dd_parse_dd_ignore("<<dd_ig>>", &st), -1);

    const std::string invalid = "{err}{bf:%s} invalid, {bf:dd_version} requires a positive integer";
    auto invalid_for = [&](const std::string &a) {
        std::string m = invalid;
        return m.replace(m.find("%s"), 2, a);
    };
    const struct {
        const char *line;
        int rc, error, version;
        std::string message;
    } versions[] = {
        {"<<dd_version: 1>>", 0, 0, 1, ""},
        {"<<dd_ver: 1abc>>", 0, 0, 1, ""},
        {"<<dd_version: 2>>", 0, 9, 2, "{err}{bf:dd_version:} 2 is newer than this Korva's {bf:dyndoc_version} 1"},
        // A number past the int range reads as the largest int.
        {"<<dd_version: 99999999999999999999>>", 0, 9, 2147483647,
         "{err}{bf:dd_version:} 2147483647 is newer than this Korva's {bf:dyndoc_version} 1"},
        {"<<dd_version: 0>>", 0, 9, 0, invalid_for("0")},
        {"<<dd_version: abc>>", 0, 9, 0, invalid_for("abc")},
        {"<<dd_version:>>", 0, 9, 7, "{err}{bf:dd_version} requires a positive integer"},
        {"<<dd_ve: 1>>", -1, 0, 7, ""},
    };
    for (const auto &v : versions) {
        dd_state s;
        // Starting from 7 shows when the field is written. A refused number is still stored, but a
        // tag without a value, or a line that is not this tag, leaves the 7 in place.
        s.dd_version = 7;
        // Digits are read up to the first other character, so "1abc" counts as 1, and "abc" as 0,
        // which is refused because the version must be positive.
        EXPECT_EQ(dd_parse_dd_version(v.line, &s), v.rc) << v.line;
        EXPECT_EQ(s.error_code, v.error) << v.line;
        EXPECT_EQ(s.dd_version, v.version) << v.line;
        EXPECT_EQ(s.message, v.message) << v.line;
    }
    dd_state s;
    dd_parse_dd_version("<<dd_version: " + std::string(200, 'x') + ">>", &s);
    EXPECT_EQ(s.message.size(), 91u);
    EXPECT_EQ(s.message.substr(88), "...");

    std::string file;
    // Blanks around the file are trimmed, but its quotes are kept as part of the result.
    EXPECT_EQ(dd_parse_dd_include("<<dd_inc: \"a b.txt\" >>", &s, &file), 0);
    EXPECT_EQ(file, "\"a b.txt\"");
    // The longest name that is accepted. One character more is refused with the same message as a
    // missing name.
    const std::string longest(5286, 'f');
    dd_state ok;
    EXPECT_EQ(dd_parse_dd_include("<<dd_include: " + longest + ">>", &ok, &file), 0);
    EXPECT_EQ(ok.error_code, 0);
    EXPECT_EQ(file, longest);
    for (const std::string &bad : {std::string("<<dd_include:>>"), "<<dd_include: " + longest + "f>>"}) {
        dd_state b;
        EXPECT_EQ(dd_parse_dd_include(bad, &b, &file), 0);
        EXPECT_EQ(b.error_code, 198);
        EXPECT_EQ(b.message, "{err}tag {bf:dd_include} requires a file");
    }

    // dd_skip_if needs a condition that is not blank, while dd_skip_else and dd_skip_end stand
    // alone. The cut-off "dd_skip_els" is not accepted.
    const struct {
        const char *line;
        int skip_if, skip_else, skip_end;
    } skips[] = {
        {"<<dd_skip_if: x > 1>>", 0, -1, -1}, {"<<dd_skip_if>>", -1, -1, -1},
        {"<<dd_skip_if:   >>", -1, -1, -1},   {"<<dd_skip_else>>", -1, 0, -1},
        {"<<dd_skip_else: x>>", -1, -1, -1},  {"<<dd_skip_els>>", -1, -1, -1},
        {"<< dd_skip_end >>", -1, -1, 0},
    };
    for (const auto &k : skips) {
        EXPECT_EQ(dd_is_skip_if(k.line), k.skip_if) << k.line;
        EXPECT_EQ(dd_is_skip_else(k.line), k.skip_else) << k.line;
        EXPECT_EQ(dd_is_skip_end(k.line), k.skip_end) << k.line;
    }
}

TEST(DdTags, InlineTagsAreFound)
{
    // The position is that of the opening "<<", and the index is 0 for dd_display and 1 for
    // dd_graph. A dd_display without its colon is found all the same but recorded as an error,
    // since it has nothing to show; dd_graph may stand without attributes. In "<<<dd_di: 1>>" the
    // pair at 0 opens no tag and the pair at 1 does.
    const struct {
        const char *text;
        size_t pos;
        int index, error;
    } cases[] = {
        {"x <<dd_display: 1+1>> y", 2, 0, 0},
        {"<<dd_display>>", 0, 0, -198},
        {"a <<dd_graph>>", 2, 1, 0},
        {"<<dd_gr: png>>", 0, 1, 0},
        {"<<dd_di: x>>", 0, 0, 0},
        {"<<dd_g>>", std::string::npos, -1, 0},
        {"<<other>> then <<dd_display: 2>>", 15, 0, 0},
        {"<<dd_display: 2", std::string::npos, -1, 0},
        {"no tag", std::string::npos, -1, 0},
        {"<<  dd_gr  : png>>", 0, 1, 0},
        {"<<dd gr>> <<dd_gr>>", 10, 1, 0},
        {"<<<dd_di: 1>>", 1, 0, 0},
        {"<<x: <<dd_di: 1>>", 5, 0, 0},
        {"<<dd_displayx: 1>> <<dd_gr>>", 19, 1, 0},
        {"<<dd_gr", std::string::npos, -1, 0},
    };
    for (const auto &c : cases) {
        dd_state st;
        // Starts at a value no tag has, so the checks show that the index is written on a miss
        // too, as -1.
        int index = 5;
        EXPECT_EQ(dd_find_inline_tag(&st, c.text, &index), c.pos) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
        EXPECT_EQ(st.error_code, c.error) << c.text;
        if (c.error) {
            EXPECT_EQ(st.message, "sep missing");
        }
    }
}

// A line as long as the command line may be, of "<<" that open no tag
// (each with a ">>" and a ":" far away), is read a bounded number of
// times: the tag at its end is found at once, not after one pass over
// the rest of the line per "<<" (minutes for this line).
TEST(DdTags, InlineTagFinderIsLinear)
{
    std::string line;
    for (int i = 0; i < 200000; ++i) line += "<<a";
    const size_t tag = line.size();
    line += "<<dd_di: 1>>";
    // The opening text is 200000 x 3 = 600000 characters long. The second start, 3000, is a
    // multiple of 3 and so falls exactly on a "<<".
    for (size_t from : {size_t{0}, size_t{3000}}) {
        dd_state st;
        int index = -1;
        const double start = test_thread_seconds();
        EXPECT_EQ(dd_find_inline_tag(&st, line, &index, from), tag);
        EXPECT_EQ(index, 0);
        EXPECT_LT(test_thread_seconds() - start, 20.0);
    }
    // From past the tag there is none.
    dd_state st;
    int index = 5;
    // One past the tag's start leaves a single "<" before the name, which cannot open a tag.
    EXPECT_EQ(dd_find_inline_tag(&st, line, &index, tag + 1), std::string::npos);
    EXPECT_EQ(index, -1);
}

TEST(DdTags, GraphAttributes)
{
    dd_state st;
    ASSERT_EQ(dd_parse_dd_graph("<<dd_graph>> after", &st), 0);
    EXPECT_EQ(st.error_code, 0);
    // Height and link type start at -1 for not given, while URL encoding is on unless it is
    // switched off.
    EXPECT_EQ(st.height, -1);
    EXPECT_EQ(st.link_type, -1);
    EXPECT_EQ(st.urlencode, 1);
    EXPECT_EQ(dd_parse_dd_graph("<<dd_g: png>>", &st), -1);

    ASSERT_EQ(dd_parse_dd_graph("<<dd_gr: svg png rep rel markd nourlencode \"height( 400 )\" width(999) gr(g1) "
                                "alt(\"My graph\") basepath(/b) saving(\"\\\"f.png\\\"\")>>",
                                &st),
              0);
    EXPECT_EQ(st.error_code, 0) << st.message;
    // Both svg and png were given, and the later one wins.
    EXPECT_EQ(st.format, "png");
    EXPECT_EQ(st.replace, 1);
    EXPECT_EQ(st.path_type, 1);
    EXPECT_EQ(st.link_type, 1);
    EXPECT_EQ(st.urlencode, 0);
    // The whole word was quoted in the tag because its inner blanks would otherwise have split it
    // into three words.
    EXPECT_EQ(st.height, 400);
    EXPECT_EQ(st.width, 999);
    EXPECT_EQ(st.graph_name, "g1");
    EXPECT_EQ(st.alt, "My graph");
    EXPECT_EQ(st.basepath, "/b");
    // The value arrives from word splitting as "f.png" with its escaped quotes intact, and the
    // pair around it is then removed.
    EXPECT_EQ(st.saving, "f.png");
    // A new tag starts from the start values (the error code is the
    // driver's to clear).
    ASSERT_EQ(dd_parse_dd_graph("<<dd_graph: saving() pathonly abs>>", &st), 0);
    EXPECT_EQ(st.error_code, 0);
    // Empty parentheses are allowed for saving(), whereas graphname(), basepath() and alt() are
    // refused without a value.
    EXPECT_EQ(st.saving, "");
    EXPECT_EQ(st.format, "");
    EXPECT_EQ(st.link_type, 2);
    EXPECT_EQ(st.path_type, 0);
    EXPECT_EQ(st.height, -1);

    const std::string height = "{err}attribute {bf:height} requires a positive integer less than 1000";
    // Sizes must be whole numbers from 1 to 999. The unquoted alt(My graph) is split at its blank,
    // so the message names only "alt(My". A backslash at the end makes the splitting fail, which
    // blames the tag and not one attribute.
    const struct {
        const char *attrs;
        std::string message;
    } refused[] = {
        {"height(0)", height},
        {"height(1000)", height},
        {"height(-5)", height},
        {"height(12px)", height},
        {"width(1000)", "{err}attribute {bf:width} requires a positive integer less than 1000"},
        {"graphname()", "{err}attribute {bf:graphname} requires a graph window name"},
        {"basepath()", "{err}attribute {bf:basepath} requires a path"},
        {"alt()", "{err}attribute {bf:alt} requires text"},
        {"gr", bad_attribute("gr", "dd_graph")},
        {"nourl", bad_attribute("nourl", "dd_graph")},
        {"foo", bad_attribute("foo", "dd_graph")},
        {"alt(My graph)", bad_attribute("alt(My", "dd_graph")},
        {"colour(red)", bad_attribute("colour(red)", "dd_graph")},
        {"png x\\", "{err}failed to parse the dd_graph tag, the error may be cause by unescaped \\"},
    };
    for (const auto &r : refused) {
        dd_state s;
        ASSERT_EQ(dd_parse_dd_graph(std::string("<<dd_graph: ") + r.attrs + ">>", &s), 0) << r.attrs;
        EXPECT_EQ(s.error_code, 198) << r.attrs;
        EXPECT_EQ(s.message, r.message) << r.attrs;
    }
    // Attributes before a refused word stay.
    dd_state s;
    // Parsing stops at the refused word, so the svg before it is kept and the png after it is
    // never reached.
    dd_parse_dd_graph("<<dd_graph: svg foo png>>", &s);
    EXPECT_EQ(s.format, "svg");
    // An alt() text longer than its field is cut at a whole character.
    s = dd_state();
    std::string alt = "a";
    for (int k = 0; k < 200; ++k) alt += "é";
    dd_parse_dd_graph("<<dd_graph: alt(" + alt + ")>>", &s);
    EXPECT_EQ(s.error_code, 0);
    // The text is 1 + 200 x 2 = 401 bytes. The limit of 255 happens to fall between characters,
    // since 1 + 127 x 2 = 255.
    EXPECT_EQ(s.alt, alt.substr(0, 255));
    // A second single-byte letter shifts the boundaries to even lengths. Now 255 would split a
    // character, so the cut falls back to 2 + 126 x 2 = 254.
    alt = "ab" + alt.substr(1);
    dd_parse_dd_graph("<<dd_graph: alt(" + alt + ")>>", &s);
    EXPECT_EQ(s.alt, alt.substr(0, 254));

    dd_state one;
    EXPECT_TRUE(dd_graph_attribute("height( 400 )", &one));
    EXPECT_EQ(one.height, 400);
    // A leading plus sign is accepted in a size.
    EXPECT_TRUE(dd_graph_attribute("height(+7)", &one));
    EXPECT_EQ(one.height, 7);
    std::string name, value;
    // The value runs from the first "(" to the last ")", so nested parentheses stay in it and the
    // text after them is dropped. Without any ")" the split fails.
    EXPECT_TRUE(dd_split_call("a(b(c))x", &name, &value));
    EXPECT_EQ(name, "a");
    EXPECT_EQ(value, "b(c)");
    EXPECT_TRUE(dd_split_call("a)b(c", &name, &value));
    EXPECT_EQ(value, "c");
    EXPECT_FALSE(dd_split_call("a(b", &name, &value));
}

}  // namespace
