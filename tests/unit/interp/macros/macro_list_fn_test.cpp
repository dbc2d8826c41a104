/*
 * Drives the extended macro functions from plain command text and checks three things after each
 * call: the return code, the result buffer and the messages printed. The fixture's fn points the
 * interpreter's parse context at the text, captures output around mac_ext_fn and leaves its
 * findings in out and printed, so a check reads the state of the latest call. Tests store their
 * macros first; a stored name with a leading underscore is read back as a local macro, one without
 * as a global. Regex groups also outlive a call, which makes the order of calls matter there.
 */
#include "kernel/interp/macros/macro_list_fn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_ext_fn.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/kmcl/kmcl_capture.h"

namespace {

void clear_macros()
{
    // The global macros are one kind, while the locals take a whole range of kinds that has to be
    // walked to its last value.
    nobj_free_kind(NOBJ_GLOBAL_MACRO);
    for (int k = NOBJ_LOCAL_MACRO; k <= NOBJ_LOCAL_MACRO_LAST; k++)
        nobj_free_kind(k);
}

class MacroFunctions : public ::testing::Test {
protected:
    // The parse context keeps a pointer into this string, so the text is a member that lives
    // through the call instead of a temporary.
    std::string line;
    std::vector<char> out;
    std::vector<std::string> printed;
    void SetUp() override
    {
        // The capacity has to be ensured first, because out is sized from mac_capacity() below.
        ASSERT_EQ(mac_capacity_ensure(), 0);
        clear_macros();
        interp.local_kind = NOBJ_LOCAL_MACRO;
        interp.version = 1510;
        out.assign(mac_capacity(), '\0');
    }
    void TearDown() override
    {
        clear_macros();
        // The saved match would otherwise reach the next test, where regexs could read groups that
        // test never matched.
        macfn_regex_clear();
        EXPECT_EQ(interp.workbuf.top, interp.workbuf.base) << "every work buffer is released";
    }
    // Runs ": text" and gives its code; the result is in out, messages in printed.
    int fn(const std::string &text)
    {
        line = text;
        parse_ctx_point(&interp.parse, line.data());
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        int rc = mac_ext_fn(out.data());
        printed = kmcl_capture_end(&cap);
        return rc;
    }
    // Reads up to the first NUL, so bytes left behind it by an earlier, longer result do not show.
    std::string result() const { return out.data(); }
};

TEST(ListTokenize, ElementsAndQuoteKinds)
{
    // The kinds are 0 for a bare word, 1 for plain quotes and 2 for compound quotes; the texts
    // come without their outer marks.
    struct row {
        const char *value;
        std::vector<std::string> texts;
        std::vector<int> kinds;
    } rows[] = {
        {"", {}, {}},
        {"   ", {}, {}},
        {"a  b\tc", {"a", "b\tc"}, {0, 0}},               // only blanks separate
        {"\"b c\" d", {"b c", "d"}, {1, 0}},
        {"`\"x `\"in\"' y\"' z", {"x `\"in\"' y", "z"}, {2, 0}},  // nested compound quotes
        {"\"open", {"open"}, {1}},                          // a missing closing mark runs to the end
        {"`\"open \"b\"", {"open \"b\""}, {2}},
        {"\"\" x", {"", "x"}, {1, 0}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.value);
        std::vector<list_elem> l = list_tokenize(r.value);
        // Stops the row on a wrong count, since the loop indexes both expected vectors by the size
        // of l.
        ASSERT_EQ(l.size(), r.texts.size());
        for (size_t i = 0; i < l.size(); i++) {
            EXPECT_EQ(l[i].text, r.texts[i]);
            EXPECT_EQ(l[i].quote, r.kinds[i]);
        }
    }
}

TEST_F(MacroFunctions, ListResultsStopBeforeTheCapacity)
{
    // A cleaned list that would reach M bytes keeps the elements that fit
    // (each element holding a quote gains four bytes of compound quotes); a
    // union that overflows fails with 920.
    const size_t M = mac_capacity();
    std::string big(M - 12, 'x');
    // The long word takes M-12 bytes. A blank and the first quoted element add 1 + 3 + 4 = 8,
    // giving M-4; the next element would add 8 more and pass M, so it is left out.
    mac_store("_A", (big + " a\"b c\"d").c_str());
    ASSERT_EQ(fn("list clean A"), 0);
    EXPECT_EQ(result(), big + " `\"a\"b\"'");
    // A takes M-10 + 6 = M-4 bytes. Adding d gives M-2 and adding e would reach M, hence the
    // failure.
    mac_store("_A", (std::string(M - 10, 'x') + " a b c").c_str());
    mac_store("_B", "d e f");
    EXPECT_EQ(fn("list A | B"), 920);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "extended macro function list:  resulting macro too long");
    // A union that fits starts with A's value exactly as stored.
    mac_store("_A", "  a   \"b\"  ");
    mac_store("_B", "b c");
    // The quoted b in A equals the bare b in B, so only c is added: one separating blank after the
    // two that A already ends with.
    ASSERT_EQ(fn("list A | B"), 0);
    EXPECT_EQ(result(), "  a   \"b\"   c");
}

