// The name grammar of the Kavu dataset interface and the settability of
// parsed names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/bridge/kbi_names.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Runs name texts through kbi_name_parse and compares the resulting kind, name and charname, then
// feeds parsed references to kbi_name_settable under chosen modes and interpreter versions. The
// settability test works on the global interp.version and kv_vm.error_word, so it sets both before
// each check and puts the version back at the end.
struct NameCase {
    const char *text;
    int rc;           // 0 parsed, else failed
    int32_t kind;
    const char *name;
    // Empty unless the text has the bracket form: " _dta [ note1 ] " gives name "_dta" and
    // charname "note1".
    const char *charname;
};

TEST(KbiNameParse, FormsAndRefusals)
{
    // Blanks are accepted around the whole text and before a closing parenthesis, but not after
    // the opening one: "r(x )" parses and "r( x)" does not. The long alphabetic entry has 33
    // letters and is refused for its length.
    const NameCase cases[] = {
        {"x", 0, KBI_NAME_PLAIN, "x", ""},
        {"  _loc  ", 0, KBI_NAME_PLAIN, "_loc", ""},
        {"r(x)", 0, KBI_NAME_R, "x", ""},
        {"r(x )", 0, KBI_NAME_R, "x", ""},
        {"e(N)", 0, KBI_NAME_E, "N", ""},
        {"s(macro)", 0, KBI_NAME_S, "macro", ""},
        {"c(k)", 0, KBI_NAME_C, "k", ""},
        {"return(r2)", 0, KBI_NAME_RETURN, "r2", ""},
        {" _dta [ note1 ] ", 0, KBI_NAME_CHAR, "_dta", "note1"},
        {"r( x)", 1, 0, "", ""},
        {"r(x", 1, 0, "", ""},
        {"r()", 1, 0, "", ""},
        {"q(x)", 1, 0, "", ""},
        {"e(sample)", 1, 0, "", ""},
        {"", 1, 0, "", ""},
        {"   ", 1, 0, "", ""},
        {"1abc", 1, 0, "", ""},
        {"a.b", 1, 0, "", ""},
        {"abcdefghijklmnopqrstuvwxyzabcdefg", 1, 0, "", ""},
        {"_dta[x] y", 1, 0, "", ""},
        {"novariable[x]", 1, 0, "", ""},
        {"_dta[]", 1, 0, "", ""},
    };
    for (const NameCase &c : cases) {
        kbi_name_ref ref;
        const int rc = kbi_name_parse(c.text, static_cast<int64_t>(std::strlen(c.text)), &ref);
        // Only zero against nonzero is compared, so the exact failure code is not pinned.
        EXPECT_EQ(rc != 0, c.rc != 0) << c.text;
        // After a refusal the contents of ref are not checked.
        if (rc != 0 || c.rc != 0) continue;
        EXPECT_EQ(ref.kind, c.kind) << c.text;
        EXPECT_STREQ(ref.name, c.name) << c.text;
        EXPECT_STREQ(ref.charname, c.charname) << c.text;
    }
}

TEST(KbiNameParse, EmbeddedNulEndsTheName)
{
    // The array has no terminator after 'c', so the length 4 is passed explicitly; strlen would
    // stop at 2 and hide the bytes after the nul.
    const char text[] = {'a', 'b', '\0', 'c'};
    kbi_name_ref ref;
    ASSERT_EQ(kbi_name_parse(text, 4, &ref), 0);
    EXPECT_STREQ(ref.name, "ab");
}

TEST(KbiNameSettable, RefusedNamesByModeAndVersion)
{
    const int16_t version = interp.version;
    struct Case {
        const char *text;
        int mode;
        int16_t version;
        bool refused;
    };
    // e(Cns) in mode 1 depends on the version: accepted at 1000, refused at 1100.
    const Case cases[] = {
        {"e(b)", 0, 1510, true},      {"e(V)", 2, 1510, true},     {"e(Cns)", 1, 1100, true},
        {"e(Cns)", 1, 1000, false},   {"e(N)", 1, 1510, false},    {"c(k)", 0, 1510, true},
        {"s(x)", 0, 1510, false},     {"s(x)", 1, 1510, true},     {"s(x)", 2, 1510, true},
        {"r(b)", 2, 1510, false},     {"x", 1, 1510, false},
    };
    for (const Case &c : cases) {
        interp.version = c.version;
        kbi_name_ref ref;
        ASSERT_EQ(kbi_name_parse(c.text, static_cast<int64_t>(std::strlen(c.text)), &ref), 0) << c.text;
        // A refusal leaves 3300 here; without the reset, the accepted e(Cns) case would still see
        // the code from the refused one before it.
        kv_vm.error_word = 0;
        // A nonzero result means refused, the opposite of what the function name suggests.
        EXPECT_EQ(kbi_name_settable(c.mode, ref) != 0, c.refused) << c.text << " mode " << c.mode;
        EXPECT_EQ(kv_vm.error_word, c.refused ? 3300 : 0) << c.text;
    }
    kv_vm.error_word = 0;
    interp.version = version;
}

}  // namespace
