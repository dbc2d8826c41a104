// The window layer's table of user menus and the actions of their items.
#include "kernel/winhost/window/menu_table.h"

#include <cstring>
#include <string_view>

#include "kernel/interp/core/macro_store.h"
#include "kernel/winhost/console/win_command.h"
#include "kernel/winhost/window/app_link.h"

// Position is identity here: an entry's default command number is 20000 plus its index. The
// functions below therefore add at the end and cut from the end, since removing one from the
// middle would shift the later entries away from their numbers.
menu_table_state menu_table;

// Stored in an entry's action in place of a command, which is how is_menu_entry tells menus from
// items.
const char USER_MENU_SUBMENU_MARK[] = "PoPoUt";
const char USER_MENU_POPUP_MARK[] = "PoPuP";

namespace {

// The named top menus whose handles the table keeps.
constexpr const char *TOP_NAMES[] = {
    "krFile",     "krEdit",           "krPrefs",     "krData",           "krGraphics",
    "krStatistics", "krUser",         "krUserData",  "krUserGraphics",   "krUserStatistics",
    "krWindow",   "krImport",         "krExport",
};
// top_menus runs parallel to TOP_NAMES: slot i holds the handle for name i, so a new name needs no
// other change here.
constexpr int TOP_COUNT = sizeof TOP_NAMES / sizeof TOP_NAMES[0];
void *top_menus[TOP_COUNT] = {};

// krUser and its submenus are left out on purpose of the rule in user_menu_target: additions aimed
// at them stay where they were aimed.
constexpr const char *PROTECTED[] = {
    "sysmenu", "krFile", "kFile",  "krEdit",   "Edit",   "krPrefs", "Prefs",    "krData",
    "krGraphics", "krStatistics", "krWindow", "Window", "krHelp", "kHelp", "krImport", "krExport",
};

// Check-mark and XEQ macros: a name beginning with "_" is a local.
std::string macro_of(std::string_view text)
{
    // Only trims blanks at both ends; tabs stay, and text that is all blanks gives an empty
    // string.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// Searching backwards from position 0 can match only at the start, so this is a plain prefix test.
bool starts_with(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

std::string action_of(const char *action)
{
    std::string a = action ? action : "";
    if (a.size() > USER_MENU_ACTION_MAX)
        a.resize(USER_MENU_ACTION_MAX);
    return a;
}

bool is_menu_entry(const menu_table_entry &e)
{
    return e.action == USER_MENU_SUBMENU_MARK || e.action == USER_MENU_POPUP_MARK;
}

// XEQ macsave name value: the macro takes the value, an empty one drops
// it; a quoted value loses its quotes, a badly quoted one changes nothing.
void macsave(const std::string &rest)
{
    // rest follows "macsave": one blank, then the name up to the next blank.
    if (rest.empty() || rest[0] != ' ')
        return;
    // For rest ` x "a b"` the second blank is at index 2, so the name is `x` and the remainder `
    // "a b"` is trimmed and unquoted to `a b`. With no second blank the value is empty.
    const size_t name_end = rest.find(' ', 1);
    const std::string name = rest.substr(1, name_end == std::string::npos ? std::string::npos : name_end - 1);
    if (name.empty())
        return;
    std::string value = name_end == std::string::npos ? std::string() : rest.substr(name_end);
    value = macro_of(value);
    if (!value.empty() && value[0] == '"') {
        // The length test keeps a lone quote from counting as its own closing quote.
        if (value.size() < 2 || value.back() != '"')
            return;
        value = value.substr(1, value.size() - 2);
    }
    if (value.size() > 5399)
        value.resize(5399);
    mac_store(name.c_str(), value.c_str());
}

}  // namespace

std::string user_menu_name(const char *text)
{
    std::string out;
    if (!text)
        return out;
    // The limit counts characters kept, not read. "&File" gives "File", "A&&B" gives "A&B", and a
    // single "&" at the end is dropped.
    for (const char *p = text; *p && out.size() < USER_MENU_NAME_MAX; ++p) {
        if (*p == '"')
            continue;
        if (*p == '&') {
            if (p[1] == '&') {
                out += '&';
                // Steps over the second "&" of a pair, so that it can't start a pair of its own.
                ++p;
            }
            continue;
        }
        out += *p;
    }
    return out;
}

std::string user_menu_label(const char *text)
{
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p)
        if (*p != '"')
            out += *p;
    return out;
}

bool user_menu_protected(const char *name)
{
    const std::string n = user_menu_name(name);
    for (const char *p : PROTECTED)
        if (n == p)
            return true;
    return false;
}

void *user_menu_top(const char *name)
{
    // Compares the name as given, without the name rule, so "&krUser" finds nothing. The result is
    // also null for a top menu not registered since the last reset.
    for (int i = 0; i < TOP_COUNT; ++i)
        if (name && std::strcmp(name, TOP_NAMES[i]) == 0)
            return top_menus[i];
    return nullptr;
}

void *user_menu_target(const char *name, void *menu)
{
    return user_menu_protected(name) ? user_menu_top("krUser") : menu;
}

void menu_table_reset()
{
    // Forgets the handles without destroying any host menu; callers that want the menus gone must
    // do that first.
    menu_table.entries.clear();
    menu_table.mark = 0;
    for (void *&m : top_menus)
        m = nullptr;
}

void menu_table_enter(void *menu, const char *name, int kind)
{
    menu_table_entry e;
    e.menu = menu;
    e.name = user_menu_name(name);
    e.kind = kind;
    // The bar and submenus share one mark, so code that must spare the bar has to look at kind as
    // well.
    if (kind == MENU_ENTRY_BAR || kind == MENU_ENTRY_SUBMENU)
        e.action = USER_MENU_SUBMENU_MARK;
    else if (kind == MENU_ENTRY_POPUP)
        e.action = USER_MENU_POPUP_MARK;
    menu_table.entries.push_back(std::move(e));
}

int menu_table_count() { return (int)menu_table.entries.size(); }

void menu_table_set_mark() { menu_table.mark = menu_table_count(); }

int menu_table_find_index(const char *name)
{
    if (!name)
        return -1;
    const std::string n = user_menu_name(name);
    // Items are searched along with menus. For an item the entry's menu is the one holding it, so
    // a caller that needs a real menu has to check the action.
    for (int i = menu_table_count() - 1; i >= 0; --i)
        if (menu_table.entries[i].name == n)
            return i;
    return -1;
}

void *menu_table_find(const char *name)
{
    const int i = menu_table_find_index(name);
    return i < 0 ? nullptr : menu_table.entries[i].menu;
}

int user_menu_append(void *parent, void *menu, const char *text, const char *name)
{
    if (!parent || !menu || !name || !*name)
        return 198;
    if (menu_table_count() >= USER_MENU_MAX)
        return 1000;
    // Done only after the checks above, so a refused call leaves the kept handles alone.
    // Registering a top name again replaces its handle.
    for (int i = 0; i < TOP_COUNT; ++i)
        if (std::strcmp(name, TOP_NAMES[i]) == 0)
            top_menus[i] = menu;
    menu_table_enter(menu, name, MENU_ENTRY_SUBMENU);
    if (app_link.menu_append_popup)
        app_link.menu_append_popup(parent, menu, text ? text : "");
    return 0;
}

int user_menu_fixed_id(const char *action)
{
    static const struct {
        const char *text;
        int id;
    } fixed[] = {
        {"XEQ savegr", 47},   {"XEQ use", 160},      {"XEQ save", 46},       {"XEQ saveas", 162},
        {"prgphdlg", 149},    {"XEQ printgr", 149},  {"XEQ printlog", 150},  {"XEQ printview", 150},
        {"XEQ exit", 142},    {"XEQ conhelp", 59},
    };
    // The whole text must match: "XEQ use" gives 160, but "XEQ use x" gives 0 and the item gets a
    // number from its index.
    for (const auto &f : fixed)
        if (action && std::strcmp(action, f.text) == 0)
            return f.id;
    return 0;
}

int user_menu_add_item(void *menu, const char *label, const char *name, const char *action, int id)
{
    const int index = menu_table_count();
    if (index >= USER_MENU_MAX)
        return -1;
    menu_table_entry e;
    e.menu = menu;
    e.name = user_menu_name(name);
    e.kind = MENU_ENTRY_ITEM;
    e.action = action_of(action);
    // With id 0, the item at index 12 gets 20012. The index is read before the entry is pushed, so
    // it is the entry's own.
    e.id = id ? id : USER_MENU_FIRST_ID + index;
    if (menu && app_link.menu_append_item)
        e.item = app_link.menu_append_item(menu, e.id, user_menu_label(label).c_str());
    menu_table.entries.push_back(std::move(e));
    return index;
}

int user_menu_add_menu(void *menu, const char *name, int kind, bool with_id)
{
    const int index = menu_table_count();
    if (index >= USER_MENU_MAX)
        return -1;
    menu_table_enter(menu, name, kind);
    if (with_id)
        menu_table.entries.back().id = USER_MENU_FIRST_ID + index;
    return index;
}

void user_menu_check_toggle(int index, const char *action)
{
    std::string_view rest = action ? action : "";
    if (rest.substr(0, 5) != "CHECK")
        return;
    rest.remove_prefix(5);
    const std::string name = macro_of(rest);
    if (name.empty())
        return;
    const char *value = mac_value(name.c_str());
    // Anything but "1", an unset macro included, counts as off and turns on. The old state is
    // taken before the store, so nothing afterwards reads through value.
    const bool was_on = value && std::strcmp(value, "1") == 0;
    mac_store(name.c_str(), was_on ? "0" : "1");
    if (index >= 0 && index < menu_table_count()) {
        const menu_table_entry &e = menu_table.entries[index];
        if (e.item && app_link.menu_check)
            app_link.menu_check(e.item, was_on ? 0 : 1);
    }
}

int user_menu_action(void *owner, const char *action)
{
    (void)owner;
    const std::string a = action ? action : "";
    if (!starts_with(a, "XEQ "))
        return 0;
    const std::string word = a.substr(4);
    // The host's own commands of the File and Help menus.
    auto command = [](int id) {
        if (app_link.menu_command)
            app_link.menu_command(id);
        return 0;
    };
    if (starts_with(word, "macsave")) {
        macsave(word.substr(7));
        return 0;
    }
    if (starts_with(word, "use"))
        return command(160);
    // Must come before the "save" test: these are prefix tests, and "saveas" would otherwise send
    // 46 instead of 162.
    if (starts_with(word, "saveas"))
        return command(162);
    if (starts_with(word, "save"))
        return command(46);
    if (starts_with(word, "about"))
        return command(146);
    if (starts_with(word, "exit"))
        return command(142);
    if (word == "newgprefs")
        return command(63744);
    return 0;
}

int user_menu_run(int entry)
{
    // A command number whose entry has since been dropped ends here and does nothing.
    if (entry < 0 || entry >= menu_table_count())
        return 0;
    // A copy: the action may change the table.
    const std::string action = menu_table.entries[entry].action;
    // A menu's action is only its mark, not a command to run.
    if (is_menu_entry(menu_table.entries[entry]))
        return 0;
    return win_menu_entry_run(entry, action.c_str());
}

void user_menu_delete_from(int index)
{
    // An index equal to the count is a normal case: cmd_sysmenu passes the mark, which equals the
    // count when nothing was added after it.
    if (index < 0 || index >= menu_table_count())
        return;
    // Items first, newest first, while the menus that hold them still exist.
    for (int i = menu_table_count() - 1; i >= index; --i) {
        menu_table_entry &e = menu_table.entries[i];
        if (e.kind == MENU_ENTRY_ITEM && e.item && e.menu && app_link.menu_remove_item)
            app_link.menu_remove_item(e.menu, e.item);
        e.item = nullptr;
    }
    for (int i = menu_table_count() - 1; i >= index; --i) {
        menu_table_entry &e = menu_table.entries[i];
        // The menu bar is spared. Items are skipped because their menu field names the holder,
        // which this entry doesn't own.
        if (!is_menu_entry(e) || e.kind == MENU_ENTRY_BAR || !e.menu)
            continue;
        // Clears the kept handle before the menu goes, so user_menu_top can't hand out a destroyed
        // menu.
        for (void *&top : top_menus)
            if (top == e.menu)
                top = nullptr;
        if (app_link.menu_destroy)
            app_link.menu_destroy(e.menu);
    }
    // Later additions reuse the freed indexes and their numbers. The mark may not lie past the
    // end: cutting at 30 lowers a mark of 40 to 30, while cutting at 45 leaves it.
    menu_table.entries.resize(index);
    if (menu_table.mark > index)
        menu_table.mark = index;
}

void user_menu_clear()
{
    // 1. The later entries' menus go; their items with them.
    for (int i = menu_table_count() - 1; i >= menu_table.mark && i >= 0; --i) {
        menu_table_entry &e = menu_table.entries[i];
        if (is_menu_entry(e) && e.kind != MENU_ENTRY_BAR && e.menu && app_link.menu_destroy)
            app_link.menu_destroy(e.menu);
        // Blanked in place rather than erased, so the countdown's indexes hold; the reset below
        // empties the table.
        e = menu_table_entry{};
    }
    // 2. The User menu keeps its three submenus; its own submenus empty.
    if (app_link.menu_remove_items) {
        // Has to run before the reset, which nulls the handles looked up here.
        if (void *user = user_menu_top("krUser"))
            app_link.menu_remove_items(user, 3);
        for (const char *n : {"krUserData", "krUserGraphics", "krUserStatistics"})
            if (void *m = user_menu_top(n))
                app_link.menu_remove_items(m, 0);
    }
    // 3.
    menu_table_reset();
    // Refills the emptied table. Without a main frame it stays empty, with the mark at 0.
    if (app_link.main_frame)
        gui_build_main_menu(app_link.main_frame);
}
