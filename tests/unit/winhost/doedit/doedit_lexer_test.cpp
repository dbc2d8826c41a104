// The command-language colouriser and folder over tables of texts: each
// case gives the text as runs with the style every byte of the run must
// have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/winhost/doedit/doedit_lexer.h"
#include "kernel/winhost/doedit/doedit_words.h"

namespace {

using Runs = std::vector<std::pair<std::string, int>>;

const DoWordList &keywords()
{
    static const DoWordList l(doedit_command_words);
    return l;
}
const DoWordList &functions()
{
    static const DoWordList l(doedit_function_words);
    return l;
}

void set_view_classifiers()
{
    doedit_lex_set_classifier(0, lexclass_kavu_builtin);
    doedit_lex_set_classifier(1, lexclass_expr_function);
    doedit_lex_set_classifier(2, lexclass_expr_varargs);
    doedit_lex_set_classifier(3, lexclass_matrix_function);
}

std::vector<unsigned char> colour(const std::string &text, bool keep_case = true)
{
    std::vector<unsigned char> styles(text.size(), 255);
    DoLexLists lists{&keywords(), &functions()};
    colourise_do(text.data(), (int64_t)text.size(), 0, (int64_t)text.size(), 0, lists, keep_case, styles.data());
    return styles;
}

// Describes the styles as "run:style" runs so that a mismatch reads well.
std::string describe(const std::string &text, const std::vector<unsigned char> &styles)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && styles[j] == styles[i])
            ++j;
        std::string run = text.substr(i, j - i);
        for (char &c : run)
            if (c == '\n')
                c = '|';
        out += "[" + run + "]" + std::to_string(styles[i]) + " ";
        i = j;
    }
    return out;
}

void expect_runs(const Runs &runs, bool keep_case = true)
{
    std::string text;
    std::vector<unsigned char> want;
    for (const auto &[fragment, style] : runs) {
        text += fragment;
        want.insert(want.end(), fragment.size(), (unsigned char)style);
    }
    const std::vector<unsigned char> got = colour(text, keep_case);
    EXPECT_EQ(describe(text, got), describe(text, want)) << "text: " << text;
}

TEST(DoLexer, CommentsStringsMacrosNumbers)
{
    set_view_classifiers();
    const Runs cases[] = {
        // Block comments nest; each depth has its own style, the closing
        // pair belongs to its depth.
        {{"/* a ", 1}, {"/* b */", 2}, {" c */", 1}, {" ", 0}, {"x", 13}},
        // Depth 5 is the deepest: a sixth opener does not deepen, so its
        // closing pair closes level 5.
        {{"/*a", 1}, {"/*b", 2}, {"/*c", 3}, {"/*d", 4}, {"/*e/*f*/", 5}, {"g*/", 4}, {"h*/", 3}, {"i*/", 2},
         {"j*/", 1}, {"k", 13}},
        // The byte right after an inner closing pair is examined.
        {{"/* ", 1}, {"/* */", 2}, {"*/", 1}, {"x", 13}},
        {{"// note\n", 6}, {"x", 13}},
        {{"/// more\n", 6}, {"x", 13}},
        {{"x", 13}, {" ", 0}, {"// a ///\n", 6}, {"y", 13}},
        // A star opens a comment line only as the first visible byte.
        {{"* star\n", 7}, {"  ", 0}, {"* also\n", 7}, {"x", 13}, {" ", 0}, {"=", 12}, {" ", 0}, {"2", 8},
         {" ", 0}, {"*", 12}, {" ", 0}, {"3", 8}, {"\n", 0}},
        {{"*", 12}, {"/", 12}, {" ", 0}, {"x", 13}},
        // After a continuation the star is an operator.
        {{"a", 13}, {" \\\n", 0}, {"*", 12}, {" ", 0}, {"b", 13}},
        {{"\"ab {\"", 10}, {" ", 0}, {"x", 13}},
        {{"\"ab\n", 14}, {"x", 13}},
        {{"\"ab", 14}},
        {{"\"ab\\\ncd\"", 10}, {"\n", 0}},
        {{"`\"a \"b\" c\"'", 18}, {" ", 0}, {"x", 13}},
        {{"`\"a `\"b\"' c\"'", 18}},
        {{"`\"open\n", 14}, {"x", 13}},
        {{"`x'", 17}, {" ", 0}, {"y", 13}},
        {{"`a`b''", 17}},
        {{"`a b'", 17}},
        {{"`a", 0}, {"}", 12}, {"b", 13}, {"'", 0}},
        {{"`open\n", 14}},
        {{"$x", 16}, {" ", 0}, {"+", 12}, {" ", 0}, {"1", 8}},
        {{"$x.y", 16}, {" ", 0}, {"z", 13}},
        {{"${a b}", 16}, {" ", 0}, {"z", 13}},
        {{"${a\n", 14}},
        {{"$x", 16}, {"\n", 14}, {"y", 13}},
        {{"$x", 16}, {"$y", 16}},
        {{"'", 0}, {"a", 13}},
        {{"1.5e", 8}, {" ", 0}, {".5", 8}, {" ", 0}, {"x", 13}, {".", 12}, {"y", 13}},
        {{"@abc", 13}, {";", 12}},
    };
    for (const Runs &r : cases)
        expect_runs(r);
}

