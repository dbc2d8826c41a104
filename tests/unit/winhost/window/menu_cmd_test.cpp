// The menu commands over a stand-in for the main window's menus: additions
// aimed at the package's own menus landing in User, the full table, popups
// and track, CHECK items and their macros, XEQ actions, delete taking the
// dropped entries' items out of their menus, set, and batch mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/console/win_command.h"
#include "kernel/winhost/window/menu_table.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/winhost/window/menu_fake_host.h"

namespace {

using strings = std::vector<std::string>;

class MenuCmd : public ::testing::Test {
protected:
    fake_host *host = nullptr;
    int32_t progress = ksettings.kernel_progress;
    void SetUp() override
    {
        ASSERT_EQ(mac_capacity_ensure(), 0);
        ASSERT_EQ(kbd_ring_setup(8192), 0);
        ksettings.kernel_progress = 20;
        host = new fake_host;
        host->build_top_menus();
    }
    void TearDown() override
    {
        delete host;
        kbd_ring_release();
        ksettings.kernel_progress = progress;
    }
    // Runs wmenu over the rest of a line; the messages into *out.
    int wmenu(const std::string &rest, std::string *out = nullptr, int (*cmd)(int) = cmd_wmenu)
    {
        static std::string line;
        line = rest;
        parse_ctx_point(&interp.parse, line.data());
        err_capture cap;
        const int rc = cmd(0);
        if (out)
            *out = cap.text();
        return rc;
    }
    static std::string queued()
    {
        std::string s;
        while (kbd_ring_count() > 0)
            s += (char)kbd_read_char();
        return s;
    }
    strings shown(const char *name) { return host->top(name)->shown(); }
    std::string id_of_last() { return std::to_string(menu_table.entries.back().id); }
};

TEST_F(MenuCmd, AdditionsToTheOwnMenusLandInUser)
{
    const size_t user_items = host->top("krUser")->items.size();
    ASSERT_EQ(wmenu("append item krData \"&Summary\" \"summarize price\""), 0);
    EXPECT_TRUE(host->top("krData")->items.empty());
    EXPECT_EQ(shown("krUser").back(), "&Summary=" + id_of_last());
    EXPECT_EQ(menu_table.entries.back().id, 20000 + menu_table_count() - 1);
    EXPECT_EQ(menu_table.entries.back().name, "Summary");
    EXPECT_EQ(menu_table.entries.back().action, "summarize price");
    // sysmenu as a parent is the User menu too; the window layer's own
    // actions keep their command numbers.
    const struct {
        const char *action;
        int id;
    } fixed[] = {{"XEQ use", 160}, {"XEQ savegr", 47}, {"prgphdlg", 149}, {"XEQ printview", 150}, {"XEQ exit", 142}};
    for (const auto &f : fixed) {
        ASSERT_EQ(wmenu(std::string("append item sysmenu Fixed \"") + f.action + "\""), 0);
        EXPECT_EQ(menu_table.entries.back().id, f.id) << f.action;
    }
    EXPECT_EQ(host->top("krUser")->items.size(), user_items + 6);
    // An unprotected menu of the builder takes the item itself.
    ASSERT_EQ(wmenu("append item krUserData Mine mine"), 0);
    EXPECT_EQ(shown("krUserData"), (strings{"Mine=" + id_of_last()}));
    // A submenu with a protected name changes nothing; a new one goes in.
    const int count = menu_table_count();
    EXPECT_EQ(wmenu("append submenu krUser krData"), 0);
    EXPECT_EQ(menu_table_count(), count);
    ASSERT_EQ(wmenu("append submenu krGraphics \"My &tools\""), 0);
    EXPECT_EQ(menu_table_count(), count + 1);
    EXPECT_EQ(menu_table.entries.back().name, "My tools");
    EXPECT_EQ(menu_table.entries.back().action, "PoPoUt");
    EXPECT_EQ(shown("krUser").back(), ">My &tools");
    ASSERT_EQ(wmenu("append separator \"My tools\""), 0);
    ASSERT_EQ(wmenu("append string \"My tools\" Inner inner"), 0);
    EXPECT_EQ(static_cast<fake_menu *>(menu_table.entries[count].menu)->shown(), (strings{"-", "Inner=" + id_of_last()}));
    // An existing submenu named again, alone, is appended again.
    ASSERT_EQ(wmenu("append popout krUserGraphics \"My tools\""), 0);
    EXPECT_EQ(shown("krUserGraphics"), (strings{">My tools"}));
    EXPECT_EQ(menu_table_count(), count + 2);
}

TEST_F(MenuCmd, Refusals)
{
    const struct {
        const char *rest;
        int rc;
        const char *messages;
    } cases[] = {
        {"", 198, "invalid syntax\n"},
        {"bogus", 101, "bogus not allowed\n"},
        {"append thing krUser", 101, "thing not allowed\n"},
        {"append se krUser", 101, "se not allowed\n"},
        {"append item nosuch Label cmd", 111, "nosuch not found\n"},
        {"append item krUser Label cmd extra", 101, "extra not allowed\n"},
        {"append submenu krUser fresh extra", 101, "extra not allowed\n"},
        {"clear now", 101, "now not allowed\n"},
        {"popup p1 extra", 101, "extra not allowed\n"},
        {"delete nosuch", 111, "nosuch not found\n"},
        {"set krUserData extra", 101, "extra not allowed\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rest);
        const int count = menu_table_count();
        std::string messages;
        EXPECT_EQ(wmenu(c.rest, &messages), c.rc);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(menu_table_count(), count);
    }
    // The separator word takes 3 to 9 of its letters.
    EXPECT_EQ(wmenu("append sep krUser"), 0);
    EXPECT_EQ(wmenu("append separator krUser"), 0);
    EXPECT_EQ(wmenu("append separators krUser"), 101);
}

TEST_F(MenuCmd, AFullTableRefusesAllButClear)
{
    while (menu_table_count() < USER_MENU_MAX)
        ASSERT_EQ(wmenu("popout m" + std::to_string(menu_table_count())), 0);
    for (const char *rest : {"append item krUser A a", "popout more", "track m20", "delete m20"}) {
        std::string messages;
        EXPECT_EQ(wmenu(rest, &messages), 1000) << rest;
        EXPECT_EQ(messages, "too many menus (limit of 2500)\n");
    }
    EXPECT_EQ(menu_table_count(), USER_MENU_MAX);
    // Clear drops the additions and their menus; without a main frame
    // nothing builds the menus again.
    fake_menu *added = static_cast<fake_menu *>(menu_table.entries[100].menu);
    EXPECT_EQ(wmenu("clear"), 0);
    EXPECT_TRUE(added->destroyed);
    EXPECT_EQ(menu_table_count(), 0);
    EXPECT_EQ(menu_table.mark, 0);
}

TEST_F(MenuCmd, PopupsAndTrack)
{
    ASSERT_EQ(wmenu("popout sub"), 0);
    ASSERT_EQ(wmenu("popup pop"), 0);
    EXPECT_EQ(menu_table.entries.back().action, "PoPuP");
    EXPECT_EQ(menu_table.entries.back().id, 20000 + menu_table_count() - 1);
    ASSERT_EQ(wmenu("append item pop Go \"display 1\""), 0);
    const struct {
        const char *rest;
        int rc;
        const char *messages;
    } cases[] = {
        {"track sub 10 10 left", 198, "sub is not a popup menu.\n"},
        {"track pop 10 10 top", 111, "top not found\n"},
        {"track pop 1x 10 left", 111, "1x not found\n"},
        {"track pop 10 left", 111, "left not found\n"},
        {"track pop 10 10 left more", 101, "more not allowed\n"},
        {"track nosuch 10 10 left", 111, "nosuch not found\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rest);
        std::string messages;
        EXPECT_EQ(wmenu(c.rest, &messages), c.rc);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(host->tracked, nullptr);
    }
    EXPECT_EQ(wmenu("track pop +40 -5 right"), 0);
    ASSERT_NE(host->tracked, nullptr);
    EXPECT_EQ(host->tracked->shown(), (strings{"Go=" + id_of_last()}));
    EXPECT_EQ(host->track_x, 40);
    EXPECT_EQ(host->track_y, -5);
    EXPECT_EQ(host->track_align, 2);
    // The picked item's command arrives as its number: a hidden command.
    win_command(nullptr, (uint32_t)menu_table.entries.back().id, 0);
    EXPECT_EQ(queued(), "\xff" "display 1\r");
}

TEST_F(MenuCmd, CheckItemsMirrorTheirMacro)
{
    // The macro holds 1 when the item is made: the item starts unchecked
    // and the macro becomes 0; each pick toggles both.
    mac_store("opt", "1");
    ASSERT_EQ(wmenu("append item krUser Option \"CHECK opt \""), 0);
    fake_item &item = host->top("krUser")->items.back();
    const uint32_t id = (uint32_t)menu_table.entries.back().id;
    EXPECT_STREQ(mac_value("opt"), "0");
    EXPECT_TRUE(item.checkable);
    EXPECT_FALSE(item.checked);
    win_command(nullptr, id, 0);
    EXPECT_STREQ(mac_value("opt"), "1");
    EXPECT_TRUE(item.checked);
    win_command(nullptr, id, 0);
    EXPECT_STREQ(mac_value("opt"), "0");
    EXPECT_FALSE(item.checked);
    // Any value but 1, or none, starts it checked.
    mac_store("opt2", "");
    ASSERT_EQ(wmenu("append item krUser Other \"CHECK opt2\""), 0);
    EXPECT_STREQ(mac_value("opt2"), "1");
    EXPECT_TRUE(host->top("krUser")->items.back().checked);
    EXPECT_EQ(queued(), "");
    mac_store("opt", "");
    mac_store("opt2", "");
}

TEST_F(MenuCmd, XeqActions)
{
    const struct {
        const char *action;
        const char *macro;   // the value of mv afterwards (null: none)
        int command;         // the host command run (0: none)
    } cases[] = {
        {"XEQ macsave mv  hello world  ", "hello world", 0},
        {"XEQ macsave mv \"quoted text\"", "quoted text", 0},
        {"XEQ macsave mv \"open", "before", 0},
        {"XEQ macsave mv \"", "before", 0},
        {"XEQ macsave mv", nullptr, 0},
        {"XEQ use", "before", 160},
        {"XEQ saveas", "before", 162},
        {"XEQ save", "before", 46},
        {"XEQ about", "before", 146},
        {"XEQ exit", "before", 142},
        {"XEQ newgprefs", "before", 63744},
        {"XEQ newgprefsx", "before", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        mac_store("mv", "before");
        host->commands.clear();
        user_menu_action(nullptr, c.action);
        if (c.macro)
            EXPECT_STREQ(mac_value("mv"), c.macro);
        else
            EXPECT_EQ(mac_value("mv"), nullptr);
        EXPECT_EQ(host->commands, c.command ? std::vector<int>{c.command} : std::vector<int>{});
    }
    mac_store("mv", "");
}

TEST_F(MenuCmd, DeleteTakesDroppedItemsOutOfTheirMenus)
{
    const size_t user_items = host->top("krUser")->items.size();
    ASSERT_EQ(wmenu("append item krUser Keep \"display 1\""), 0);
    const uint32_t keep = (uint32_t)menu_table.entries.back().id;
    ASSERT_EQ(wmenu("popout tools"), 0);
    ASSERT_EQ(wmenu("append item krUser Gone \"display 2\""), 0);
    const uint32_t gone = (uint32_t)menu_table.entries.back().id;
    ASSERT_EQ(wmenu("append submenu krUser tools"), 0);
    ASSERT_EQ(wmenu("append item tools Inner \"display 3\""), 0);
    fake_menu *tools = static_cast<fake_menu *>(menu_table.entries[menu_table_count() - 3].menu);
    ASSERT_EQ(wmenu("delete tools"), 0);
    // Only Keep is left of the additions; tools went with its menu.
    EXPECT_EQ(shown("krUser").size(), user_items + 1);
    EXPECT_EQ(shown("krUser").back(), "Keep=" + std::to_string(keep));
    EXPECT_TRUE(tools->destroyed);
    // A number at or past the count runs nothing; a new entry takes the
    // dropped index with an item of its own.
    win_command(nullptr, gone, 0);
    EXPECT_EQ(queued(), "");
    win_command(nullptr, keep, 0);
    EXPECT_EQ(queued(), "\xff" "display 1\r");
    ASSERT_EQ(wmenu("append item krUser New \"display 4\""), 0);
    EXPECT_EQ(shown("krUser").back(), "New=" + id_of_last());
}

TEST_F(MenuCmd, SetMakesASubmenuTheMainMenu)
{
    ASSERT_EQ(wmenu("popup pop"), 0);
    std::string messages;
    EXPECT_EQ(wmenu("set pop", &messages), 198);
    EXPECT_EQ(messages, "pop is not a menu.\n");
    EXPECT_FALSE(host->set_main_called);
    ASSERT_EQ(wmenu("popout mine"), 0);
    ASSERT_EQ(wmenu("set mine"), 0);
    EXPECT_EQ(host->main_menu, menu_table.entries.back().menu);
    EXPECT_EQ(shown("krUser").back(), ">mine");
    ASSERT_EQ(wmenu("set sysmenu"), 0);
    EXPECT_EQ(host->main_menu, nullptr);
}

TEST_F(MenuCmd, BatchModeIgnoresTheCommands)
{
    const auto batch = ksettings.batch_mode;
    ksettings.batch_mode = 1;
    const int count = menu_table_count();
    for (int (*cmd)(int) : {cmd_wmenu, cmd_sysmenu, cmd_printgr}) {
        std::string messages;
        EXPECT_EQ(wmenu("popout m", &messages, cmd), 0);
        EXPECT_EQ(messages, "request ignored because of batch mode\n");
    }
    EXPECT_EQ(menu_table_count(), count);
    ksettings.batch_mode = batch;
    // sysmenu drops every addition (the builder would register its own anew).
    ASSERT_EQ(wmenu("popout m"), 0);
    EXPECT_EQ(wmenu("", nullptr, cmd_sysmenu), 0);
    EXPECT_EQ(menu_table_count(), 0);
}

}  // namespace