TEST_F(MacroFunctions, NameArguments)
{
    mac_store("G", "g");
    mac_store("_l", "l");
    struct row {
        const char *text;
        int rc;
        const char *result;
    } rows[] = {
        {"list global(G) | l", 0, "g l"},
        {"list global G | local(l)", 0, "g l"},
        {"list local l | global G", 0, "l g"},
        {"list global(G | l", 198, ""},
        {"list global _x | l", 198, ""},
        {"strlen global G", 0, "1"},
        {"strlen gl G", 0, "1"},
        {"strlen l l", 0, "1"},
        {"strlen loc", 198, ""},
        {"strlen locals l", 198, ""},
    };
    // A keyword may be shortened (gl, l), but loc without a name and the longer word locals both
    // fail.
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(fn(r.text), r.rc);
        if (r.rc == 0) EXPECT_EQ(result(), r.result);
    }
}

TEST_F(MacroFunctions, RegexReplaceAndSubexpressions)
{
    struct row {
        const char *text;
        int rc;
        const char *result;
    } rows[] = {
        {"regexm \"ab12cd34\" \"([0-9]+)[a-z]*([0-9]+)\"", 0, "1"},
        {"regexs 1", 0, "12"},
        {"regexs 2", 0, "34"},
        {"regexs 3", 125, ""},
        {"regexs 10", 125, ""},
        {"regexs x", 198, ""},
        {"regexm \"abc\" \"\"", 198, ""},
        {"regexm \"abc\" \"b\" extra", 198, ""},
        {"regexm \"abc\" \"(\"", 909, ""},
        // An empty match is followed by the next byte, so that every match is
        // replaced once and the scan ends.
        {"regexr \"abc\" \"x*\" \"-\" -1", 0, "-a-b-c-"},
        {"regexr \"aXbX\" \"X\" \"\" -1", 0, "ab"},
        {"regexr \"aaa\" \"^a\" \"b\" 1", 0, "baa"},
        {"regexr \"aaa\" \"a\" \"b\" x", 198, ""},
        {"regexs 0", 100, ""},
    };
    // The rows run in order because regexs reads the groups of an earlier regexm. The pattern has
    // two groups, so 3 gives 125, and the last row finds no match to read and gives 100.
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(fn(r.text), r.rc);
        if (r.rc == 0) EXPECT_EQ(result(), r.result);
    }
}

