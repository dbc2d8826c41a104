// The main window's user menus: the table of named menus that the menu
// builder registers and that the menu-definition files and `window menu`
// add to by name (kernel/winhost/window/menu_table.h). Menu handles are
// the desktop's own objects, opaque to the kernel.
#pragma once

// What an entry is.
enum : int {
    MENU_ENTRY_BAR = 0,       // the menu bar itself
    MENU_ENTRY_SUBMENU = 1,   // a named submenu (action "PoPoUt")
    MENU_ENTRY_POPUP = 2,     // a free-standing popup menu (action "PoPuP")
    MENU_ENTRY_ITEM = 3,      // an item; its action is the command it runs
};

// Empties the table (the menus are rebuilt whole).
void host_menu_reset();
// Enters a menu under its name (the name rule applied), of a kind above.
void host_menu_enter(void *menu, const char *name, int kind);
// Marks the table's end: the entries past the last mark are the later
// additions.
void host_menu_set_mark();
// Records menu under name and appends it to parent as a popup with the
// UTF-8 text; 0, 198 when a handle or the name is missing, 1000 when the
// table is full.
int host_menu_append(void *parent, void *menu, const char *text, const char *name);
// Reads the menu-definition files into the table; their return code.
int host_menu_load_definitions();
