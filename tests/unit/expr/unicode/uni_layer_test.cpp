// The Unicode layer over ICU: conversion with the kernel's rule for
// invalid UTF-8, the kept collator and its options, case and title case,
// search, replacement, the kept matcher, words and normalisation.
#include "kernel/expr/unicode/uni_layer.h"

#include <gtest/gtest.h>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstring>
#include <string>

#include "kernel/expr/unicode/ustr_convert.h"

namespace {

class UniLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::strcpy(saved, function_locale);
        ustr_copy_locale("en");
        uni_collator_reset();
    }
    void TearDown() override { ustr_copy_locale(saved); }
    char saved[FUNCTION_LOCALE_MAX + 1] = {};

    static int32_t cmp(const char *a, const char *b, const char *loc = "en")
    {
        return uni_compare(a, -1, b, -1, loc);
    }
    static int32_t cmp_ex(const char *a, const char *b, int32_t strength, int32_t case_first, int32_t case_level,
                          int32_t numeric = -1, int32_t alternate = -1)
    {
        return uni_compare_ex(a, -1, b, -1, "en", strength, case_first, case_level, -1, numeric, alternate, -1);
    }
    // A layer result as a string; "<null>" for none. n is read after the
    // call that set it.
    static std::string take(char *b, const int32_t &n)
    {
        if (!b) return "<null>";
        std::string s(b, static_cast<size_t>(n));
        delete[] b;
        return s;
    }
};

TEST_F(UniLayer, InvalidSequencesReadAsOneReplacementEach)
{
    // The kernel's rule: C0 80, F4 90 80 80 and ED A0 80 are one invalid
    // sequence each, which ICU alone would read as several U+FFFD.
    struct row {
        const char *bytes;
        int32_t units;
    } rows[] = {
        {"\xC0\x80", 1}, {"\xF4\x90\x80\x80", 1}, {"\xED\xA0\x80", 1}, {"a\xFF" "b", 3}, {"\xE4\xB8", 1}, {"\xE4" "A", 2},
    };
    for (const row &r : rows) {
        icu::UnicodeString u;
        uni_from_utf8(u, r.bytes, -1);
        ASSERT_FALSE(u.isBogus());
        EXPECT_EQ(u.length(), r.units) << r.bytes;
    }
    int32_t n = -1;
    EXPECT_EQ(take(uni_case_map("a\xFF" "b", 3, "en", &n, 1), n), "A\xEF\xBF\xBD" "B");
    // An empty text converts and comes back empty, not as a failure.
    n = -1;
    EXPECT_EQ(take(uni_case_map("", 0, "en", &n, 1), n), "");
    EXPECT_EQ(n, 0);
    // NUL characters are counted in the length.
    icu::UnicodeString z(static_cast<char16_t>(0));
    z.append(static_cast<char16_t>('a'));
    EXPECT_EQ(take(uni_to_utf8(z, &n), n), std::string("\0a", 2));
    EXPECT_EQ(n, 2);
}

TEST_F(UniLayer, LocalesAndTheFunctionLocale)
{
    icu::Locale l;
    uni_locale(l, "EN_us");
    EXPECT_STREQ(l.getName(), "en_US");
    uni_locale(l, "");
    EXPECT_STREQ(l.getName(), "en");
    uni_locale(l, std::string(200, 'x').c_str());
    EXPECT_TRUE(l.isBogus());
    // With no name the function locale decides the collation: in Swedish
    // a-ring sorts after z, in English before it.
    ustr_copy_locale("sv");
    EXPECT_EQ(uni_compare("\xC3\xA5", -1, "z", -1, ""), 1);
    ustr_copy_locale("en");
    EXPECT_EQ(uni_compare("\xC3\xA5", -1, "z", -1, ""), -1);
}