TEST(DoLexer, WordsAndClassifiers)
{
    set_view_classifiers();
    const Runs cases[] = {
        {{"regress", 13}, {"(", 12}},
        {{"regress", 9}, {" ", 0}, {"y", 13}},
        {{"mean", 15}, {"(", 12}},
        {{"sqrt", 19}, {"(", 12}},
        {{"int", 20}, {"(", 12}},
        {{"recode", 21}, {"(", 12}},
        {{"rowsof", 22}, {"(", 12}},
        {{"sqrt", 13}, {" ", 0}, {"x", 13}},
        // Every abbreviation is a word of its own; a longer word is not.
        {{"gen", 9}, {" ", 0}, {"gene", 9}, {" ", 0}, {"generate", 9}, {" ", 0}, {"genx", 13}},
        {{"qui", 9}, {" ", 0}, {"quietly", 9}},
        {{"AssociativeArray", 15}, {"(", 12}},
        {{"GEN", 13}},
    };
    for (const Runs &r : cases)
        expect_runs(r);
    // The case-lowering module finds upper-case commands but not a list-1
    // name with capitals.
    expect_runs({{"GEN", 9}, {" ", 0}, {"Gen", 9}}, false);
    expect_runs({{"AssociativeArray", 13}, {"(", 12}}, false);
    // Without classifiers a word before "(" outside list 1 is an identifier.
    for (int s = 0; s < 8; ++s)
        doedit_lex_set_classifier(s, nullptr);
    expect_runs({{"sqrt", 13}, {"(", 12}});
    set_view_classifiers();
    EXPECT_EQ(doedit_lex_set_classifier(8, lexclass_expr_varargs), 0);
    EXPECT_EQ(doedit_lex_classifier(8), nullptr);
}

TEST(DoLexer, RestartKeepsMultiLineState)
{
    // The component restarts at a line start with the style of the byte
    // before: a comment two deep goes on at depth 2.
    const std::string text = "a */ b */ c";
    std::vector<unsigned char> styles(text.size());
    DoLexLists lists{&keywords(), &functions()};
    colourise_do(text.data(), (int64_t)text.size(), 0, (int64_t)text.size(), 2, lists, true, styles.data());
    EXPECT_EQ(describe(text, styles), "[a */]2 [ b */]1 [ ]0 [c]13 ");
    // A long construct becomes default text.
    const std::string lng = "`" + std::string(1100, 'a') + "' x";
    const std::vector<unsigned char> s2 = colour(lng);
    EXPECT_EQ(s2[0], 0);
    EXPECT_EQ(s2[500], 0);
}

