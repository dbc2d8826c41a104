// Kavu string built-ins run as statements: argument checks and their order,
// argument counts, in-place results against copies, views, and the length
// guard of string results.
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

// The last line of a statement's output (the value it displays).
std::string last_line(const kv_outcome &o)
{
    // With the output "  1\n", the loop drops the trailing newline, no other newline is found, and
    // cutting the leading blanks gives "1".
    std::string s = o.shown;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    // The search runs after the trim. Otherwise the newline that ends the output would be found
    // first and the last line would come out empty.
    const size_t at = s.find_last_of('\n');
    s = at == std::string::npos ? s : s.substr(at + 1);
    const size_t first = s.find_first_not_of(' ');
    // When nothing but blanks and newlines was shown, first is npos, and substr would throw on it,
    // so the empty text is returned instead.
    return first == std::string::npos ? "" : s.substr(first);
}

}  // namespace

TEST(KavuStrings, ArgumentChecksInTheirOrder)
{
    // Several rows hold two faults at once, to fix which one is reported. In byteleftadj(1, (1,
    // 2)) the first argument is no string and the second no scalar, and 3254 wins. In ustrfix("a",
    // (1, 2)) the second argument has both the wrong type and the wrong shape, and the type is
    // reported. With the right type, ustrfix("a", ("a", "b")) gets as far as 3204.
    const struct {
        const char *statement;
        int rc;
        const char *name;   // the running built-in the traceback names; "" none
    } cases[] = {
        {"substr(1, 1)", 3254, "substr()"},
        {"substr(\"abc\", \"1\")", 3253, "substr()"},
        {"substr((\"a\", \"b\"), (1, 2, 3))", 3200, "substr()"},
        {"substr(\"a\")", 3001, "substr()"},
        {"strlen(1)", 3254, ""},
        {"char((65 \\ 66))", 3202, "char()"},
        {"ascii((\"a\", \"b\"))", 3204, "ascii()"},
        {"bufsub(\"abc\", 1, 5)", 3254, "bufsub()"},
        {"tokens((\"a\", \"b\"))", 3204, "tokens()"},
        {"tokens(\"a\", 1)", 3254, "tokens()"},
        {"regexs(\"a\")", 3253, "regexs()"},
        {"strtoname(1, \"x\")", 3253, "strtoname()"},
        {"subinstr(\"a\", 1, \"b\")", 3254, "subinstr()"},
        {"subinword(\"a\", \"a\", \"b\", \"c\")", 3253, "subinword()"},
        {"strofreal(\"a\")", 3253, "strofreal()"},
        {"fmtwidth(1)", 3254, "fmtwidth()"},
        {"ustrfix(1, 1)", 3254, "ustrfix()"},
        {"ustrfix(\"a\", (1, 2))", 3254, "ustrfix()"},
        {"ustrfix(\"a\", (\"a\", \"b\"))", 3204, "ustrfix()"},
        {"ustrtohex(\"a\", (1, 2))", 3204, "ustrtohex()"},
        {"ustrtohex(\"a\", \"x\")", 3253, "ustrtohex()"},
        {"ustrupper(\"a\", 1)", 3254, "ustrupper()"},
        {"usubstr(\"abc\", \"1\", 1)", 3253, "usubstr()"},
        {"usubstr((\"a\", \"b\" \\ \"c\", \"d\"), (1 \\ 2), 1)", 3200, "usubstr()"},
        {"byte_to_charlead((\"a\", \"b\"), 1)", 3204, "byte_to_charlead()"},
        {"byteleftadj(1, (1, 2))", 3254, "byteleftadj()"},
        {"ustrpos(\"abc\", (\"a\", \"b\"))", 3204, "ustrpos()"},
        {"usubinstr((\"a\", \"b\" \\ \"c\", \"d\"), (\"x\" \\ \"y\"), \"z\", 1)", 3200, "usubinstr()"},
        {"ustrregexm(\"a\", \"b\", \"c\")", 3253, "ustrregexm()"},
        {"ustrwordcount(1)", 3254, "ustrwordcnt()"},
        {"ustrwordcnt(\"a\", (\"en\", \"de\"))", 3204, "ustrwordcnt()"},
        {"ustrword((\"a\", \"b\", \"c\" \\ \"d\", \"e\", \"f\"), (1, 2 \\ 3, 4 \\ 5, 6))", 3200, "ustrword()"},
        {"ustrcompare(\"a\", (\"a\", \"b\"))", 3200, "ustrcompare()"},
        {"ustrcompareex(\"a\", \"b\", \"en\", 1, 1, 1, 1, 1, 1, (1, 2))", 3204, "ustrcompareex()"},
        {"ustrcompareex(\"a\", \"b\", \"en\", 1, 1, \"x\", 1, 1, 1, 1)", 3253, "ustrcompareex()"},
        {"ustrsortkeyex(\"a\", \"en\", 1, 1, 1)", 3001, "ustrsortkeyex()"},
        {"ustrfrom(\"a\", \"utf-8\", (1, 2))", 3204, "ustrfrom()"},
        {"_ustrfromstop(\"a\", \"utf-8\", \"x\")", 3253, "_ustrfromstop()"},
        {"getlocale((1, 2))", 3204, "getlocale()"},
        {"getlocale(\"x\")", 3253, "getlocale()"},
        {"issamefile(\"\", \"a\")", 3602, "issamefile()"},
        {"_usubstr(\"abc\", \"x\", 0)", 3300, "_usubstr()"},
        {"uchar(\"a\")", 3253, "uchar()"},
    };
    for (const auto &c : cases) {
        // Each row is a statement of its own and is checked with EXPECT, so one wrong row does not
        // hide those after it.
        const kv_outcome o = kv_test_run(c.statement);
        EXPECT_EQ(o.rc, c.rc) << c.statement << "\n" << o.shown;
        if (c.name[0]) {
            // The name is the one the traceback prints, which can differ from the one typed:
            // ustrwordcount(1) is expected to show ustrwordcnt().
            EXPECT_NE(o.shown.find(c.name), std::string::npos) << c.statement << "\n" << o.shown;
        } else {
            // strlen(1) is the only row with an empty name, which is why the text that must be
            // absent is fixed here.
            EXPECT_EQ(o.shown.find("strlen()"), std::string::npos) << o.shown;
        }
    }
}