TEST_F(UniLayer, KeptCollatorAndItsOptions)
{
    EXPECT_EQ(cmp("a", "B"), -1);
    EXPECT_EQ(cmp("B", "a"), 1);
    EXPECT_EQ(cmp("", ""), 0);
    // Two calls with the same name and no options share one collator.
    uni_collator_reset();
    const int64_t made = uni.collators_made;
    cmp("a", "b");
    cmp("c", "d");
    EXPECT_EQ(uni.collators_made - made, 1);
    // Options change the kept collator; the next call without them makes
    // a fresh one, and so does the next call with them.
    cmp_ex("a", "A", 1, -1, -1);
    EXPECT_EQ(uni.collators_made - made, 1);
    cmp("a", "b");
    EXPECT_EQ(uni.collators_made - made, 2);
    cmp_ex("a", "A", 1, -1, -1);
    cmp_ex("a", "A", 1, -1, -1);
    EXPECT_EQ(uni.collators_made - made, 3);
    // Strength 1: letters only.
    EXPECT_EQ(cmp_ex("a", "A", 1, -1, -1), 0);
    // All options -1 are the defaults.
    EXPECT_EQ(cmp_ex("a", "A", -1, -1, -1), cmp("a", "A"));
    // Strength -1 and case first 1: the default strength, upper case first.
    EXPECT_EQ(cmp_ex("a", "A", -1, 1, -1), 1);
    EXPECT_EQ(cmp_ex("a", "A", -1, 2, -1), -1);
    // Strength 2 and case level -1: the case level is set off, so case
    // differences are ignored at strength 2.
    EXPECT_EQ(cmp_ex("a", "A", 2, -1, -1), 0);
    EXPECT_EQ(cmp_ex("a", "A", 1, -1, 1), -1);
    EXPECT_EQ(cmp_ex("item10", "item9", -1, -1, -1, 1), 1);
    EXPECT_EQ(cmp_ex("a-b", "ab", 3, -1, -1, -1, 1), 0);
}

TEST_F(UniLayer, EveryComparisonFailureIsMinus1001)
{
    const std::string bad(200, 'x');
    EXPECT_EQ(cmp("a", "b", bad.c_str()), UNI_FAILED);
    EXPECT_EQ(uni.collator, nullptr);
    // The next comparison with a valid locale works.
    EXPECT_EQ(cmp("a", "b"), -1);
    EXPECT_EQ(uni_compare_ex("a", -1, "b", -1, bad.c_str(), 1, -1, -1, -1, -1, -1, -1), UNI_FAILED);
    int32_t n = 0;
    EXPECT_EQ(uni_sortkey("a", -1, bad.c_str(), &n), nullptr);
    EXPECT_EQ(n, -1);
}

TEST_F(UniLayer, SortKeysOrderAsTheCollator)
{
    const char *const texts[] = {"a", "B", "resume", "r\xC3\xA9sum\xC3\xA9", "item10", "item9", "", "Zebra"};
    for (const char *a : texts)
        for (const char *b : texts) {
            int32_t na = 0, nb = 0;
            char *ka = uni_sortkey(a, -1, "en", &na);
            char *kb = uni_sortkey(b, -1, "en", &nb);
            ASSERT_TRUE(ka && kb);
            // The length counts the key's own terminating zero byte.
            EXPECT_EQ(static_cast<int32_t>(std::strlen(ka)) + 1, na);
            int order = std::strcmp(ka, kb);
            order = order < 0 ? -1 : order > 0 ? 1 : 0;
            EXPECT_EQ(order, cmp(a, b)) << a << " " << b;
            delete[] ka;
            delete[] kb;
        }
}

TEST_F(UniLayer, CaseAndTitleCase)
{
    int32_t n;
    EXPECT_EQ(take(uni_case_map("\xC3\x9F", -1, "en", &n, 1), n), "SS");
    EXPECT_EQ(take(uni_case_map("I", -1, "tr", &n, 0), n), "\xC4\xB1");
    EXPECT_EQ(take(uni_case_map("I", -1, "en", &n, 0), n), "i");
    EXPECT_EQ(take(uni_case_map("a", -1, std::string(200, 'x').c_str(), &n, 1), n), "<null>");
    EXPECT_EQ(n, -1);
    EXPECT_EQ(take(uni_title("hello wORLD", -1, "en", &n), n), "Hello World");
    EXPECT_EQ(take(uni_title("hello wORLD", -1, "", &n), n), "Hello World");
    // The title iterator is kept while its locale stays the same.
    const icu::BreakIterator *kept = uni.title_iter;
    EXPECT_EQ(take(uni_title("a b", -1, "", &n), n), "A B");
    EXPECT_EQ(uni.title_iter, kept);
}

