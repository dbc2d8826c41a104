// The window layer's table of named menus.
#include "kernel/winhost/window/menu_table.h"

#include "kernel/winhost/window/app_link.h"

menu_table_state menu_table;

void menu_table_reset()
{
    menu_table.entries.clear();
    menu_table.mark = 0;
}

void menu_table_enter(void *menu, const char *name, int kind)
{
    menu_table.entries.push_back(menu_table_entry{menu, name ? name : "", kind});
}

int menu_table_count() { return (int)menu_table.entries.size(); }

void menu_table_set_mark() { menu_table.mark = menu_table_count(); }

void *menu_table_find(const char *name)
{
    if (!name)
        return nullptr;
    for (auto it = menu_table.entries.rbegin(); it != menu_table.entries.rend(); ++it)
        if (it->name == name)
            return it->menu;
    return nullptr;
}

int user_menu_append(void *parent, void *menu, const char *text, const char *name)
{
    if (!parent || !menu || !name || !*name)
        return 198;
    menu_table_enter(menu, name, MENU_ENTRY_SUBMENU);
    if (app_link.menu_append_popup)
        app_link.menu_append_popup(parent, menu, text ? text : "");
    return 0;
}

int mnu_load() { return 0; }