// A built-in that may rewrite a temporary in place gives what its copying
// form gives, and leaves a named argument alone.
TEST(KavuStrings, InPlaceResultsEqualCopies)
{
    const char *const fns[] = {"strlower",  "strupper", "strltrim", "strrtrim", "strtrim",  "stritrim",
                               "strproper", "soundex",  "strtoname", "ustrltrim", "ustrrtrim", "ustrtrim",
                               "ustrfix",   "ustrunescape"};
    // The four elements cover outer and inner blanks, mixed case, the empty text, a leading digit,
    // and byte 255, which cannot occur in valid UTF-8 and so gives ustrfix something to repair.
    ASSERT_EQ(kv_test_run("kst_x = (\"  ab  c \", \"Hello World\" \\ \"\", \"1st \" + char(255) + \"x  \")").rc, 0);
    // Taken before any function runs, this is the reference that shows whether a call changed
    // kst_x.
    ASSERT_EQ(kv_test_run("kst_keep = kst_x").rc, 0);
    for (const char *f : fns) {
        const std::string fn = f;
        ASSERT_EQ(kv_test_run("kst_a = " + fn + "(kst_x)").rc, 0) << fn;
        // Appending the empty text gives an unnamed temporary with the same contents as kst_x, so
        // this call may rewrite its argument while the one above may not.
        ASSERT_EQ(kv_test_run("kst_b = " + fn + "(kst_x :+ \"\")").rc, 0) << fn;
        EXPECT_EQ(last_line(kv_test_run("all(kst_a :== kst_b)")), "1") << fn;
        // Checked after each function, so the first failure names the function that altered the
        // argument.
        EXPECT_EQ(last_line(kv_test_run("all(kst_x :== kst_keep)")), "1") << fn;
    }
}

