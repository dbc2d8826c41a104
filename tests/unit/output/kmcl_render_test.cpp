// KMCL rendered to text: directives, layout, characters, links and markup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/output_state.h"

namespace {

using lines = std::vector<std::string>;

// One input with the exact lines it must give. An empty string in the list stands for an empty
// output line, so "a", "", "b" is three lines.
struct render_case {
    const char *kmcl;
    lines want;
};

// Compares the whole list of lines, so a missing or extra line fails as well as a wrong one. The
// defaults are a 79-column line without symbols or underline emphasis; tests that need either one
// pass it explicitly.
void check_cases(const std::vector<render_case> &cases, int width = 79, int symbols = 0, int ul = 0)
{
    for (const render_case &c : cases)
        EXPECT_EQ(kmcl_render_text(c.kmcl, width, symbols, ul), c.want) << "KMCL: " << c.kmcl;
}

// The records of a rendering, for comparing styles and links.
std::vector<std::vector<uint8_t>> records(const std::string &kmcl, int ul = 0, int symbols = 0)
{
    // The capture is declared before the stream and outlives it, because the stream delivers its
    // finished lines here.
    kmcl_capture cap;
    // The order changes here: this helper takes ul before symbols, while the stream takes symbols
    // before ul, as check_cases does. Swapping them still compiles, since both are int.
    kmcl_stream *s = kmcl_capture_stream(&cap, 79, symbols, ul);
    // Carries a carriage return left at the end of one write into the next one. It starts at 0
    // because nothing came before.
    uint8_t cr = 0;
    kmcl_write_lines(&cr, s, kmcl.data(), (int32_t)kmcl.size());
    // Freeing drops a line that has not been ended, so the input must finish with a newline or its
    // last line is absent from the records.
    kmcl_stream_free(s);
    return cap.records;
}

// Style words of a line's runs, one per text byte.
std::vector<uint16_t> byte_styles(const std::vector<uint8_t> &rec)
{
    const uint8_t *r = rec.data();
    int len = kmcl_line_text_length(r);
    std::vector<uint16_t> out;
    for (int pos = 0; pos < len;) {
        uint16_t st = 0;
        // The lookup gives the style at pos and the position where that run ends. For "ab{bf:cd}e"
        // it answers 2 at position 0, so two style words are added and the next lookup starts at
        // 2.
        int end = xlit_lookup(kmcl_line_runs(r), pos, &st);
        // A lookup past the last run answers 0. Without this exit pos would stand still and the
        // loop would not end; leaving early gives fewer words than text bytes, which the
        // comparison then reports.
        if (end <= pos)
            break;
        for (; pos < end; pos++)
            out.push_back(st);
    }
    return out;
}

// The span is half open: "regress" at the start of a line is 0 to 7. In a wrapped line the
// positions count from the start of that line, continuation marker included.
struct link_rec {
    int start, end, kind;
    std::string target;
    // Compares all four fields, so a link with the right target but a wrong span or kind still
    // fails.
    bool operator==(const link_rec &o) const
    {
        return start == o.start && end == o.end && kind == o.kind && target == o.target;
    }
};

// Decodes the link block: a count byte, then for each link its start, end, kind and target length
// in one byte apiece, followed by the target text.
std::vector<link_rec> links_of(const std::vector<uint8_t> &rec)
{
    const uint8_t *p = kmcl_line_links(rec.data());
    int n = p[0];
    p++;
    std::vector<link_rec> out;
    for (int i = 0; i < n; i++) {
        out.push_back({p[0], p[1], p[2], std::string((const char *)p + 4)});
        // The target is read up to its NUL but skipped by its length byte, so that length has to
        // include the NUL. A target "x" takes 4 + 2 bytes.
        p += 4 + p[3];
    }
    return out;
}

TEST(KmclRender, InvalidDirectivesShowAsWritten)
{
    // A refused directive comes out whole, braces included, and the text after it goes on
    // normally. The "?" form instead shows its text, or nothing if it has none, but an overlong
    // name is refused even there. In the last case only the inner directive is refused: the
    // enclosing {bf:...} still works and its braces disappear.
    check_cases({
        {"{foo}x\n", {"{foo}x"}},
        {"{tx}y\n", {"{tx}y"}},
        {"{newdirective:shown}\n", {"{newdirective:shown}"}},
        {"{?newdirective:shown}\n", {"shown"}},
        {"a{?newdirective}b\n", {"ab"}},
        {"{abcdefghijklmno}\n", {"{abcdefghijklmno}"}},
        {"{?abcdefghijklmn}\n", {"{?abcdefghijklmn}"}},
        {"{* this is a note}z\n", {"z"}},
        {"{*note}\n", {"{*note}"}},
        {"{p_end}\n", {"{p_end}"}},
        {"{bf:abc\n", {"{bf:abc"}},
        {"{&alpha}\n", {"{&alpha}"}},
        {"{sup:2}\n", {"{sup:2}"}},
        {"{ul}\n", {"{ul}"}},
        {"{hline 300}\n", {"{hline 300}"}},
        {"{dup 1000:a}\n", {"{dup 1000:a}"}},
        {"{c 300}{c 0xe}{c e' x}\n", {"{c 300}{c 0xe}{c e' x}"}},
        {"{help}{help :text}\n", {"{help}{help :text}"}},
        {"{update}{sdialog x:Search}\n", {"{update}{sdialog x:Search}"}},
        {"{opt vce(}{opth vce()}\n", {"{opt vce(}{opth vce()}"}},
        {"{bf:{pstd}x}\n", {"{pstd}x"}},
    });
}

// The low part of a style word is the colour (1 result, 2 text, 4 error) and the emphasis flags
// are or-ed onto it, so the two can change independently.
TEST(KmclRender, StylesAndNames)
{
    // { res} is {res}; {txt}, {text} and {green} are all the text colour.
    auto r = records("{ res}a{txt}b{text}c{green}d{err}e{reset}f\n");
    ASSERT_EQ(r.size(), 1u);
    std::vector<uint16_t> want = {1, 2, 2, 2, 4, 2};
    EXPECT_EQ(byte_styles(r[0]), want);

    r = records("{bf}{it}x{reset}{bf:a{it:b}c}{res:3}t\n");
    // {it} replaces {bf} rather than adding to it, so x is italic only. Inside {bf:a{it:b}c} the b
    // is italic only, and c is bold again once the inner braces close.
    std::vector<uint16_t> want2 = {2 | KMCL_ST_ITALIC, 2 | KMCL_ST_BOLD, 2 | KMCL_ST_ITALIC,
                                   2 | KMCL_ST_BOLD, 1, 2};
    EXPECT_EQ(byte_styles(r[0]), want2);

    r = records("{bf}{err}{ul on}x{reset}y{ul on}u{ul off}v\n");
    // A colour change keeps the emphasis: x is error coloured, bold and underlined. {reset} then
    // clears all three at once.
    std::vector<uint16_t> want3 = {4 | KMCL_ST_BOLD | KMCL_ST_UL, 2, 2 | KMCL_ST_UL, 2};
    EXPECT_EQ(byte_styles(r[0]), want3);
}

TEST(KmclRender, RulesBoxesAndCharacters)
{
    // A rule without a number fills what is left of the line: after "ab" that is 79 - 2 = 77
    // dashes. A negative number leaves that many columns free at the right, so -7 gives 70, and 0
    // draws nothing.
    check_cases({
        {"{hline 5}\n", {"-----"}},
        {"ab{hline}\n", {"ab" + std::string(77, '-')}},
        {"ab{hline -7}\n", {"ab" + std::string(70, '-')}},
        {"{hline 0}x\n", {"x"}},
        {"{c TLC}{c -}{c TRC}\n{c |}x{c |}\n{c BLC}{c -}{c BRC}\n", {"+-+", "|x|", "+-+"}},
        {"{c LT}{c TT}{c +}{c BT}{c RT}\n", {"|-+-|"}},
        {"{c e'}{char 233}{c 0xe9}{c 0xE9}\n", {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}},
        {"{c 0x80}{c C=}{c L-}{c ss}{c AE}{c y:}\n", {"\xE2\x82\xAC\xE2\x82\xAC\xC2\xA3\xC3\x9F\xC3\x86\xC3\xBF"}},
        {"{c -(}txt{c )-}{c 'g}{c $|}{c 65}\n", {"{txt}`$A"}},
        {"{.-}\nnext\n", {std::string(79, '-'), "next"}},
    });
    // Line drawing is marked in the runs, the ASCII "-" only inside them.
    auto r = records("{c TLC}-\n");
    std::vector<uint16_t> want = {2 | KMCL_ST_LINE, 2};
    EXPECT_EQ(byte_styles(r[0]), want);
    // The record keeps a code for the corner, not the "+" that the rendered text shows. Code
    // reading record text must look at the line flag in the runs before it treats such a byte as a
    // character.
    EXPECT_EQ(kmcl_line_text(r[0].data())[0], 8);
}

TEST(KmclRender, ColumnsAlignmentAndRepeats)
{
    // Columns count from 1: {col 10} writes nine blanks, then the dots fill columns 11 to 19 and y
    // lands in 20. A column already passed does nothing. When the spare blanks are odd in number,
    // center puts the extra one on the right and rcenter on the left: abc in 10 has 7 to spare,
    // split 3 and 4 or 4 and 3. Without a width the right side is not padded.
    check_cases({
        {"{col 10}x{col 20:.}y\n", {"         x.........y"}},
        {"0123456789{col 5}x\n", {"0123456789x"}},
        {"{center 10:abc}|\n", {"   abc    |"}},
        {"{rcenter 10:abc}|\n", {"    abc   |"}},
        {"{center:ab}\n", {std::string(38, ' ') + "ab"}},
        {"{rcenter:ab}\n", {std::string(39, ' ') + "ab"}},
        {"{ralign 8:abc}|{lalign 6:de}|\n", {"     abc|de    |"}},
        {"{right:end}\n", {std::string(76, ' ') + "end"}},
        {"{dup 3:ab}{dup 0:zz}\n", {"ababab"}},
        {"{space 3}x{space 0}y\n", {"   xy"}},
        {"a\tb\n", {"a       b"}},
        {"{bind:a b}\n", {"a b"}},
        {"one {...}\ntwo\n", {"one two"}},
    });
}

// Repeated text stops at a Break: nested repeats would otherwise write
// hundreds of millions of characters with no way out.
TEST(KmclRender, RepeatsStopAtBreak)
{
    const std::string nested = "{dup 999:{dup 999:x}}\n";
    // Here the repeated text is the filler of a column directive, a second way to reach a long
    // repeat.
    const std::string fill = "{col 200:{dup 999:y}}\n";
    for (const std::string &kmcl : {nested, fill}) {
        // Set before rendering starts, so the repeats meet the Break from the outset.
        out_state.break_flag = 1;
        const lines got = kmcl_render_text(kmcl, 79, 0, 0);
        // The flag is shared state; left set, it would cut short the renderings of later cases and
        // tests.
        out_state.break_flag = 0;
        size_t written = 0;
        for (const std::string &l : got)
            written += l.size();
        // Fewer characters than one inner repeat would write. The sum runs over all lines because
        // wrapping spreads the output.
        EXPECT_LT(written, 999u) << "KMCL: " << kmcl;
    }
}

TEST(KmclRender, Paragraphs)
{
    // In the hanging-indent case the first line holds 39 characters, and " more" would make 44,
    // past the 40 allowed. In the bound case the line holds 34: " aa" alone would still fit, but
    // the bound group needs 9 more columns with its blank, so it moves down as one word.
    check_cases({
        // Words flow to the width; a blank line ends the paragraph with one
        // empty line.
        {"{p}\nThis is a paragraph of words. It goes on and on and on and on and on and on and on and "
         "on and on until it wraps.\n\nnext\n",
         {"This is a paragraph of words. It goes on and on and on and on and on and on and",
          "on and on and on until it wraps.", "", "next"}},
        // {p_end} ends it without the empty line and swallows its newline.
        {"{pstd}\nSome text.{p_end}\nafter\n", {"    Some text.", "after"}},
        // Hanging indent; a source line break after a full stop gives two
        // blanks, inside a line the blanks as written (two or one).
        {"{p 0 4 0 40}\nFirst.\nSecond.  Third. Fourth word and more words to wrap the line here.\n{p_end}\n",
         {"First.  Second.  Third. Fourth word and", "    more words to wrap the line here."}},
        // A word split across directives stays one word.
        {"{p}\n{bf:pre}fix word\n{p_end}\n", {"prefix word"}},
        // Bound blanks keep words on one line.
        {"{p 0 0 0 40}\n123456789 123456789 123456789 1234 {bind:aa bb cc}\n{p_end}\n",
         {"123456789 123456789 123456789 1234", "aa bb cc"}},
        // Narrow widths are held at 40 columns.
        {"{p 0 0 0 30}\naaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj\n{p_end}\n",
         {"aaaa bbbb cccc dddd eeee ffff gggg hhhh", "iiii jjjj"}},
    });
}

TEST(KmclRender, TwoColumnTables)
{
    // With {synoptset 10} the first column starts at 5 and the second at 17, hence 4 blanks before
    // "detail" and 6 after it. The 16 letters of "longfirstcolumnx" run from column 5 to 20, past
    // the second column's start, so "second" drops to a new line at column 17. Settings whose
    // columns do not ascend are refused and shown as written.
    check_cases({
        {"{synoptset 10}{...}\n{synopt:{opt d:etail}}show more{p_end}\n", {"    detail      show more"}},
        {"{p2colset 5 15 17 2}{...}\n{p2col:longfirstcolumnx}second{p_end}\n",
         {"    longfirstcolumnx", "                second"}},
        {"{synoptset}{...}\n{synopthdr}\n{synoptline}\n",
         {"    options" + std::string(15, ' ') + "Description", "    " + std::string(73, '-')}},
        {"{p2colset 31 5 35 0}x\n", {"{p2colset 31 5 35 0}x"}},
    });
}

TEST(KmclRender, TitlesAndTabs)
{
    // The rule under a title is as long as its text, 7 for "Options". The tab's box is the name
    // with a blank and a border on both sides, 9 wide for "Model", and its second line ends at
    // column 77: 4 + 4 + 9 + 60.
    check_cases({
        {"{title:Options}\n", {"Options", "-------"}},
        {"{dlgtab:Model}\n",
         {std::string(8, ' ') + "+-------+",
          "    ----+ Model +" + std::string(60, '-')}},
    });
    // With underline emphasis the title is bold and underlined, no rule.
    auto r = records("{title:Options}\n", 1);
    // One record only: the rule line of the plain form is gone.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(byte_styles(r[0])[0], 2 | KMCL_ST_BOLD | KMCL_ST_UL);
}

TEST(KmclRender, CommandAbbreviationsAndOptions)
{
    // Without underline emphasis: the abbreviation highlighted, the rest in
    // the surrounding style.
    auto r = records("{cmdab:su:mmarize}\n");
    // Two bytes of command style for "su", then resize fills up to the 9 letters of "summarize"
    // with the text style.
    std::vector<uint16_t> plain(2, 7);
    plain.resize(9, 2);
    EXPECT_EQ(byte_styles(r[0]), plain);
    r = records("{cmdab:gr:aph}\n", 1);
    // Here the whole word has the command style and only the abbreviation is underlined.
    std::vector<uint16_t> ul = {7 | KMCL_ST_UL, 7 | KMCL_ST_UL, 7, 7, 7};
    EXPECT_EQ(byte_styles(r[0]), ul);

    // {opt} writes the KMCL of its syntax-diagram form.
    struct {
        // The two forms must give equal records, so styles and link targets are compared along
        // with the text. In the manlink case the words of the entry are joined in the target but
        // stay apart in the shown text.
        const char *opt, *same;
    } cases[] = {
        {"{opt detail}", "{cmd:detail}"},
        {"{opt d:etail}", "{cmdab:d:etail}"},
        {"{opt level(#)}", "{cmd:level(}{it:#}{cmd:)}"},
        {"{opt l:evel(#)}", "{cmdab:l:evel:(}{it:#}{cmd:)}"},
        {"{opt vce()}", "{cmd:vce()}"},
        {"{opth vce(vcetype)}", "{cmd:vce(}{it:{help vcetype}}{cmd:)}"},
        {"{opt by(varlist [, sort])}", "{cmd:by(}{it:varlist }[{cmd:,}{it: sort}]{cmd:)}"},
        {"{manhelp regress R}", "{help regress:{bf:[R] regress}}"},
        {"{manhelpi regress R}", "{help regress:{bf:[R]} {it:regress}}"},
        {"{var}", "{it:{help varname}}"},
        {"{depvar:1}", "{it:{help depvar:depvar1}}"},
        {"{ifin}", "[{it:{help if}}] [{it:{help in}}]"},
        {"{manlink R regress postestimation}",
         "{bf:{mansection \"R regresspostestimation\":[R] regress postestimation}}"},
    };
    for (auto &c : cases) {
        // Both settings of underline emphasis are tried because abbreviations are styled
        // differently under each.
        for (int u = 0; u < 2; u++)
            EXPECT_EQ(records(std::string(c.opt) + "\n", u), records(std::string(c.same) + "\n", u)) << c.opt;
    }
    EXPECT_EQ(kmcl_render_text("{opt l:evel(#)}\n"), lines{"level(#)"});
}

TEST(KmclRender, Links)
{
    // Without a colon the argument serves as both target and text. Quotes let a target contain a
    // colon, as in "a:b". Where text is given without an argument the target is empty, and the
    // span then still covers the text.
    struct {
        const char *kmcl;
        const char *text;
        link_rec link;
    } cases[] = {
        {"{help regress}", "regress", {0, 7, 12, "regress"}},
        {"{help regress:the regress command}", "the regress command", {0, 19, 12, "regress"}},
        {"{help \"a:b\":text}", "text", {0, 4, 12, "a:b"}},
        {"{sdialog:Search...}", "Search...", {0, 9, 5, ""}},
        {"{update:Check}", "Check", {0, 5, 17, ""}},
        {"{update all:update all}", "update all", {0, 10, 17, "all"}},
        {"x {korva summarize}", "x summarize", {2, 11, 21, "summarize"}},
        {"{kavucmd x=1}", "x=1", {0, 3, 23, "x=1"}},
        {"{helpb summarize}", "summarize", {0, 9, 12, "summarize"}},
    };
    for (auto &c : cases) {
        auto r = records(std::string(c.kmcl) + "\n");
        // Stops the test before r[0] is read from an empty list; the check on the number of links
        // does the same for l[0].
        ASSERT_EQ(r.size(), 1u) << c.kmcl;
        EXPECT_EQ(std::string(kmcl_line_text(r[0].data())), c.text) << c.kmcl;
        auto l = links_of(r[0]);
        ASSERT_EQ(l.size(), 1u) << c.kmcl;
        EXPECT_EQ(l[0], c.link) << c.kmcl;
    }
    auto r = records("{helpb summarize}\n");
    EXPECT_EQ(byte_styles(r[0])[0], 6 | KMCL_ST_BOLD);
    // A link inside a link's text is refused and shows as written.
    EXPECT_EQ(kmcl_render_text("{help a:x{help b}}\n"), lines{"x{help b}"});
}

// In a paragraph a link whose text continues the word before it covers the
// whole word, on the line where the word is placed.
TEST(KmclRender, LinkInsideParagraphWord)
{
    // The expected span starts at the word, not at the link's own text: "ooo" and "regress" give 0
    // to 10, not 3 to 10. In the last case the 14 words take 69 columns; "ooo" alone would still
    // fit, but the joined word needs 80 with its blank, so it goes to the next line together with
    // its link.
    struct {
        const char *kmcl;
        const char *text;
        link_rec link;
    } cases[] = {
        {"{p}ooo{help regress:regress} tail{p_end}\n", "ooo" "regress tail", {0, 10, 12, "regress"}},
        {"{p}x ooo{help regress} tail{p_end}\n", "x ooo" "regress tail", {2, 12, 12, "regress"}},
        {"{pstd}ooo{help regress:regress} tail{p_end}\n", "    ooo" "regress tail", {4, 14, 12, "regress"}},
        {"{p}" "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn"
         " ooo{help regress:regress}{p_end}\n",
         "ooo" "regress", {0, 10, 12, "regress"}},
    };
    for (auto &c : cases) {
        auto r = records(c.kmcl);
        ASSERT_FALSE(r.empty()) << c.kmcl;
        // The joined word stands on the last line in every case, whether or not the paragraph
        // wrapped.
        const std::vector<uint8_t> &last = r.back();
        EXPECT_EQ(std::string(kmcl_line_text(last.data())), c.text) << c.kmcl;
        auto l = links_of(last);
        EXPECT_EQ(l.size(), 1u) << c.kmcl;
        // A plain if, not an assertion that returns, so the check for trailing blanks below still
        // runs when the number of links is wrong.
        if (l.size() == 1u)
            EXPECT_EQ(l[0], c.link) << c.kmcl;
        // The word moves whole: the line it leaves keeps no blank at its end.
        for (const auto &rec : r) {
            const std::string t = kmcl_line_text(rec.data());
            EXPECT_TRUE(t.empty() || t.back() != ' ') << c.kmcl << ": \"" << t << "\"";
        }
    }
}

TEST(KmclRender, LinkWrapsOntoNextLine)
{
    // 70 letters leave 9 columns, so the first line takes "regress p" and the link is split inside
    // a word. Both parts must carry the full target, since each line's record stands alone.
    std::string kmcl = std::string(70, 'a') + "{help regress:regress postestimation words}\n";
    auto r = records(kmcl);
    ASSERT_EQ(r.size(), 2u);
    auto l0 = links_of(r[0]), l1 = links_of(r[1]);
    ASSERT_EQ(l0.size(), 1u);
    ASSERT_EQ(l1.size(), 1u);
    EXPECT_EQ(l0[0].kind, 12);
    EXPECT_EQ(l1[0].kind, 12);
    EXPECT_EQ(l0[0].target, "regress");
    EXPECT_EQ(l1[0].target, "regress");
    EXPECT_EQ(l0[0].start, 70);
    EXPECT_EQ(l0[0].end, 79);
    EXPECT_EQ(l1[0].start, 2);  // after the "> " marker

    // In a paragraph the line breaks before the link's first word.
    auto p = kmcl_render_text("{p}\n" + std::string(75, 'b') + " {help regress:regress postestimation}\n{p_end}\n");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(p, (lines{std::string(75, 'b'), "regress postestimation"}));
}

TEST(KmclRender, OldStyleHelp)
{
    // Doubled marks give the mark itself, and an unclosed one stays as written. A back link takes
    // no target, so "@back:x!Back@" is refused, while the form with nothing before the "!" is
    // accepted in the table below.
    check_cases({
        {"{k6hlp}\n^summarize^ and @regress@\n", {"summarize and regress"}},
        {"{k6hlp}\n@@ and ^^\n", {"@ and ^"}},
        {"{k6hlp}\n@back:x!Back@\n", {"@back:x!Back@"}},
        {"{k6hlp}\n.-\n", {std::string(79, '-')}},
        {"{k6hlp}\n.\nunclosed ^here\n", {"", "unclosed ^here"}},
    });
    struct {
        const char *line;
        link_rec link;
    } cases[] = {
        {"see @regress@", {4, 11, 12, "regress"}},
        {"@search:panel!search panel@", {0, 12, 14, "panel"}},
        {"@back:!Back@", {0, 4, 11, ""}},
        {"@http://x.org@", {0, 12, 9, "http://x.org"}},
        {"@http://x.org!site@", {0, 4, 9, "http://x.org"}},
    };
    for (auto &c : cases) {
        auto r = records(std::string("{k6hlp}\n") + c.line + "\n");
        // A single record also shows that the {k6hlp} line produces no output line of its own.
        ASSERT_EQ(r.size(), 1u) << c.line;
        auto l = links_of(r[0]);
        ASSERT_EQ(l.size(), 1u) << c.line;
        EXPECT_EQ(l[0], c.link) << c.line;
    }
}

TEST(KmclRender, SymbolsInGraphText)
{
    // The same directives are shown as written when symbols are off, so the final 1 is what makes
    // this case work.
    check_cases({{"{&alpha}{&degree}{sup:2}\n", {"\xCE\xB1\xC2\xB0" "2"}}}, 79, 1);
    // The third argument turns symbols on; the second is underline emphasis. {sup:2} ends at its
    // brace, while the open {sup} lasts until the next {txt}.
    auto r = records("{sup:2}{txt}3{sup}4{txt}5\n", 0, 1);
    std::vector<uint16_t> want = {2 | KMCL_ST_SUP, 2, 2 | KMCL_ST_SUP, 2};
    EXPECT_EQ(byte_styles(r[0]), want);
    // Font faces are recorded in the line's face block, toggling bit 6.
    r = records("a{krMono:b}c\n", 0, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_STREQ(kmcl_line_faces(r[0].data()), "krMono");
    std::vector<uint16_t> st = byte_styles(r[0]);
    // The letter before the directive has the bit clear and the one inside has it set, which is
    // how a reader finds where the face changes.
    EXPECT_EQ(st[0] & KMCL_ST_FACE, 0);
    EXPECT_NE(st[1] & KMCL_ST_FACE, 0);
}

TEST(KmclRender, MarkersAndViewerEvents)
{
    // The page mark belongs to the line it was written on and must not carry over to the next.
    auto r = records("{newpage}x\ny\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(kmcl_has_directive(kmcl_line_markers(r[0].data())));
    EXPECT_FALSE(kmcl_has_directive(kmcl_line_markers(r[1].data())));

    r = records("{marker " + std::string(200, 'm') + "}x\n");
    // A marker name of 200 letters is cut to 128, and the line is still produced.
    EXPECT_EQ(std::strlen(kmcl_line_markers(r[0].data())), 128u);

    kmcl_capture cap;
    kmcl_stream *s = kmcl_capture_stream(&cap);
    // The length is counted by hand, 33 bytes with the newline, and must change with the text.
    kmcl_write(s, "{viewerjumpto \"Remarks\" remarks}\n", 33);
    kmcl_stream_free(s);
    EXPECT_EQ(cap.viewer_events, std::vector<std::string>{"14:Remarks:remarks"});
}

}  // namespace
