// The window layer's table of named menus: entering, finding by name, the
// mark, and the append that the host carries out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/menu_table.h"

namespace {

// Kept outside the guard because the hook captures nothing and has to reach it by name. Each
// record is the parent and "text@menu address".
std::vector<std::pair<void *, std::string>> appended;

// Every test needs one of these first: the table and app_link are shared by the whole program, so
// they are cleaned on the way in and again on the way out.
struct table_guard {
    table_guard()
    {
        menu_table_reset();
        appended.clear();
        app_link.menu_append_popup = [](void *parent, void *menu, const char *text) {
            appended.emplace_back(parent, std::string(text) + "@" + std::to_string((long)(intptr_t)menu));
        };
    }
    ~table_guard()
    {
        app_link.menu_append_popup = nullptr;
        menu_table_reset();
    }
};

// Only the addresses matter, as distinct menu handles; the values are never read.
int bar, file, user, user_data, again;

}  // namespace

TEST(MenuTable, AppendRecordsAndHandsToTheHost)
{
    table_guard g;
    menu_table_enter(&bar, "sysmenu", MENU_ENTRY_BAR);
    EXPECT_EQ(user_menu_append(&bar, &file, "&File", "krFile"), 0);
    EXPECT_EQ(user_menu_append(&bar, &user, "&User", "krUser"), 0);
    EXPECT_EQ(user_menu_append(&user, &user_data, "&Data", "krUserData"), 0);
    ASSERT_EQ(menu_table_count(), 4);
    EXPECT_EQ(menu_table.entries[0].kind, MENU_ENTRY_BAR);
    EXPECT_EQ(menu_table.entries[3].name, "krUserData");
    EXPECT_EQ(menu_table.entries[3].kind, MENU_ENTRY_SUBMENU);
    EXPECT_EQ(menu_table_find("krUser"), &user);
    EXPECT_EQ(menu_table_find("sysmenu"), &bar);
    EXPECT_EQ(menu_table_find("krHelp"), nullptr);
    EXPECT_EQ(menu_table_find(nullptr), nullptr);
    // One fewer than the table's four entries, since entering the bar directly does not call the
    // host.
    ASSERT_EQ(appended.size(), 3u);
    EXPECT_EQ(appended[0].first, &bar);
    EXPECT_EQ(appended[2].first, &user);
    // Only the first six characters are compared, because the address after "@" changes from run
    // to run.
    EXPECT_EQ(appended[2].second.substr(0, 6), "&Data@");
}

TEST(MenuTable, RefusedAppendsChangeNothing)
{
    table_guard g;
    struct bad {
        void *parent;
        void *menu;
        const char *name;
    };
    // Each row spoils one argument: no parent, no menu, a null name, an empty name. All four must
    // be turned down before either the table or the host is touched.
    for (const bad &b : {bad{nullptr, &file, "krFile"}, bad{&bar, nullptr, "krFile"}, bad{&bar, &file, nullptr},
                         bad{&bar, &file, ""}}) {
        EXPECT_EQ(user_menu_append(b.parent, b.menu, "x", b.name), 198);
    }
    EXPECT_EQ(menu_table_count(), 0);
    EXPECT_TRUE(appended.empty());
}

TEST(MenuTable, LaterEntryOfANameWinsAndTheMarkStays)
{
    table_guard g;
    user_menu_append(&bar, &file, "&File", "krFile");
    menu_table_set_mark();
    // The mark is the number of entries at the moment it was set, so the append that follows
    // raises the count to 2 and leaves the mark at 1.
    EXPECT_EQ(menu_table.mark, 1);
    // A menu added later under the same name is the one found.
    user_menu_append(&bar, &again, "&File", "krFile");
    EXPECT_EQ(menu_table_find("krFile"), &again);
    EXPECT_EQ(menu_table.mark, 1);
    EXPECT_EQ(menu_table_count(), 2);
    // Without a host the entry is still recorded.
    app_link.menu_append_popup = nullptr;
    EXPECT_EQ(user_menu_append(&bar, &user, "&User", "krUser"), 0);
    EXPECT_EQ(menu_table_find("krUser"), &user);
    menu_table_reset();
    EXPECT_EQ(menu_table_count(), 0);
    EXPECT_EQ(menu_table.mark, 0);
}
