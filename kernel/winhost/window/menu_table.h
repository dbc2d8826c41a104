// The window layer's menu table: the named menus of the main window (the
// menu bar "sysmenu" and its submenus krFile, krEdit, krUser ...) that the
// menu-definition file and `window menu` add items to by name. Menu handles
// are the host's own objects, opaque here; the host appends a submenu to its
// parent through app_link.menu_append_popup.
#pragma once
#include <string>
#include <vector>

// What an entry is.
enum : int {
    MENU_ENTRY_BAR = 0,       // the menu bar itself
    MENU_ENTRY_SUBMENU = 1,   // a named submenu
};

struct menu_table_entry {
    void *menu = nullptr;
    std::string name;
    int kind = MENU_ENTRY_SUBMENU;
};

struct menu_table_state {
    std::vector<menu_table_entry> entries;
    // How many entries the built-in menus and the menu-definition file made;
    // those beyond it were added later by `window menu`.
    int mark = 0;
};

extern menu_table_state menu_table;

// Empties the table (the menus are rebuilt whole).
void menu_table_reset();
// Enters a menu under its name.
void menu_table_enter(void *menu, const char *name, int kind);
int menu_table_count();
void menu_table_set_mark();
// The menu entered under name (the last one of that name), or null.
void *menu_table_find(const char *name);

// Records menu under name and appends it to parent as a popup with the
// UTF-8 text. 0, or 198 when a handle or the name is missing.
int user_menu_append(void *parent, void *menu, const char *text, const char *name);

// Loads the menu-definition file along the ado-path into the named menus.
// Reading such files comes with the menu-definition language; until then
// there is none to read, nothing is added and the answer is 0.
int mnu_load();