// String views read the dataset's cells (cells beyond it read as the empty
// text); several view arguments of one call each keep their own text;
// views are never rewritten in place and are refused where an array is
// required.
TEST(KavuStrings, ViewArguments)
{
    ASSERT_TRUE(kv_stack_init());
    dsa_store *store = test_dataset_start(3);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_add_var(store, 10, "s1", "%10s"), 0);
    ASSERT_EQ(dsa_add_var(store, 10, "s2", "%10s"), 0);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "x", "%9.0g"), 0);
    // The second text has five characters in six bytes, which makes ustrlen and strlen differ.
    // "l+" matches "ll" there as a pattern but does not occur as plain text, so regexr and
    // usubinstr take different paths.
    const char *s1[] = {" 12 ", "h\xc3\xa9llo", "abcabc"}, *s2[] = {"1", "l+", "bc"};
    for (uint64_t o = 1; o <= 3; ++o) {
        dsa_put_str(store, 1, o, s1[o - 1]);
        dsa_put_str(store, 2, o, s2[o - 1]);
        // x equals its observation number, so kst_rview[1] and kst_rview[2] stand for 1 and 2 in
        // the statements below.
        dsa_put_double(store, 3, o, static_cast<double>(o));
    }
    // Names for views: a 4 x 2 view of s1 s2 (row 4 beyond the data), a
    // 1 x 1 view of s1 at observation 3, a 3 x 1 view of x.
    auto named_view = [](const char *name, int16_t type, int64_t rows, std::initializer_list<uint64_t> vars,
                         uint64_t first) {
        KavuValue *v = kv_new_view(type, 1, static_cast<uint64_t>(rows), vars.size());
        // The view's data are 64-bit words: the variable numbers, then the first observation.
        // kst_view holds 1, 2, 1 and kst_view1 holds 1, 3.
        uint64_t *e = static_cast<uint64_t *>(v->data);
        size_t k = 0;
        for (uint64_t var : vars) e[k++] = var;
        e[k] = first;
        kv_set_name(v, name);
        v->level = -1;
        v->refcount = 1;
        return v;
    };
    KavuValue *sv = named_view("kst_view", KV_STRING, 4, {1, 2}, 1);
    named_view("kst_view1", KV_STRING, 1, {1}, 3);
    named_view("kst_rview", KV_REAL, 3, {3}, 1);
    // An ordinary matrix with the same text as kst_view, its fourth row empty like the cells
    // beyond the data. The rows below compare each function's result on the two.
    ASSERT_EQ(kv_test_run("kst_arr = (\" 12 \", \"1\" \\ \"h\" + uchar(233) + \"llo\", \"l+\" \\ \"abcabc\", \"bc\" \\ \"\", \"\")").rc, 0);
    // Rows run in order and share globals: kst_n must exist before _strtoreal fills it, and the
    // next row reads it. Of the eight cells only " 12 " and "1" are numbers, hence 6 failures and
    // the sum 13. The last row gives 3204 and not 3103 because kst_view is not 1 x 1, so its shape
    // is refused before its being a view.
    const struct {
        const char *statement;
        int rc;
        const char *shown;
    } cases[] = {
        {"all(ustrupper(kst_view) :== ustrupper(kst_arr))", 0, "1"},
        {"all(ustrlen(kst_view) :== ustrlen(kst_arr)), all(strlen(kst_view) :== strlen(kst_arr))", 0, "1   1"},
        {"all(ustrtrim(kst_view) :== ustrtrim(kst_arr))", 0, "1"},
        {"all(strpos(kst_view[., 1], kst_view[., 2]) :== strpos(kst_arr[., 1], kst_arr[., 2]))", 0, "1"},
        {"all(regexr(kst_view[., 1], kst_view[., 2], \"#\") :== regexr(kst_arr[., 1], kst_arr[., 2], \"#\"))", 0, "1"},
        {"all(usubinstr(kst_view[., 1], kst_view[., 2], \"#\", .) :== usubinstr(kst_arr[., 1], kst_arr[., 2], \"#\", .))", 0, "1"},
        {"all(substr(kst_view[., 1], kst_rview[1], kst_rview[2]) :== substr(kst_arr[., 1], 1, 2))", 0, "1"},
        {"usubstr(kst_view1, kst_rview[2], 3)", 0, "bca"},
        {"kst_n = .", 0, ""},
        {"_strtoreal(kst_view, kst_n)", 0, "6"},
        {"kst_n[1, 1] + kst_n[1, 2], rows(kst_n), cols(kst_n)", 0, "13    4    2"},
        {"_substr(kst_view1, \"x\", 1)", 3103, nullptr},
        {"bufsub(kst_view1, 1, \"x\")", 3103, nullptr},
        {"abbrev(kst_view, 5)", 3103, nullptr},
        {"_stringabbrevatetocol(\"abcdefghij\", -1, kst_view1, 100, 8, \"~\")", 3103, nullptr},
        {"_ustrfromstop(\"a\", \"utf-8\", kst_rview)", 3103, nullptr},
        {"ubsubstr(\"abc\", kst_rview)", 3103, nullptr},
        {"substr(\"abc\", kst_rview)", 3103, nullptr},
        {"_usubstr(kst_view, \"x\", 1)", 3204, nullptr},
    };
    for (const auto &c : cases) {
        const kv_outcome o = kv_test_run(c.statement);
        EXPECT_EQ(o.rc, c.rc) << c.statement << "\n" << o.shown;
        // A null or empty expected text means that only the return code is checked.
        if (c.shown && c.shown[0]) EXPECT_NE(o.shown.find(c.shown), std::string::npos) << c.statement << "\n" << o.shown;
    }
    // The view must still be a view, not an array put in its place, and the cell must keep the
    // blanks that ustrtrim removes from its result.
    EXPECT_EQ(sv->view, 1);
    char buf[2048];
    dsa_get_str(store, 1, 1, buf);
    EXPECT_STREQ(buf, " 12 ");
    dsa_destroy(store);
}

// A result longer than one element holds is refused with 3900 before any
// block is asked for.
TEST(KavuStrings, ResultLengthGuard)
{
    KavuValue *r = kv_new_matrix(KV_STRING, 1, 1);
    ASSERT_NE(r, nullptr);
    kv_vm.error_word = 0;
    {
        kv_quiet_scope quiet;
        // The text is one character long but the length passed is one over the limit, so the
        // refusal has to come before any byte is copied.
        EXPECT_FALSE(kbi_put_text(r, 0, "x", KBI_STR_MAX + 1));
    }
    EXPECT_EQ(kv_vm.error_word, 3900);
    // Cleared so that the refusal does not carry over into the next call or a later test.
    kv_vm.error_word = 0;
    // The same element accepts a text of ordinary length after the refusal.
    EXPECT_TRUE(kbi_put_text(r, 0, "abc", 3));
    EXPECT_EQ(kv_str_len(static_cast<void **>(r->data)[0]), 3);
    kv_free_value(r);
}
