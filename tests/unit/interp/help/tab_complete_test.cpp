// Tab completion: variable words (prefixes, lists, operators, characters of
// two bytes, the hidden sample variable), file words inside plain and
// compound quotes (files, folders, "~", "..", case), and the word limits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/help/tab_complete.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "tests/unit/data/dsa_test_util.h"

namespace {

// Result of one completion: insert is the text to add at the caret, word the part already typed
// before it, and list the candidates joined with "|", so that one string comparison checks the
// names, their number and their order.
struct completion {
    std::string insert, word, list;
};

// A negative caret stands for the end of the line, counted in bytes.
completion complete(const std::string &line, int caret = -1)
{
    completion c;
    std::vector<std::string> list;
    tab_complete(line.c_str(), &c.insert, caret < 0 ? static_cast<int>(line.size()) : caret, &c.word, &list);
    for (const std::string &s : list) c.list += (c.list.empty() ? "" : "|") + s;
    return c;
}

// Six variables in a fixed order, which the lists keep. "price" and "pricesq" share a beginning,
// "(e)" is the one that must stay hidden, and the last two names differ only in the second byte of
// their last character.
class TabVariables : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        for (const char *n : {"price", "pricesq", "weight", "(e)", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa8"})
            add(ST_DOUBLE, n);
        dsa_mirror_load(s);
    }
};

TEST_F(TabVariables, WordsBeforeTheCaret)
{
    // insert is what all candidates have in common beyond the typed word: "pr" fits price and
    // pricesq, so "ice" is added and both are listed. A single match gets its remaining letters
    // and a blank, with an empty list. The two accented names also share the byte \xc3 after the
    // "t", but adding it would leave half a character, so the insertion ends at "t".
    struct {
        const char *line;
        int caret;
        const char *insert, *word, *list;
    } cases[] = {
        {"summarize pr", -1, "ice", "pr", "price |pricesq "},
        {"summarize we", -1, "ight ", "we", ""},
        {"summarize L.we", -1, "ight ", "we", ""},            // the operator is not part of the word
        {"list L2D.we", -1, "ight ", "we", ""},
        {"list x#we", -1, "ight ", "we", ""},
        {"regress price pricesq", -1, " ", "pricesq", ""},     // complete already: the blank
        {"list (e", -1, "", "e", ""},                          // the sample variable is never offered
        {"list \xc3\xa9", -1, "t", "\xc3\xa9", "\xc3\xa9t\xc3\xa9 |\xc3\xa9t\xc3\xa8 "},   // whole characters
        {"list zz", -1, "", "zz", ""},
        {"list pr weight", 7, "ice", "pr", "price |pricesq "},  // the caret inside the line
        {"display \"x\" we", -1, "ight ", "we", ""},            // after a closed string
    };
    for (const auto &c : cases) {
        const completion got = complete(c.line, c.caret);
        EXPECT_EQ(got.insert, c.insert) << c.line;
        EXPECT_EQ(got.word, c.word) << c.line;
        EXPECT_EQ(got.list, c.list) << c.line;
    }
}

TEST_F(TabVariables, AnEmptyWordOffersEveryVariable)
{
    // The candidates have no first letter in common, so there is a list but nothing to insert.
    const completion got = complete("list ");
    EXPECT_EQ(got.insert, "");
    EXPECT_EQ(got.list, "price |pricesq |weight |\xc3\xa9t\xc3\xa9 |\xc3\xa9t\xc3\xa8 ");
    std::string text;
    EXPECT_FALSE(tab_complete_var("", &text, nullptr));   // without a list nothing is completed
    EXPECT_EQ(text, "");
    EXPECT_TRUE(tab_complete_var("w", &text, nullptr));
    EXPECT_EQ(text, "weight ");
}

TEST_F(TabVariables, WordsTooLongBeep)
{
    // The counter is global and keeps growing, so just the difference from here is compared. 127
    // bytes without a match stay silent, 128 beep.
    const int beeps = kbd_ring.beeps;
    EXPECT_EQ(complete("list " + std::string(127, 'p')).insert, "");
    EXPECT_EQ(kbd_ring.beeps, beeps);
    EXPECT_EQ(complete("list " + std::string(128, 'p')).insert, "");
    EXPECT_EQ(kbd_ring.beeps, beeps + 1);
    // Inside a string the limit is that of file names.
    EXPECT_EQ(complete("use \"" + std::string(300, 'q')).insert, "");
    EXPECT_EQ(kbd_ring.beeps, beeps + 1);
    EXPECT_EQ(complete("use \"" + std::string(5286, 'q')).insert, "");
    EXPECT_EQ(kbd_ring.beeps, beeps + 2);
}

// Works on a real temporary folder, which HOME also names so that "~" leads to the same files.
class TabFiles : public ::testing::Test {
protected:
    std::string dir;
    std::string saved_home;
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/korva-tab-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char *f : {"auto.dta", "Alpha.txt", "b1.do", "b2.do"}) {
            FILE *fp = std::fopen((dir + "/" + f).c_str(), "w");
            ASSERT_NE(fp, nullptr);
            std::fclose(fp);
        }
        // "austria" and "auto.dta" both begin with "au", so that prefix is ambiguous and one more
        // letter decides between folder and file.
        ASSERT_EQ(mkdir((dir + "/austria").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
        // Copied into a string before setenv, which may invalidate the pointer from getenv.
        if (const char *h = std::getenv("HOME")) saved_home = h;
        setenv("HOME", dir.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("HOME", saved_home.c_str(), 1);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(TabFiles, NamesInsideStrings)
{
    // word is the part after the last "/". A finished file name brings the closing quote that fits
    // the opening one; a folder ends in "/" with the string left open, so the path can go on.
    struct {
        std::string line;
        const char *insert, *word, *list;
    } cases[] = {
        {"use \"" + dir + "/aut", "o.dta\"", "aut", ""},
        {"use \"" + dir + "/aus", "tria/", "aus", ""},
        {"use \"" + dir + "/au", "", "au", "austria/|auto.dta"},
        {"use \"" + dir + "/AL", "pha.txt\"", "AL", ""},              // ASCII case ignored
        {"use \"" + dir + "/b", "", "b", "b1.do|b2.do"},
        {"do \"" + dir + "/sub/../b1", ".do\"", "b1", ""},
        {"use \"~/aut", "o.dta\"", "aut", ""},
        {"use `\"" + dir + "/aut", "o.dta\"'", "aut", ""},            // a compound quote closes
        {"use `\"" + dir + "/aus", "tria/", "aus", ""},
        {"use \"" + dir + "/", "", "", "Alpha.txt|austria/|auto.dta|b1.do|b2.do|sub/"},
        {"use \"" + dir + "/zz", "", "zz", ""},
        {"use \"" + dir + "/nosuch/x", "", "x", ""},
    };
    for (const auto &c : cases) {
        const completion got = complete(c.line);
        EXPECT_EQ(got.insert, c.insert) << c.line;
        EXPECT_EQ(got.word, c.word) << c.line;
        EXPECT_EQ(got.list, c.list) << c.line;
    }
}

TEST_F(TabFiles, ListsGrowWithTheNamesFound)
{
    // Many entries, few of them candidates: the list holds just those.
    for (int i = 0; i < 3000; ++i) {
        FILE *fp = std::fopen((dir + "/sub/n" + std::to_string(i)).c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fclose(fp);
    }
    // Of n0 to n2999, eleven names fit: n299 itself and n2990 to n2999. As n299 is one of them,
    // nothing can be added.
    const completion got = complete("use \"" + dir + "/sub/n299");
    EXPECT_EQ(got.list, "n299|n2990|n2991|n2992|n2993|n2994|n2995|n2996|n2997|n2998|n2999");
    EXPECT_EQ(got.insert, "");
}

}  // namespace
