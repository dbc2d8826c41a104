// The text routines of tokenize, version and _parse, and _return over the
// r() store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/parse_groups.h"
#include "kernel/interp/parse/parse_tokenize.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/estimation/results/return_hold.h"
#include "kernel/interp/flow/version_cmd.h"
#include "tests/unit/interp/err_capture.h"

namespace {

TEST(TokenizeSplit, SeparatorsQuotesAndTwoCharacterTokens)
{
    struct tcase { const char *chars; const char *text; std::vector<std::string> want; };
    // A listed character other than the blank is returned as a token of its own, and ==, <= stay
    // whole even when only one of their characters is listed. Quotes are stripped only when they
    // open a token: "b c" loses them, while a`"b "c" d"'e keeps them because the token starts with
    // a. With only a comma listed, the blank inside "a b" does not split.
    const tcase cases[] = {
        {" ", "a b  c", {"a", "b", "c"}},
        {",", "a, b", {"a", ",", "b"}},
        {" ", "a \"b c\" d", {"a", "b c", "d"}},
        {" ", "\"\" \"x\"", {"", "x"}},
        {" ", "a`\"b \"c\" d\"'e f", {"a`\"b \"c\" d\"'e", "f"}},
        {"= ", "x==1 y", {"x", "==", "1", "y"}},
        {"<", "a<=b<c", {"a", "<=", "b", "<", "c"}},
        {",", "a b,c", {"a b", ",", "c"}},
        {" ", "`\"nested `\"in\"' out\"'", {"nested `\"in\"' out"}},
        {" ", "", {}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> got;
        tokenize_split(c.chars, c.text, &got);
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(VersionText, NumbersAndTheirTexts)
{
    struct ncase { const char *typed; int value; };
    // The number is a hundred times the version, so 9.1 is 910 and 9.12 is 912. At most two digits
    // may stand on either side of the point, and at least one before it; other text gives -1.
    const ncase numbers[] = {{"9", 900}, {"9.", 900}, {"9.1", 910}, {"9.12", 912}, {"15", 1500}, {"15.", 1500},
                             {"15.1", 1510}, {"0.9", 90}, {"123", -1}, {"9.123", -1}, {"9,1", -1},
                             {".5", -1}, {"x", -1}, {"1e1", -1}};
    for (const auto &n : numbers) EXPECT_EQ(version_number(n.typed), n.value) << n.typed;
    struct tcase { int v; const char *text; };
    // One trailing zero is dropped but a digit after the point remains: 1510 gives 15.1, 1500
    // gives 15.0. Below 100 there is no leading zero, so 15 gives .15.
    const tcase texts[] = {{1510, "15.1"}, {1500, "15.0"}, {910, "9.1"}, {1512, "15.12"}, {15, ".15"}, {100, "1.0"}};
    for (const auto &t : texts) EXPECT_EQ(version_text(t.v), t.text) << t.v;
}

TEST(VersionCommand, PrefixRestoresAndProgramsKeepTheUserVersion)
{
    ASSERT_EQ(mac_capacity_ensure(), 0);
    static std::vector<char> line(mac_line_capacity());
    if (!interp.cmdline) interp.cmdline = line.data();
    // Both versions are global and there is no fixture here, so they are saved now and put back at
    // the end.
    const int16_t v0 = interp.version, u0 = interp.user_version;
    err_capture cap;
    EXPECT_EQ(cmd_exec_builtin_string("version 9: bogus_word_xyz"), 199);
    EXPECT_EQ(interp.version, v0) << "restored after a failing command";
    // From here the commands run as if inside a program, where a plain version sets only
    // interp.version, and the user option only the user version.
    interp.from_program = 1;
    EXPECT_EQ(cmd_exec_builtin_string("version 10"), 0);
    EXPECT_EQ(interp.version, 1000);
    EXPECT_EQ(interp.user_version, u0) << "a program does not change the user version";
    EXPECT_EQ(cmd_exec_builtin_string("version 11, user"), 0);
    EXPECT_EQ(interp.version, 1000);
    EXPECT_EQ(interp.user_version, 1100);
    interp.from_program = 0;
    EXPECT_EQ(cmd_exec_builtin_string("version 7"), 0);
    EXPECT_EQ(interp.user_version, 700);
    EXPECT_EQ(interp.modern_missing, 0);
    // The refused number leaves the 700 set by the command before it.
    EXPECT_EQ(cmd_exec_builtin_string("version 16"), 9);
    EXPECT_EQ(interp.version, 700) << "a failed version changes nothing";
    interp.version = v0;
    interp.user_version = u0;
}

TEST(ParseGroups, CommaAndTheOptionRewrites)
{
    std::string lhs, rhs;
    bool has;
    // The comma inside c(d, e) is protected by its parentheses. The right part keeps its own comma
    // at the front.
    pg_comma("a b, c(d, e)", false, &lhs, &rhs, &has);
    EXPECT_EQ(lhs, "a b");
    EXPECT_EQ(rhs, ", c(d, e)");
    pg_comma("a {b, c} d", true, &lhs, &rhs, &has);
    EXPECT_FALSE(has);
    EXPECT_EQ(lhs, "a {b, c} d");
    pg_comma("a \"x, y\" (b", false, &lhs, &rhs, &has);
    EXPECT_FALSE(has) << "an open group ends the scan";

    struct fcase { const char *src; const char *tmpl; bool rmq; int n; int rc; const char *want; };
    // Traced for red = . blue: red goes to p1, = repeats it in p2, the point skips p3, and blue
    // lands in p4. A closing ... becomes pstar(5 blue), which covers the rest from the fifth on.
    // Each X in the template is replaced, so aXbXc gives aredbredc, and a template without an X
    // gives 197.
    const fcase factors[] = {
        {"x, mcolor(red = . blue)", "X", false, 20, 0, "x, p1(red) p2(red) p4(blue)"},
        {"x, mc(red = . blue ...)", "X", false, 6, 0, "x, p1(red) p2(red) p4(blue) pstar(5 blue)"},
        {"x, mc(red)", "c(X)", false, 20, 0, "x, p1(c(red))"},
        {"x, mc(red)", "aXbXc", false, 20, 0, "x, p1(aredbredc)"},
        {"x, mc(\"dark red\")", "X", true, 20, 0, "x, p1(dark red)"},
        {"x, mc(\"dark red\")", "X", false, 20, 0, "x, p1(`\"dark red\"')"},
        {"x, p2(mc(red))", "c(X)", false, 20, 0, "x, p2(c(red))"},
        {"x, p2(mc(red) o mc(blue))", "mc(X)", false, 20, 0, "x, p2(mc(red) o mc(blue))"},
        {"x, p9(a)", "X", false, 4, 103, ""},
        {"x, mc(a ... b)", "X", false, 20, 198, ""},
        {"x y", "X", false, 20, 0, "x y"},
        {"x, mc(a)", "none", false, 20, 197, ""},
    };
    for (const auto &f : factors) {
        err_capture cap;
        std::string out;
        EXPECT_EQ(pg_factor(f.src, "mcolor", 1, f.tmpl, f.rmq, f.n, &out), f.rc) << f.src;
        // The output is compared only after success; a failing call promises nothing about it.
        if (f.rc == 0) {
            EXPECT_EQ(out, f.want) << f.src;
        }
    }

    std::string out;
    // pstar starts at its number and runs to the limit: 2 up to 4 gives p2, p3 and p4. A start of
    // 5 lies beyond 4, so the option vanishes and its neighbours stay.
    EXPECT_EQ(pg_factordot("x, pstar(2 red)", 4, &out), 0);
    EXPECT_EQ(out, "x, p2(red) p3(red) p4(red)");
    EXPECT_EQ(pg_factordot("x, a pstar(5 red) b", 4, &out), 0);
    EXPECT_EQ(out, "x, a b");
    {
        err_capture cap;
        EXPECT_EQ(pg_factordot("x, pstar(red)", 4, &out), 198);
    }
    // Repeated options are joined at the place of the first, and the empty p1() adds nothing.
    EXPECT_EQ(pg_combine("x, p1(a) p2(b) p1() p1(c)", &out), 0);
    EXPECT_EQ(out, "x, p1(a c) p2(b)");
    // Here the joined option takes the place of the last one and is written with its full name.
    // With both flags set, as in the next call, only the last argument survives and no comma is
    // needed.
    EXPECT_EQ(pg_combop("x, ti(a) o ti(b)", "title", 2, false, false, &out), 0);
    EXPECT_EQ(out, "x, o title(a b)");
    EXPECT_EQ(pg_combop("ti(a) ti(b)", "title", 2, true, true, &out), 0);
    EXPECT_EQ(out, "title(b)");
    EXPECT_EQ(pg_combop("x t(a)", "title", 2, false, false, &out), 0);
    EXPECT_EQ(out, "x t(a)") << "no comma: unchanged";
    EXPECT_EQ(pg_expandarg("a b ...", "mcolor", 5, &out), 0);
    EXPECT_EQ(out, "a b b b b");
    // The first = has nothing before it to repeat and becomes a point; the second repeats the
    // quoted text.
    EXPECT_EQ(pg_expandarg("= \"x y\" =", "mcolor", 5, &out), 0);
    EXPECT_EQ(out, ". `\"x y\"' `\"x y\"'");
    err_capture cap;
    EXPECT_EQ(pg_expandarg("a ... b", "mcolor", 5, &out), 198);
}

// r() scalars beyond the fast array, macros, holds in every slot.
TEST(ReturnHold, HoldRestoreCopyAndSlots)
{
    // The r() store is global, so results of earlier tests are removed first.
    ret_clear();
    for (int i = 0; i < 25; ++i) ret_set_scalar(("s" + std::to_string(i)).c_str(), i * 1.5, -1);
    ret_set_macro("m", "text", -1);
    ASSERT_EQ(ret_hold("h"), 0);
    EXPECT_EQ(ret_lookup("s3"), RESULT_NONE) << "r() is empty after a hold";
    EXPECT_EQ(ret_lookup("m"), RESULT_NONE);
    ret_set_scalar("other", 7, -1);
    // The flag true keeps the hold after restoring, so that it can be restored a second time
    // below.
    ASSERT_EQ(ret_restore("h", true), 0);
    EXPECT_EQ(ret_lookup("other"), RESULT_NONE) << "restore clears r() first";
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(ret_lookup(("s" + std::to_string(i)).c_str()), RESULT_NUMERIC) << i;
        // Reads what the ret_lookup just before it found, so the two calls must stay together.
        EXPECT_EQ(result_found_value(), i * 1.5);
    }
    EXPECT_EQ(ret_lookup("m"), RESULT_STRING);
    ASSERT_EQ(ret_restore("h", false), 0) << "the hold stayed after restore, hold";
    EXPECT_EQ(ret_lookup("s24"), RESULT_NUMERIC);
    err_capture cap;
    EXPECT_EQ(ret_restore("h", false), 111) << "gone after a plain restore";

    // The slots are all free at this point, because the plain restore released h.
    for (int i = 0; i < RET_HOLD_SLOTS; ++i) ASSERT_EQ(ret_hold(("k" + std::to_string(i)).c_str()), 0) << i;
    EXPECT_EQ(ret_hold("k10"), 1000);
    // All slots are taken, yet the answer is 110 and not 1000: a name already in use is noticed
    // before the lack of room.
    EXPECT_EQ(ret_hold("k3"), 110);
    ASSERT_EQ(ret_hold_drop("k4"), 0);
    EXPECT_EQ(ret_hold("k10"), 0) << "the freed slot is taken again";
    EXPECT_EQ(ret_hold_drop("_all"), 0);
    EXPECT_EQ(ret_hold_drop("k1"), 111);
    ret_clear();
}

}  // namespace