TEST_F(UniLayer, FindAndReplaceSubstrings)
{
    EXPECT_EQ(uni_find("abcb", -1, 0, "b", -1, 1), 2);
    EXPECT_EQ(uni_find("abcb", -1, 1, "b", -1, 1), 2);
    EXPECT_EQ(uni_find("abcb", -1, 3, "b", -1, 1), 4);
    EXPECT_EQ(uni_find("abcb", -1, 9, "b", -1, 1), -1);
    EXPECT_EQ(uni_find("abcb", -1, 4, "b", -1, 2), 4);
    EXPECT_EQ(uni_find("abcb", -1, 3, "b", -1, 2), 2);
    EXPECT_EQ(uni_find("\xF0\x9F\x98\x80x", -1, 1, "x", -1, 1), 3);
    EXPECT_EQ(uni_find("abc", -1, 1, "", -1, 1), -1);
    int32_t n;
    EXPECT_EQ(take(uni_subinstr("aaaa", -1, "aa", -1, "b", -1, 0, 1, &n), n), "baa");
    EXPECT_EQ(take(uni_subinstr("aaaa", -1, "aa", -1, "b", -1, 0, 5, &n), n), "bb");
    EXPECT_EQ(take(uni_subinstr("aaaa", -1, "aa", -1, "b", -1, 1, 0, &n), n), "bb");
    EXPECT_EQ(take(uni_subinstr("aaaa", -1, "aa", -1, "b", -1, 0, 0, &n), n), "aaaa");
    EXPECT_EQ(take(uni_subinstr("aaaa", -1, "", -1, "b", -1, 1, 0, &n), n), "aaaa");
}

TEST_F(UniLayer, OneKeptMatcher)
{
    const int64_t compiles = uni.compiles;
    ASSERT_EQ(uni_regex_compile("a+", -1, 0), 0);
    ASSERT_EQ(uni_regex_compile("a+", -1, 0), 0);
    EXPECT_EQ(uni.compiles - compiles, 1);
    ASSERT_EQ(uni_regex_compile("a+", -1, UNI_REGEX_NOCASE), 0);
    EXPECT_EQ(uni.compiles - compiles, 2);
    EXPECT_EQ(uni_regex_compile("(", -1, 0), -1);
    EXPECT_EQ(uni.matcher, nullptr);
    EXPECT_EQ(uni_regex_set_text("x", -1), -1);
    int32_t n;
    EXPECT_EQ(take(uni_regex_replace("a1b22", -1, "[0-9]+", -1, "#", -1, 0, 0, &n), n), "a#b22");
    EXPECT_EQ(take(uni_regex_replace("a1b22", -1, "[0-9]+", -1, "#", -1, 1, 0, &n), n), "a#b#");
    EXPECT_EQ(take(uni_regex_replace("a1b22", -1, "[0-9]+", -1, "[$0]", -1, 1, 0, &n), n), "a[1]b[22]");
    EXPECT_EQ(take(uni_regex_replace("a1", -1, "([0-9])", -1, "$2", -1, 1, 0, &n), n), "<null>");
    EXPECT_EQ(take(uni_regex_replace("AbA", -1, "a", -1, "-", -1, 1, 1, &n), n), "-b-");
}

TEST_F(UniLayer, WordsAndNormalForms)
{
    EXPECT_EQ(uni_word_count("one, two", -1, "en"), 3);
    EXPECT_EQ(uni_word_count("   ", -1, "en"), 0);
    EXPECT_EQ(uni_word_count("", -1, "en"), 0);
    EXPECT_EQ(uni_word_count("a", -1, std::string(200, 'x').c_str()), -1);
    int32_t n = 7;
    EXPECT_EQ(take(uni_word("one, two", -1, "en", 2, &n), n), ",");
    EXPECT_EQ(take(uni_word("one, two", -1, "en", -1, &n), n), "two");
    n = 7;
    EXPECT_EQ(uni_word("one, two", -1, "en", 4, &n), nullptr);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(uni_word("one", -1, "en", 0, &n), nullptr);
    EXPECT_EQ(take(uni_normalize("e\xCC\x81", -1, 1, &n), n), "\xC3\xA9");
    EXPECT_EQ(take(uni_normalize("\xC3\xA9", -1, 2, &n), n), "e\xCC\x81");
    EXPECT_EQ(take(uni_normalize("\xEF\xAC\x81", -1, 3, &n), n), "fi");
    EXPECT_EQ(take(uni_normalize("\xEF\xAC\x81", -1, 4, &n), n), "fi");
    EXPECT_EQ(take(uni_normalize("\xE2\x85\xAB", -1, 5, &n), n), "xii");
    EXPECT_EQ(take(uni_normalize("a", -1, 6, &n), n), "<null>");
    EXPECT_EQ(take(uni_normalize("a", -1, 0, &n), n), "<null>");
}

}  // namespace
