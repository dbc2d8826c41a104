#include "kernel/expr/strings/regex_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/mem_block.h"
#include "kernel/output/kmcl/kmcl_capture.h"

namespace {

// Compiles and matches, returning the match (or "<none>") and what was
// printed.
struct run_result {
    bool compiled = false;
    int matched = 0;
    std::string whole;
    std::vector<std::string> sub;  // subexpressions 1..9, "<unset>" when not set
    std::vector<std::string> printed;
    long start = -1;
};

run_result run(const char *pattern, const char *subject)
{
    run_result r;
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    regex_prog *p = regex_compile(pattern);
    if (p) {
        r.compiled = true;
        r.matched = regex_exec(p, subject);
        if (r.matched) {
            r.start = p->startp[0] - subject;
            r.whole.assign(p->startp[0], p->endp[0]);
            for (int i = 1; i < REGEX_NSUBEXP; i++) {
                if (p->startp[i] && p->endp[i])
                    r.sub.emplace_back(p->startp[i], p->endp[i]);
                else
                    r.sub.emplace_back("<unset>");
            }
        }
        mem_free(p);
    }
    r.printed = kmcl_capture_end(&cap);
    return r;
}

TEST(RegexEngine, MatchesAndPositions)
{
    struct row {
        const char *pattern, *subject;
        int matched;
        const char *whole;
        long start;
    } rows[] = {
        {"", "", 1, "", 0},
        {"", "abc", 1, "", 0},
        {"$", "", 1, "", 0},
        {"^", "abc", 1, "", 0},
        {"^b", "abc", 0, "", -1},
        {"b", "abc", 1, "b", 1},
        {"c$", "abc", 1, "c", 2},
        {"a.c", "xxabcx", 1, "abc", 2},
        {"[]a]", "]", 1, "]", 0},
        {"[]a]", "xa", 1, "a", 1},
        {"[a-]", "x-", 1, "-", 1},
        {"[^a-c]+", "abcdefa", 1, "def", 3},
        {"[0-9]+", "ab12cd", 1, "12", 2},
        {"abc*", "ab", 1, "ab", 0},
        {"abc*", "abccd", 1, "abcc", 0},
        {"abc*", "ac", 0, "", -1},
        {"(a|ab)c", "abc", 1, "abc", 0},
        {"(a|ab)", "ab", 1, "a", 0},
        {"a?b", "b", 1, "b", 0},
        {"x(ab)+y", "zxababy", 1, "xababy", 1},
        {"(ab)*c", "ababc", 1, "ababc", 0},
        {"\\.", "a.b", 1, ".", 1},
        {"\\d", "1d", 1, "d", 1},
        {"a|b|c", "zzc", 1, "c", 2},
        {"a.*b", "a1b2b3", 1, "a1b2b", 0},
        {"(x|)y", "y", 1, "y", 0},
        {"é", "caf\xc3\xa9", 1, "é", 3},
    };
    for (const row &t : rows) {
        SCOPED_TRACE(std::string(t.pattern) + " ~ " + t.subject);
        run_result r = run(t.pattern, t.subject);
        ASSERT_TRUE(r.compiled);
        EXPECT_TRUE(r.printed.empty());
        EXPECT_EQ(r.matched, t.matched);
        if (t.matched) {
            EXPECT_EQ(r.whole, t.whole);
            EXPECT_EQ(r.start, t.start);
        }
    }
}

TEST(RegexEngine, Subexpressions)
{
    run_result r = run("(a)*", "aaa");
    ASSERT_EQ(r.matched, 1);
    EXPECT_EQ(r.whole, "aaa");
    // The last iteration's text is recorded: the third a.
    EXPECT_EQ(r.sub[0], "a");

    r = run("([0-9]+)-([a-z]+)(x)?", "id 42-ab!");
    ASSERT_EQ(r.matched, 1);
    EXPECT_EQ(r.sub[0], "42");
    EXPECT_EQ(r.sub[1], "ab");
    EXPECT_EQ(r.sub[2], "<unset>");
    EXPECT_EQ(r.sub[3], "<unset>");

    r = run("((((((((()))))))))", "q");
    ASSERT_TRUE(r.compiled);
    EXPECT_EQ(r.matched, 1);
    EXPECT_EQ(r.sub[8], "");
}

TEST(RegexEngine, CompileErrors)
{
    struct row {
        const char *pattern, *message;
    } rows[] = {
        {"a**", "regexp: nested *?+"},
        {"a+?", "regexp: nested *?+"},
        {"((a)*)*", "regexp: *+ operand could be empty"},
        {"(a*)+", "regexp: *+ operand could be empty"},
        {"*a", "regexp: ?+* follows nothing"},
        {"a|+", "regexp: ?+* follows nothing"},
        {"(((((((((())))))))))", "regexp: too many ()"},
        {"a)", "regexp: unmatched ()"},
        {"(a", "regexp: unterminated ()"},
        {"[z-a]", "regexp: invalid [] range"},
        {"[abc", "regexp: unmatched []"},
        {"ab\\", "regexp: trailing \\"},
    };
    for (const row &t : rows) {
        SCOPED_TRACE(t.pattern);
        run_result r = run(t.pattern, "abc");
        EXPECT_FALSE(r.compiled);
        ASSERT_EQ(r.printed.size(), 1u);
        EXPECT_EQ(r.printed[0], t.message);
    }
}

TEST(RegexEngine, ProgramSizeLimit)
{
    // Every "." is a three-byte node: about 11,000 of them pass the limit.
    std::string big(11000, '.');
    run_result r = run(big.c_str(), "x");
    EXPECT_FALSE(r.compiled);
    ASSERT_EQ(r.printed.size(), 1u);
    EXPECT_EQ(r.printed[0], "regexp: regexp too big");

    std::string fits(10000, '.');
    r = run(fits.c_str(), "x");
    EXPECT_TRUE(r.compiled);
    EXPECT_EQ(r.matched, 0);
}

TEST(RegexEngine, RecordHints)
{
    regex_prog *p = regex_compile("abc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->regstart, 'a');
    EXPECT_EQ(p->reganch, 0);
    EXPECT_EQ(p->regmust, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(p->program[0]), REGEX_MAGIC);
    mem_free(p);

    p = regex_compile("^x");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->reganch, 1);
    mem_free(p);

    // A branch that starts with a loop must contain its longest literal run;
    // of two runs of the same length the later one is taken.
    p = regex_compile("x*ab.cd");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->regmust, nullptr);
    EXPECT_EQ(std::string(p->regmust, p->regmlen), "cd");
    EXPECT_EQ(regex_exec(p, "xxabzcd"), 1);
    EXPECT_EQ(regex_exec(p, "xxabzc"), 0);
    // A failed run leaves no pair set.
    EXPECT_EQ(p->startp[0], nullptr);
    mem_free(p);
}

