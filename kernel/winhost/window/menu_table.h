// The window layer's table of user menus: the named menus of the main window
// (the menu bar "sysmenu" and its submenus krFile, krEdit, krUser ...) that
// the main-menu builder registers, and every submenu, popup menu and item
// that the menu-definition files and `window menu` add to them by name. An
// item's command number (20000 + its index, or one of the window layer's own
// numbers) routes a pick back here as the entry's action text.
//
// Menu and item handles are the host's own objects, opaque here; the host
// makes and changes its menus through the app_link menu hooks. With a hook
// unset (the terminal host) the table is kept all the same and nothing is
// shown.
#pragma once
#include <string>
#include <vector>

// What an entry is, whose codes the desktop's door holds.
#include "include/korva/host/menus.h"

constexpr int USER_MENU_MAX = 2500;          // entries of the table
constexpr int USER_MENU_FIRST_ID = 20000;    // command number of entry 0
constexpr size_t USER_MENU_NAME_MAX = 255;   // characters of a name that count
constexpr size_t USER_MENU_ACTION_MAX = 5290;

extern const char USER_MENU_SUBMENU_MARK[];  // "PoPoUt"
extern const char USER_MENU_POPUP_MARK[];    // "PoPuP"

struct menu_table_entry {
    // A submenu or popup: the menu itself; an item: the menu holding it.
    void *menu = nullptr;
    std::string name;
    int kind = MENU_ENTRY_SUBMENU;
    int id = 0;              // command number (0: none set)
    std::string action;      // "PoPoUt", "PoPuP" or the item's command
    void *item = nullptr;    // an item: the host's item
};

struct menu_table_state {
    std::vector<menu_table_entry> entries;
    // The built-in count: how many entries the main-menu builder and the
    // menu-definition files made; `window menu clear` drops those after it.
    int mark = 0;
};

extern menu_table_state menu_table;

// Empties the table (the menus are rebuilt whole).
void menu_table_reset();
// Enters a menu under its name (the name rule applied).
void menu_table_enter(void *menu, const char *name, int kind);
int menu_table_count();
void menu_table_set_mark();
// The menu entered under name (the last one of that name by the name
// rule), or null.
void *menu_table_find(const char *name);
// The index of the last entry of that name by the name rule, or -1.
int menu_table_find_index(const char *name);

// The name rule: "&" dropped except that "&&" becomes one "&", double
// quotes dropped, at most 255 characters kept.
std::string user_menu_name(const char *text);
// A label as shown: double quotes dropped, "&" kept.
std::string user_menu_label(const char *text);
// True for the names of the package's own menus ("sysmenu", "krFile",
// "krEdit", "krData", ..., compared after the name rule).
bool user_menu_protected(const char *name);
// The menu that receives an addition aimed at the parent of that name:
// the krUser menu for a protected name, else menu.
void *user_menu_target(const char *name, void *menu);
// The handle of a named top menu (krFile, krEdit, krPrefs, krData,
// krGraphics, krStatistics, krUser, krUserData, krUserGraphics,
// krUserStatistics, krWindow, krImport, krExport), or null.
void *user_menu_top(const char *name);

// Records menu under name and appends it to parent as a popup with the
// UTF-8 text; a name among the top menus keeps the handle. 0; 198 when a
// handle or the name is missing; 1000 when the table is full.
int user_menu_append(void *parent, void *menu, const char *text, const char *name);

// Adds an item to menu (the host appends it) and records it: the command
// number is id, or 20000 + its index when id is 0. The new index, or -1
// when the table is full.
int user_menu_add_item(void *menu, const char *label, const char *name, const char *action, int id);
// Records a submenu (kind MENU_ENTRY_SUBMENU) or popup (MENU_ENTRY_POPUP)
// entry whose menu the caller made; with_id gives it 20000 + its index.
// The new index, or -1 when the table is full.
int user_menu_add_menu(void *menu, const char *name, int kind, bool with_id);

// The command number of an item whose action is one of the window layer's
// own commands ("XEQ savegr" 47, "XEQ use" 160 ...), else 0.
int user_menu_fixed_id(const char *action);

// Runs the entry's action (the window layer's command handler calls this
// for the command numbers 20000 to 22499): nothing for an entry at or past
// the count. Returns what win_menu_entry_run returns.
int user_menu_run(int entry);
// The "XEQ ..." actions: macsave, use, saveas, save, about, exit, newgprefs.
int user_menu_action(void *owner, const char *action);
// The "CHECK name" actions: toggles the macro between "1" and "0" and the
// item's check mark with it (index -1: the macro only).
void user_menu_check_toggle(int index, const char *action);

// Drops the entry at index and every later one: their items leave their
// menus and their menus are destroyed (a picked item of a dropped entry
// can no longer run a later entry's action).
void user_menu_delete_from(int index);
// Drops the entries after the built-in count with their menus, empties the
// User menu's own additions, zeroes both counts and rebuilds the main
// window's menus when there is a main frame.
void user_menu_clear();
