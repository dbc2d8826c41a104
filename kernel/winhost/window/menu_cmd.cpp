// The menu commands: wmenu (and window menu), sysmenu and printgr.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/screen/scr_print.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/menu_table.h"
#include "kernel/winhost/window/recent_files.h"

namespace {

constexpr int ERR_NOT_ALLOWED = 25;

// The next blank-delimited word (so that "-5" is one); a quoted one keeps
// its opening double quote.
std::string word()
{
    return tok_next(&interp.parse, " ");
}

// A word as shown in a message: without its opening quote.
std::string shown(const std::string &w) { return !w.empty() && w[0] == '"' ? w.substr(1) : w; }

int not_allowed(const std::string &w) { return err_msg_arg(shown(w).c_str(), ERR_NOT_ALLOWED, 101); }

// Nothing may follow: 0, or 101 for the word that does.
int line_end()
{
    // Reads one more word off the line, so it belongs after the last argument. The callers here
    // run it before they touch the table or the host's menus, so a stray word leaves both as they
    // were.
    const std::string w = word();
    return w.empty() ? 0 : not_allowed(w);
}

int not_found(const std::string &w) { return err_name_msg(5, shown(w).c_str()); }

// The entry of a name read from the line; -1 after the not-found message.
int find_entry(const std::string &w, int *rc)
{
    // Writes rc only on failure, which is why callers start it at 0. With duplicate names the
    // newest entry is the one found.
    const int i = menu_table_find_index(w.c_str());
    if (i < 0)
        *rc = not_found(w);
    return i;
}

// An integer: optional blanks and sign, then digits.
bool integer_word(const std::string &w, int *out)
{
    size_t i = 0;
    while (i < w.size() && w[i] == ' ')
        ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-'))
        ++i;
    const size_t digits = i;
    while (i < w.size() && std::isdigit((unsigned char)w[i]))
        ++i;
    // At least one digit is needed and nothing may follow the digits: "-5" passes, while "-",
    // "12a" and an empty word fail and leave out untouched.
    if (i == digits || i != w.size())
        return false;
    *out = std::atoi(w.c_str());
    return true;
}

// Null when the host sets no hook; the menu is then still entered in the table, with a null
// handle.
void *new_menu(int popup) { return app_link.menu_create ? app_link.menu_create(popup) : nullptr; }

void append_popup(void *parent, void *menu, const std::string &name)
{
    // The label keeps the "&" that the table's name drops: "&Tools" is shown from "&Tools" but
    // looked up as "Tools".
    if (parent && menu && app_link.menu_append_popup)
        app_link.menu_append_popup(parent, menu, user_menu_label(name.c_str()).c_str());
}

int append_submenu()
{
    int rc = 0;
    // 1.
    const std::string parent_word = word();
    const int p = find_entry(parent_word, &rc);
    if (p < 0)
        return rc;
    // A protected parent such as krFile sends the addition to the krUser menu instead.
    void *parent = user_menu_target(parent_word.c_str(), menu_table.entries[p].menu);
    // 2.
    const std::string name = word();
    if (name.empty())
        return err_report(198);
    // Naming a protected menu as the new submenu is accepted but does nothing, and the rest of the
    // line stays unread. Only "sysmenu" goes on to the lookup below.
    if (user_menu_protected(name.c_str()) && user_menu_name(name.c_str()) != "sysmenu")
        return 0;
    // 3. A submenu that exists is appended again.
    const int existing = menu_table_find_index(name.c_str());
    const std::string more = word();
    // Reusing an existing entry adds no table row; the same menu handle is hung under the parent
    // once more.
    if (existing >= 0 && more.empty()) {
        append_popup(parent, menu_table.entries[existing].menu, name);
        return 0;
    }
    // 4.
    if (!more.empty())
        return not_allowed(more);
    void *menu = new_menu(0);
    user_menu_add_menu(menu, name.c_str(), MENU_ENTRY_SUBMENU, true);
    append_popup(parent, menu, name);
    return 0;
}

// Adds a command item under a parent menu. The label serves as both shown text and lookup name. A
// command starting with CHECK is toggled as soon as its item exists, so a macro that isn't "1"
// becomes "1" and the item gets its check mark.
int append_item()
{
    int rc = 0;
    // 1.
    const std::string parent_word = word();
    void *parent;
    // As a parent, "sysmenu" goes straight to krUser without a table lookup, so it works even when
    // no entry has that name.
    if (user_menu_name(parent_word.c_str()) == "sysmenu") {
        parent = user_menu_top("krUser");
    } else {
        const int p = find_entry(parent_word, &rc);
        if (p < 0)
            return rc;
        parent = user_menu_target(parent_word.c_str(), menu_table.entries[p].menu);
    }
    // 2.
    const std::string label = word();
    if (label.empty())
        return err_report(198);
    // 3.
    std::string command = shown(word());
    // Cut before the item is added, so the fixed-number lookup, the table and the CHECK test all
    // see the same text.
    if (command.size() > USER_MENU_ACTION_MAX)
        command.resize(USER_MENU_ACTION_MAX);
    if (int e = line_end())
        return e;
    // 4. and 5.
    const int index = user_menu_add_item(parent, label.c_str(), label.c_str(), command.c_str(),
                                         user_menu_fixed_id(command.c_str()));
    // 6.
    if (index >= 0 && command.rfind("CHECK", 0) == 0)
        user_menu_check_toggle(index, command.c_str());
    return 0;
}

int append_separator()
{
    int rc = 0;
    const std::string name = word();
    const int i = find_entry(name, &rc);
    if (i < 0)
        return rc;
    void *menu = user_menu_target(name.c_str(), menu_table.entries[i].menu);
    if (int e = line_end())
        return e;
    // A separator goes to the host only. It gets no table entry, so it takes up no index and can't
    // be named later.
    if (menu && app_link.menu_append_separator)
        app_link.menu_append_separator(menu);
    return 0;
}

int wmenu_append()
{
    const std::string what = word();
    if (what == "submenu" || what == "popout")
        return append_submenu();
    if (what == "item" || what == "string")
        return append_item();
    // Accepts abbreviations of three letters or more, "sep" up to "separator"; "se" is refused as
    // an unknown word.
    if (what.size() >= 3 && what.size() <= 9 && std::strncmp("separator", what.c_str(), what.size()) == 0)
        return append_separator();
    return what.empty() ? err_report(198) : not_allowed(what);
}

// popout and create (popup false), popup (true).
int wmenu_create(bool popup)
{
    const std::string name = word();
    if (name.empty())
        return err_report(198);
    if (int e = line_end())
        return e;
    // A name already in use gets a second entry; lookups then find this newer one until it is
    // dropped.
    user_menu_add_menu(new_menu(popup ? 1 : 0), name.c_str(), popup ? MENU_ENTRY_POPUP : MENU_ENTRY_SUBMENU, true);
    return 0;
}

int wmenu_track()
{
    int rc = 0;
    // 1.
    const std::string name = word();
    const int i = find_entry(name, &rc);
    if (i < 0)
        return rc;
    const menu_table_entry &e = menu_table.entries[i];
    // The action text tells a popup from a submenu or an item, so only entries made as popups can
    // be tracked.
    if (e.action != USER_MENU_POPUP_MARK) {
        err_print(e.name + " is not a popup menu.\n");
        return 198;
    }
    // 2.
    int at[2] = {0, 0};
    // Both numbers must parse before anything is shown. A missing one arrives as an empty word and
    // ends in the not-found message.
    for (int &v : at) {
        const std::string w = word();
        if (!integer_word(w, &v))
            return not_found(w);
    }
    // 3.
    const std::string how = word();
    int align;
    if (how == "left")
        align = 0;
    else if (how == "center")
        align = 1;
    else if (how == "right")
        align = 2;
    else
        return not_found(how);
    if (int end = line_end())
        return end;
    // 4. The host hides the Command window while the menu is up.
    if (e.menu && app_link.menu_track)
        app_link.menu_track(e.menu, at[0], at[1], align);
    return 0;
}

int wmenu_delete()
{
    int rc = 0;
    const std::string name = word();
    const int i = find_entry(name, &rc);
    if (i < 0)
        return rc;
    if (int e = line_end())
        return e;
    // Cuts the table from this entry to its end, not just the named menu: with A, B and C added in
    // that order, deleting B drops C as well.
    user_menu_delete_from(i);
    return 0;
}

int wmenu_refresh()
{
    if (int e = line_end())
        return e;
    if (app_link.main_frame && app_link.menu_refresh)
        app_link.menu_refresh();
    return 0;
}

int wmenu_set()
{
    int rc = 0;
    // 1.
    const std::string name = word();
    // For "sysmenu" the lookup is skipped and the host's hook gets a null handle.
    const bool none = user_menu_name(name.c_str()) == "sysmenu";
    int i = -1;
    if (!none) {
        i = find_entry(name, &rc);
        if (i < 0)
            return rc;
    }
    // 2.
    if (int e = line_end())
        return e;
    // 3.
    void *menu = nullptr;
    if (!none) {
        const menu_table_entry &e = menu_table.entries[i];
        // The menu bar's entry carries the submenu mark too, so it passes here; popups and items
        // don't.
        if (e.action != USER_MENU_SUBMENU_MARK) {
            err_print(e.name + " is not a menu.\n");
            return 198;
        }
        menu = e.menu;
        // The menu is also hung under krUser, again on each call, since nothing checks whether it
        // is already there.
        append_popup(user_menu_top("krUser"), menu, name);
    }
    // 4.
    if (app_link.menu_set_main)
        app_link.menu_set_main(menu);
    return 0;
}

}  // namespace