TEST(RegexEngine, MatchErrors)
{
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    EXPECT_EQ(regex_exec(nullptr, "a"), 0);
    regex_prog *p = regex_compile("a");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(regex_exec(p, nullptr), 0);
    p->program[0] = 0;
    EXPECT_EQ(regex_exec(p, "a"), 0);
    mem_free(p);
    EXPECT_EQ(regex_compile(nullptr), nullptr);
    std::vector<std::string> out = kmcl_capture_end(&cap);
    std::vector<std::string> want = {"regexp: NULL argument to krregexec", "regexp: NULL argument to krregexec",
                                     "regexp: corrupted regexp", "regexp: NULL argument to krregcomp"};
    EXPECT_EQ(out, want);
}

TEST(RegexEngine, LongSubjectDoesNotExhaustTheStack)
{
    std::string s(1000000, 'a');
    s += 'b';
    run_result r = run("a*b", s.c_str());
    EXPECT_EQ(r.matched, 1);
    EXPECT_EQ(r.whole.size(), s.size());
    // A looping group recurses per iteration: past the matcher's depth bound
    // the run stops with its error line instead of overflowing, and is not
    // taken for a subject that does not match.
    std::string ab;
    for (int i = 0; i < 200000; i++) ab += "ab";
    r = run("(ab)*$", ab.c_str());
    EXPECT_EQ(r.matched, 0);
    EXPECT_EQ(r.printed, std::vector<std::string>{"regexp: match too complex"});
}

TEST(RegexEngine, ExponentialBacktrackingEndsWithNoMatch)
{
    // Each b can be taken by (.) or by (b)?, so the ways to split the run
    // double with every b; the matcher's step bound ends the search with
    // its error line instead of running for hours.
    std::string s = "c" + std::string(60, 'b');
    run_result r = run("((.)(b)?)*c", s.c_str());
    EXPECT_EQ(r.matched, 0);
    EXPECT_EQ(r.printed, std::vector<std::string>{"regexp: match too complex"});
    // A subject the same pattern matches quickly still matches.
    r = run("((.)(b)?)*c", "bbc");
    EXPECT_EQ(r.matched, 1);
    EXPECT_EQ(r.whole, "bbc");
}

}  // namespace
