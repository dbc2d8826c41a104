// A stand-in for the desktop's menus in the user-menu tests: the app_link
// menu hooks make plain records, the message boxes are collected, and the
// main-menu builder's named top menus are registered as the main window
// registers them.
#pragma once
#include <deque>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/menu_table.h"

// A submenu is told from a plain item by a non-null sub, not by its label; its id stays 0.
struct fake_item {
    std::string label;   // "-" for a separator, ">label" for a submenu
    int id = 0;
    bool checked = false;
    bool checkable = false;
    struct fake_menu *sub = nullptr;
};

// A menu record outlives its destruction: menu_destroy sets the flag and empties the items, but
// the record stays in the host's menus, so a pointer held by a test can still be read.
struct fake_menu {
    std::string name;
    bool popup = false;
    bool destroyed = false;
    std::list<fake_item> items;   // stable addresses: the item handles
    // What the menu shows, one entry an item: label=id, "-", ">label".
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        // Submenus and separators carry no usable id, so their label goes out bare, while an item
        // labelled "Mine" with id 20015 gives "Mine=20015".
        for (const fake_item &i : items)
            out.push_back(i.label == "-" || i.sub ? i.label : i.label + "=" + std::to_string(i.id));
        return out;
    }
};

struct fake_host {
    // Adding at the end of a deque leaves the addresses of its elements unchanged, so the pointers
    // given out as menu handles survive later menus. A vector could move them.
    std::deque<fake_menu> menus;
    std::vector<std::string> boxes;
    fake_menu *data_editor = nullptr;
    fake_menu *tracked = nullptr;
    // Alignment starts at -1, so a test can tell that nothing has been tracked yet from a call
    // that passed 0.
    int track_x = 0, track_y = 0, track_align = -1;
    std::vector<int> commands;
    fake_menu *main_menu = nullptr;
    bool set_main_called = false;