int cmd_wmenu(int)
{
    if (ksettings.batch_mode)
        return err_report(8002);
    const std::string sub = word();
    if (sub == "add_recentfiles")
        return recent_files_cmd();
    // Handled ahead of the limit test below, so a full table can still be cleared.
    if (sub == "clear") {
        if (int e = line_end())
            return e;
        user_menu_clear();
        return 0;
    }
    static const char *const known[] = {"append", "popout", "create", "popup", "track", "delete", "refresh", "set"};
    bool is_known = false;
    for (const char *k : known)
        is_known = is_known || sub == k;
    if (!is_known)
        return sub.empty() ? err_report(198) : not_allowed(sub);
    // Tested once for the remaining subcommands, so the helpers can ignore the -1 that the add
    // functions return on a full table. It triggers at 2500 entries and stops the ones that add
    // nothing as well.
    if (menu_table_count() > USER_MENU_MAX - 1) {
        err_print("too many menus (limit of " + std::to_string(USER_MENU_MAX) + ")\n");
        return 1000;
    }
    if (sub == "append")
        return wmenu_append();
    if (sub == "popout" || sub == "create")
        return wmenu_create(false);
    if (sub == "popup")
        return wmenu_create(true);
    if (sub == "track")
        return wmenu_track();
    if (sub == "delete")
        return wmenu_delete();
    if (sub == "refresh")
        return wmenu_refresh();
    // Only "set" is left at this point. A word added to the known list needs its own branch above,
    // or it would run as set.
    return wmenu_set();
}

int cmd_sysmenu(int)
{
    if (ksettings.batch_mode)
        return err_report(8002);
    // Every user addition goes; the builder registers its menus anew.
    user_menu_delete_from(menu_table.mark);
    // Must follow the deletion, which needs the entries, their handles and the mark; the reset
    // merely forgets them.
    menu_table_reset();
    if (app_link.main_frame)
        gui_build_main_menu(app_link.main_frame);
    return 0;
}

int cmd_printgr(int)
{
    if (ksettings.batch_mode)
        return err_report(8002);
    // Having no device to print isn't an error: the command still returns 0.
    if (gr_device *dev = gr_active_device(2))
        graph_print(dev);
    return 0;
}