TEST(DoLexer, MacroBalance)
{
    const struct {
        const char *text;
        int state, want;
    } cases[] = {
        {"`a'", 17, 0},   {"'", 17, -1},        {"`a}", 17, -1},      {"\"'", 18, -1},
        {"`\"a", 18, 2},  {"`\"a\"'", 18, 0},   {"`\"a`\"b\"'", 18, 2}, {"$x ", 16, 1},
        {"$x_", 16, 2},   {"${a}", 16, 0},      {"${a}}", 16, -1},    {"${a ", 16, 2},
        {"`a\\''", 17, 0}, {"`a\\'''", 17, -1},  {"`a{'", 17, 2},      {"}", 17, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(macro_balance(c.text, (int64_t)std::strlen(c.text), c.state), c.want) << c.text;
    // Only the first 1,000 bytes count.
    std::string open = "`" + std::string(1200, 'a') + "'";
    EXPECT_EQ(macro_balance(open.data(), (int64_t)open.size(), 17), 2);
}

struct Levels {
    std::vector<int> level;
    static int get(void *ctx, int64_t line)
    {
        auto *self = (Levels *)ctx;
        return line < (int64_t)self->level.size() ? self->level[line] : DOFOLD_BASE;
    }
    static void set(void *ctx, int64_t line, int lev)
    {
        auto *self = (Levels *)ctx;
        if (line >= (int64_t)self->level.size())
            self->level.resize(line + 1, DOFOLD_BASE);
        self->level[line] = lev;
    }
};

std::vector<int> fold(const std::string &text, bool fold_comment = false)
{
    const std::vector<unsigned char> styles = colour(text);
    Levels lv;
    DoFoldAccess acc;
    acc.styles = styles.data();
    acc.level_of = Levels::get;
    acc.set_level = Levels::set;
    acc.ctx = &lv;
    acc.fold_comment = fold_comment;
    acc.fold_compact = false;
    acc.fold_at_else = true;
    fold_do(text.data(), (int64_t)text.size(), 0, (int64_t)text.size(), 0, 0, acc);
    return lv.level;
}

// Each line as its level and "h" for a header.
std::string shape(const std::vector<int> &levels)
{
    std::string out;
    for (int l : levels)
        out += std::to_string(l & DOFOLD_NUMBER_MASK) + (l & DOFOLD_HEADER ? "h " : " ");
    return out;
}

TEST(DoFolder, Blocks)
{
    set_view_classifiers();
    const struct {
        const char *text, *want;
    } cases[] = {
        {"program define foo\n  display 1\nend\nx\n", "1024h 1025 1025 1024 "},
        {"program foo\nend\n", "1024h 1025 "},
        {"prog def foo\nend\n", "1024h 1025 "},
        {"program dir\nx\n", "1024 1024 "},
        {"program drop foo\nx\n", "1024 1024 "},
        {"program list\nx\n", "1024 1024 "},
        {"program l, all\nx\n", "1024 1024 "},
        {"program\nx\n", "1024 1024 "},
        {"program \nx\n", "1024 1024 "},
        {"program 1\nx\n", "1024 1024 "},
        {"input x y\n1 2\nend\n", "1024h 1025 1025 "},
        {"kavu\nx = 1\nend\n", "1024h 1025 1025 "},
        {"kavu:\nx = 1\nend\n", "1024h 1025 1025 "},
        {"kavu // opens\nend\n", "1024h 1025 "},
        {"kavu /// goes on\nend\n", "1024 1024 "},
        {"kavu x = 1\ny\n", "1024 1024 "},
        {"kavu: x = 1\ny\n", "1024 1024 "},
        {"if 1 {\n  x\n}\ny\n", "1024h 1025 1025 1024 "},
        {"foreach v of varlist * {\n  if 1 {\n    x\n  }\n}\n", "1024h 1025h 1026 1026 1025 "},
        // Braces in strings, comments and macros do not fold.
        {"di \"{\"\n// {\n`a{'\n/* { */\nx\n", "1024 1024 1024 1024 1024 "},
        // A stray end or closing brace leaves the base.
        {"end\nx\n", "1024 1024 "},
        {"}\n}\nx\n", "1024 1024 1024 "},
        // "} else {" stays one level with the fold at else.
        {"if 1 {\n x\n}\nelse {\n y\n}\n", "1024h 1025 1025 1024h 1025 1025 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shape(fold(c.text)), c.want) << c.text;
}

TEST(DoFolder, LevelsStayWithinTheLevelBits)
{
    // 3,072 nested braces would run into the flag bits; the level stops at
    // 4095 and the next-line level in the upper half too.
    std::string text;
    for (int i = 0; i < 3100; ++i)
        text += "{\n";
    const std::vector<int> lv = fold(text);
    ASSERT_EQ(lv.size(), 3100u);
    for (size_t i = 0; i < lv.size(); ++i) {
        const int low = lv[i] & DOFOLD_NUMBER_MASK;
        const int next = (lv[i] >> 16) & 0xFFFF;
        ASSERT_EQ(low, std::min<int>(1024 + (int)i, 4095)) << i;
        ASSERT_LE(next, 4095) << i;
        ASSERT_GE(next, 1024) << i;
        ASSERT_EQ(lv[i] & DOFOLD_WHITE, 0) << i;
    }
    // Unbalanced closing braces never take a level below the base.
    std::string closes;
    for (int i = 0; i < 50; ++i)
        closes += "}}\n";
    closes += "{\nx\n";
    const std::vector<int> lc = fold(closes);
    for (size_t i = 0; i < lc.size(); ++i) {
        ASSERT_GE(lc[i] & DOFOLD_NUMBER_MASK, 1024) << i;
        ASSERT_GE((lc[i] >> 16) & 0xFFFF, 1024) << i;
    }
    EXPECT_TRUE(lc[50] & DOFOLD_HEADER);
    EXPECT_EQ(lc[51] & DOFOLD_NUMBER_MASK, 1025);
}

TEST(DoFolder, CommentBracesOnlyWithFoldComment)
{
    const std::string text = "//{\nx\n//}\ny\n";
    EXPECT_EQ(fold(text, false)[0] & DOFOLD_HEADER, 0);
    EXPECT_NE(fold(text, true)[0] & DOFOLD_HEADER, 0);
}

TEST(DoFolder, RestartsFromThePreviousLine)
{
    // Folding the second half alone gives what folding the whole gave.
    const std::string text = "program define a\nif 1 {\n x\n}\nend\n";
    const std::vector<int> whole = fold(text);
    const std::vector<unsigned char> styles = colour(text);
    Levels lv;
    lv.level.assign(whole.begin(), whole.begin() + 2);
    const int64_t start = (int64_t)text.find(" x");
    DoFoldAccess acc;
    acc.styles = styles.data() + start;
    acc.level_of = Levels::get;
    acc.set_level = Levels::set;
    acc.ctx = &lv;
    acc.fold_compact = false;
    acc.fold_at_else = true;
    fold_do(text.data(), (int64_t)text.size(), start, (int64_t)text.size() - start, styles[start - 1], 2, acc);
    EXPECT_EQ(lv.level, whole);
}

TEST(DoFolder, PassingOverQuietBytesChangesNoLevel)
{
    // With the range's styles at hand the folder passes over the bytes that
    // move no level; asking the style of every byte instead must give the
    // same levels, blank-line flags and headers, over the whole text and
    // from any line on.
    set_view_classifiers();
    const char *const texts[] = {
        "program define foo\r\n  display 1\r\nend\r\nx",
        "if 1 {\r  x\r}\r\r  \ty\r",
        "\n\n  \nforeach v of varlist * {\n  if 1 { di 1 }\n}\n   end\n",
        "kavu\nx = {1, 2}\nend\ninput a b\n1 2\nend\n}\n",
        "di \"{\" // {\n/* { */ {\nprogram dir\n  program l\n}",
        "x",
        "{",
        "\n",
    };
    struct Styles {
        const std::vector<unsigned char> *s;
        static int at(void *ctx, int64_t p)
        {
            auto *self = (Styles *)ctx;
            return p < (int64_t)self->s->size() ? (*self->s)[(size_t)p] : 0;
        }
    };
    struct Ctx {
        Levels lv;
        Styles st;
    };
    for (const char *t : texts) {
        const std::string text = t;
        const std::vector<unsigned char> styles = colour(text);
        for (int compact = 0; compact < 2; ++compact)
            for (int at_else = 0; at_else < 2; ++at_else)
                for (size_t from = 0; from < text.size(); ++from) {
                    if (from > 0 && text[from - 1] != '\n' && text[from - 1] != '\r')
                        continue;
                    int64_t line = 0;
                    for (size_t k = 0; k < from; ++k)
                        line += text[k] == '\n' || (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n'));
                    std::vector<int> got[2];
                    for (int lookups = 0; lookups < 2; ++lookups) {
                        static Ctx ctx;
                        ctx = Ctx{};
                        ctx.st.s = &styles;
                        DoFoldAccess acc;
                        acc.styles = lookups ? nullptr : styles.data() + from;
                        acc.style_at = [](void *c, int64_t p) { return Styles::at(&((Ctx *)c)->st, p); };
                        acc.level_of = [](void *c, int64_t l) { return Levels::get(&((Ctx *)c)->lv, l); };
                        acc.set_level = [](void *c, int64_t l, int v) { Levels::set(&((Ctx *)c)->lv, l, v); };
                        acc.ctx = &ctx;
                        acc.fold_compact = compact;
                        acc.fold_at_else = at_else;
                        fold_do(text.data(), (int64_t)text.size(), (int64_t)from, (int64_t)(text.size() - from),
                                from ? styles[from - 1] : 0, line, acc);
                        got[lookups] = ctx.lv.level;
                    }
                    EXPECT_EQ(got[0], got[1]) << t << " from " << from << " compact " << compact;
                }
    }
}

TEST(DoLexer, Modules)
{
    const DoLexerModule *m = doedit_lexer_module("do");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->language, 31);
    EXPECT_EQ(doedit_lexer_module("donocase")->language, 32);
    EXPECT_EQ(doedit_lexer_module_by_id(32)->colourise, colourise_do_nocase);
    EXPECT_STREQ(m->word_list_descriptions[0], "Primary keywords and identifiers");
    EXPECT_EQ(m->style_bits, 5);
    EXPECT_EQ(doedit_lexer_module("c"), nullptr);
    EXPECT_EQ(keywords().Size(), 3643u);
    EXPECT_EQ(functions().Size(), 2994u);
    EXPECT_TRUE(lexclass_expr_function("normal"));
    EXPECT_FALSE(lexclass_expr_function("norma"));
    EXPECT_TRUE(lexclass_matrix_function("issymmetric"));
    EXPECT_FALSE(lexclass_expr_varargs("maximum"));
}

TEST(DoLexer, KavuBuiltinsFollowTheVersion)
{
    // The classifier answers as the built-in table's lookup does under the
    // version in force, also after the version changes back and forth.
    const int saved = interp.version;
    const char *const words[] = {"sqrt", "Binomial", "binomialtail", "ln", "nosuchbuiltin", "sqr", "SQRT", ""};
    for (int version : {1100, 1000, 1001, 900, 1800, 1000}) {
        interp.version = version;
        for (const char *w : words)
            EXPECT_EQ(lexclass_kavu_builtin(w), *w && kvc_find_builtin(w, version) != -1)
                << w << " under " << version;
    }
    interp.version = 1000;
    EXPECT_TRUE(lexclass_kavu_builtin("Binomial"));
    interp.version = 1001;
    EXPECT_FALSE(lexclass_kavu_builtin("Binomial"));
    EXPECT_TRUE(lexclass_kavu_builtin("sqrt"));
    EXPECT_FALSE(lexclass_kavu_builtin(nullptr));
    interp.version = saved;
}

}  // namespace
