// The desktop's entries to the main window's user menus.
#include "include/korva/host/menus.h"

#include "kernel/winhost/window/menu_table.h"
#include "kernel/winhost/window/mnu_reader.h"

// Forwards the user menu calls to the kernel's menu table and definition reader. Menu handles pass
// through as untyped pointers that this layer neither inspects nor frees.
void host_menu_reset() { menu_table_reset(); }

void host_menu_enter(void *menu, const char *name, int kind) { menu_table_enter(menu, name, kind); }

void host_menu_set_mark() { menu_table_set_mark(); }

int host_menu_append(void *parent, void *menu, const char *text, const char *name)
{
    return user_menu_append(parent, menu, text, name);
}

int host_menu_load_definitions() { return mnu_load(); }