TEST_F(MacroFunctions, SubinstrLimitsAndPermname)
{
    mac_store("_s", "a a a");
    EXPECT_EQ(fn("subinstr local s \"a\" \"bb\", all count(global N)"), 0);
    EXPECT_EQ(result(), "bb bb bb");
    EXPECT_STREQ(mac_value("N"), "3");
    // A replacement that would make the value reach M bytes fails.
    std::string many;
    while (many.size() + 2 < mac_capacity() - 100) many += "a ";
    // Each pair "a " grows from 2 to 4 bytes under all, about doubling a value already near M.
    // Without all only the first a changes and the result fits.
    mac_store("_s", many.c_str());
    EXPECT_EQ(fn("subinstr local s \"a\" \"bbb\", all"), 1000);
    EXPECT_EQ(fn("subinstr local s \"a\" \"bbb\""), 0);
    EXPECT_EQ(result().substr(0, 6), "bbb a ");
    EXPECT_EQ(fn("subinstr local s \"a\" \"b\", nosuch"), 198);
    // No dataset: the suggested name is free as it stands (cut to length()).
    EXPECT_EQ(fn("permname abcdefghij, length(8)"), 0);
    EXPECT_EQ(result(), "abcdefgh");
    // A length of 7 is refused even for a three-letter name, while 8 is accepted above.
    EXPECT_EQ(fn("permname abc, length(7)"), 198);
    EXPECT_EQ(fn("permname 1abc"), 198);
}

}  // namespace

namespace {

TEST_F(MacroFunctions, MatrixSizes)
{
    matrix_handle h;
    ASSERT_EQ(mat_create_global(&h, "mfA", MAT_FULL, 2, 3), 0);
    EXPECT_EQ(fn("rowsof mfA"), 0);
    EXPECT_EQ(result(), "2");
    EXPECT_EQ(fn("colsof mfA"), 0);
    EXPECT_EQ(result(), "3");
    EXPECT_EQ(fn("colsof mfA extra"), 198);
    EXPECT_EQ(fn("rowsof mfNone"), 111);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], "matrix mfNone not found");
    // TearDown frees macros and the regex state only, so the matrix is dropped here.
    mat_drop_global("mfA");
}

}  // namespace

namespace {

TEST_F(MacroFunctions, ValueLabelTexts)
{
    const int16_t values[] = {0, 1};
    const char texts[][8] = {"no", "yes  "};
    ASSERT_FALSE(vlab_store_table("mfyn", 2, values, texts));
    // A UTF-8 text: 6 characters in 7 bytes.
    vlab_set *set = vlab_find("mfyn");
    ASSERT_NE(set, nullptr);
    // A negative result means the value has no label yet and encodes where it belongs: -3 stands
    // for position 2, which -at - 1 recovers.
    int at = vlab_text(set, 2, nullptr, 0, 0);
    ASSERT_LT(at, 0);
    // The literal is split because a hex escape takes every hex digit that follows, and the next
    // letter a would be read as part of it.
    ASSERT_NE(vlab_put(set, -at - 1, 2, "ma\xc3\xb1" "ana"), nullptr);
    struct row {
        const char *text;
        int rc;
        const char *result;
    } rows[] = {
        {"label mfyn 1", 0, "yes"},                 // trailing blanks removed
        {"label mfyn 0 1", 0, "n"},                 // a length cuts the text
        {"label mfyn 7", 0, "7"},                   // no label: the value as typed
        {"label mfyn 7, strict", 0, ""},
        {"label mfyn ., strict", 0, ""},
        {"label mfyn .a", 0, ".a"},
        {"label mfyn maxlength", 0, "6"},           // characters
        {"label mfyn maxlength, byte", 0, "7"},
        {"label mfyn maxlength, dcolumn", 0, "6"},
        {"label mfyn maxlength, other", 198, ""},
        {"label nosuchset maxlength", 0, "0"},
        {"label nosuchset 3", 0, "3"},
        {"label mfyn abc", 198, ""},
        {"label mfyn 1, byte dcolumn", 198, ""},
        {"label mfyn 1, nosuch", 198, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(fn(r.text), r.rc);
        if (r.rc == 0) EXPECT_EQ(result(), r.result);
    }
}

}  // namespace