    // The hooks below capture nothing, so they find their host through this one pointer. Only one
    // host may live at a time: a second would take over the hooks, and the destructor of either
    // clears the pointer for both.
    static fake_host *&current()
    {
        static fake_host *h = nullptr;
        return h;
    }
    fake_menu *make(const std::string &name, bool popup = false)
    {
        menus.push_back(fake_menu{name, popup});
        return &menus.back();
    }
    fake_host()
    {
        current() = this;
        // Drops entries left by an earlier test, so counts and indexes start from zero.
        menu_table_reset();
        app_link.message_box = [](int, void *, const char *text) {
            current()->boxes.push_back(text);
            return 0;
        };
        app_link.menu_create = [](int popup) -> void * { return current()->make("", popup != 0); };
        app_link.menu_append_popup = [](void *parent, void *menu, const char *text) {
            auto *p = static_cast<fake_menu *>(parent);
            // The popup's name inside its parent is the text passed here, marked with ">";
            // "Tables" is kept as ">Tables".
            p->items.push_back(fake_item{std::string(">") + text, 0, false, false, static_cast<fake_menu *>(menu)});
        };
        app_link.menu_append_item = [](void *menu, int id, const char *label) -> void * {
            auto *m = static_cast<fake_menu *>(menu);
            m->items.push_back(fake_item{label, id});
            // The element's address is the item's handle. Adding or erasing other list elements
            // leaves it valid, which menu_check and menu_remove_item rely on.
            return &m->items.back();
        };
        app_link.menu_append_separator = [](void *menu) { static_cast<fake_menu *>(menu)->items.push_back(fake_item{"-"}); };
        app_link.menu_remove_item = [](void *menu, void *item) {
            auto *m = static_cast<fake_menu *>(menu);
            // The handle is matched by address, not by label or id, so items that look alike stay
            // distinct. A handle found nowhere in this menu changes nothing.
            for (auto it = m->items.begin(); it != m->items.end(); ++it)
                if (&*it == item) {
                    m->items.erase(it);
                    // Leaves at once, because the erase has made the iterator unusable for the
                    // loop's next step.
                    return;
                }
        };
        app_link.menu_remove_items = [](void *menu, int from) {
            auto *m = static_cast<fake_menu *>(menu);
            // Keeps the first "from" items: with five items and from 2, the last three go. A value
            // at or past the size removes nothing, and a negative one turns into a huge unsigned
            // number with the same result.
            if ((size_t)from < m->items.size())
                m->items.erase(std::next(m->items.begin(), from), m->items.end());
        };
        app_link.menu_destroy = [](void *menu) {
            auto *m = static_cast<fake_menu *>(menu);
            // The items are cleared before the parents are searched, so the walk over all menus
            // finds this one already empty.
            m->destroyed = true;
            m->items.clear();
            // Its entry in the parents goes with it.
            for (fake_menu &other : current()->menus)
                for (auto it = other.items.begin(); it != other.items.end();)
                    it = it->sub == m ? other.items.erase(it) : std::next(it);
        };
        app_link.menu_check = [](void *item, int on) {
            auto *i = static_cast<fake_item *>(item);
            // Set even when the mark is being turned off, so an item unchecked on purpose differs
            // from one never touched.
            i->checkable = true;
            i->checked = on != 0;
        };
        app_link.menu_track = [](void *menu, int x, int y, int align) {
            fake_host *h = current();
            h->tracked = static_cast<fake_menu *>(menu);
            h->track_x = x;
            h->track_y = y;
            h->track_align = align;
        };
        app_link.menu_set_main = [](void *menu) {
            current()->main_menu = static_cast<fake_menu *>(menu);
            // Noted apart from the pointer, so a call that passes null can be told from no call at
            // all.
            current()->set_main_called = true;
        };
        app_link.menu_data_editor = [](void *menu) { current()->data_editor = static_cast<fake_menu *>(menu); };
        app_link.menu_command = [](int id) { current()->commands.push_back(id); };
    }
    // The hooks are taken out before current() becomes null, since they use that pointer
    // unchecked. The table is reset too, because its entries point to menus that are freed with
    // this host.
    ~fake_host()
    {
        app_link.message_box = nullptr;
        app_link.menu_create = nullptr;
        app_link.menu_append_popup = nullptr;
        app_link.menu_append_item = nullptr;
        app_link.menu_append_separator = nullptr;
        app_link.menu_remove_item = nullptr;
        app_link.menu_remove_items = nullptr;
        app_link.menu_destroy = nullptr;
        app_link.menu_check = nullptr;
        app_link.menu_track = nullptr;
        app_link.menu_set_main = nullptr;
        app_link.menu_data_editor = nullptr;
        app_link.menu_command = nullptr;
        menu_table_reset();
        current() = nullptr;
    }
    // The builder's registrations: the bar and its named top menus.
    void build_top_menus()
    {
        // The bar is entered straight into the table, having no parent to be appended to. The
        // menus after it go through user_menu_append, which needs the hooks in place to add them
        // to the bar's items.
        fake_menu *bar = make("sysmenu");
        menu_table_enter(bar, "sysmenu", MENU_ENTRY_BAR);
        for (const char *name : {"krImport", "krExport", "krFile", "krPrefs", "krEdit", "krData", "krGraphics",
                                 "krStatistics", "krUser"})
            user_menu_append(bar, make(name), name, name);
        // The lookup works only after the loop above has registered krUser.
        fake_menu *user = top("krUser");
        for (const char *name : {"krUserData", "krUserGraphics", "krUserStatistics"})
            user_menu_append(user, make(name), name, name);
        for (const char *name : {"krWindow", "krHelp"})
            user_menu_append(bar, make(name), name, name);
        // Set last so that the mark covers the whole set: on a fresh table the bar, nine menus,
        // three under krUser and two more make 15 entries.
        menu_table_set_mark();
    }
    // Gives null for a name that was never registered; with a repeated name the latest entry is
    // returned.
    fake_menu *top(const char *name) { return static_cast<fake_menu *>(menu_table_find(name)); }
};
