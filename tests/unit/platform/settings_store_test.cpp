// The settings file's key listing and tree copies: the subkeys and values
// of a key, an exact copy that replaces its target, and both inside a
// batch of held-back writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/settings_store.h"
#include "tests/unit/thread_clock.h"

namespace {

class SettingsTree : public ::testing::Test {
protected:
    std::string file;
    std::string old;
    bool had = false;
    void SetUp() override
    {
        char dir[] = "/tmp/korva_settingsXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        file = std::string(dir) + "/settings";
        if (const char *p = std::getenv("KORVA_PREFS")) {
            had = true;
            old = p;
        }
        setenv("KORVA_PREFS", file.c_str(), 1);
    }
    void TearDown() override
    {
        if (had) setenv("KORVA_PREFS", old.c_str(), 1);
        else unsetenv("KORVA_PREFS");
        unlink(file.c_str());
    }
    static std::string get(const char *key, const char *name)
    {
        std::string v;
        return settings_get(key, name, v) == 0 ? v : "(none)";
    }
};

using values_t = std::vector<std::pair<std::string, std::string>>;

TEST_F(SettingsTree, ListsSubkeysOnceAndTheKeysOwnValues)
{
    ASSERT_EQ(settings_set("DockingPaneLayouts\\__Viewer", "State", "01"), 0);
    ASSERT_EQ(settings_set("DockingPaneLayouts\\Work\\__Viewer", "State", "02"), 0);
    ASSERT_EQ(settings_set("DockingPaneLayouts\\Work\\__DataEditor", "State", "03"), 0);
    ASSERT_EQ(settings_set("DockingPaneLayouts", "Version", "1"), 0);
    ASSERT_EQ(settings_set("Viewer", "NewWindowAsTab", "1"), 0);
    std::vector<std::string> keys;
    values_t values;
    ASSERT_EQ(settings_list("DockingPaneLayouts", &keys, &values), 0);
    EXPECT_EQ(keys, (std::vector<std::string>{"__Viewer", "Work"}));
    EXPECT_EQ(values, (values_t{{"Version", "1"}}));
    ASSERT_EQ(settings_list("", &keys, nullptr), 0);
    EXPECT_EQ(keys, (std::vector<std::string>{"DockingPaneLayouts", "Viewer"}));
    ASSERT_EQ(settings_list("Nothing", &keys, &values), 0);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(values.empty());
}

TEST_F(SettingsTree, CopyReplacesTheTargetWithValuesAndSubkeys)
{
    ASSERT_EQ(settings_set("Viewer", "Font", "Mono,10"), 0);
    ASSERT_EQ(settings_set("Viewer\\CommandBars", "Bar0", "ab"), 0);
    ASSERT_EQ(settings_set("Work\\Viewer", "Stale", "x"), 0);
    ASSERT_EQ(settings_set("Work\\Viewer\\Old", "Gone", "y"), 0);
    ASSERT_EQ(settings_copy_tree("Viewer", "Work\\Viewer"), 0);
    EXPECT_EQ(get("Work\\Viewer", "Font"), "Mono,10");
    EXPECT_EQ(get("Work\\Viewer\\CommandBars", "Bar0"), "ab");
    EXPECT_EQ(get("Work\\Viewer", "Stale"), "(none)");
    EXPECT_EQ(get("Work\\Viewer\\Old", "Gone"), "(none)");
    EXPECT_EQ(get("Viewer", "Font"), "Mono,10") << "the source stays";
    // A key that is a prefix of another name is not part of its tree.
    ASSERT_EQ(settings_set("ViewerX", "Other", "1"), 0);
    ASSERT_EQ(settings_copy_tree("Viewer", "Copy"), 0);
    EXPECT_EQ(get("Copy", "Other"), "(none)");
    // Copying an empty key leaves the target empty.
    ASSERT_EQ(settings_copy_tree("Missing", "Copy"), 0);
    EXPECT_EQ(get("Copy", "Font"), "(none)");
}

TEST_F(SettingsTree, BatchedCopiesAreSeenBeforeTheBatchEnds)
{
    ASSERT_EQ(settings_set("S", "a", "1"), 0);
    settings_batch_begin();
    ASSERT_EQ(settings_set("S", "b", "2"), 0);
    ASSERT_EQ(settings_copy_tree("S", "N\\S"), 0);
    EXPECT_EQ(get("N\\S", "b"), "2");
    std::vector<std::string> keys;
    ASSERT_EQ(settings_list("N", &keys, nullptr), 0);
    EXPECT_EQ(keys, (std::vector<std::string>{"S"}));
    ASSERT_EQ(settings_batch_end(), 0);
    EXPECT_EQ(get("N\\S", "a"), "1");
    EXPECT_EQ(get("N\\S", "b"), "2");
}

// Value names that begin as a comment line or a key line does are written
// so that they read back: the next rewrite keeps them.
TEST_F(SettingsTree, NamesLikeCommentsAndKeysSurviveTheRewrite)
{
    ASSERT_EQ(settings_set("K", "#hash", "1"), 0);
    ASSERT_EQ(settings_set("K", "[bracket", "2"), 0);
    ASSERT_EQ(settings_set("K", "plain", "3"), 0);
    EXPECT_EQ(get("K", "#hash"), "1");
    EXPECT_EQ(get("K", "[bracket"), "2");
    EXPECT_EQ(get("K", "plain"), "3");
    std::vector<std::string> keys;
    ASSERT_EQ(settings_list("", &keys, nullptr), 0);
    EXPECT_EQ(keys, (std::vector<std::string>{"K"}));
}

// A file of 200,000 sections: listing its keys, reading the last value,
// changing one and listing again each take time linear in the file (the
// walks over every key for each key took minutes at this size), and the
// rewrite keeps every key with its value, in order, case kept.
TEST_F(SettingsTree, ManySectionsTakeLinearTime)
{
    constexpr int N = 200000;
    {
        std::ofstream out(file);
        for (int i = 0; i < N; ++i)
            out << "[Key" << i << "]\nvalue=" << i << "\n";
    }
    const double start = test_thread_seconds();
    std::vector<std::string> keys;
    ASSERT_EQ(settings_list("", &keys, nullptr), 0);
    ASSERT_EQ(keys.size(), size_t(N));
    EXPECT_EQ(keys.back(), "Key199999");
    EXPECT_EQ(get("KEY199999", "VALUE"), "199999") << "found without case";
    ASSERT_EQ(settings_set("Key5", "value", "five"), 0);
    ASSERT_EQ(settings_set("New", "value", "last"), 0);
    ASSERT_EQ(settings_list("", &keys, nullptr), 0);
    const double seconds = test_thread_seconds() - start;
    EXPECT_LT(seconds, 30.0);
    ASSERT_EQ(keys.size(), size_t(N + 1));
    EXPECT_EQ(keys[5], "Key5");
    EXPECT_EQ(keys.back(), "New");
    EXPECT_EQ(get("Key5", "value"), "five");
    EXPECT_EQ(get("Key6", "value"), "6");
}

}  // namespace
