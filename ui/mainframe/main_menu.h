// The main window's menu bar, built in code from the "menu" texts so that it
// follows the interface language: File, Edit, Data, Graphics, Statistics,
// User (with its Data, Graphics and Statistics submenus), Window and Help.
// The named submenus go into the window layer's menu table, where the
// menu-definition file and `window menu` add items to them by name. The same
// builder makes the Data Editor's menu bar. Every item carries its command
// id as its data; choosing one hands the id to the frame's command routing.
#pragma once
#include <QString>

#include <functional>
#include <vector>

#include "ui/services/customize_sheet.h"

class CMainFrame;
class QAction;
class QMenu;
class QMenuBar;

// What an entry of a menu table is.
enum menu_entry_kind : int {
    MENU_ITEM = 0,       // a command item
    MENU_GREYED,         // a command item, disabled until its update enables it
    MENU_SEPARATOR,
    MENU_SUBMENU,        // a submenu of its own entries
    MENU_NAMED,          // a named submenu entered in the menu table
    MENU_POPUP_ID,       // a submenu filled each time it opens, by its id
};

struct menu_entry {
    menu_entry_kind kind;
    const char *key;                  // "menu" text key
    int id;                           // command or popup id
    const char *name = nullptr;       // MENU_NAMED: the table name
    const std::vector<menu_entry> *sub = nullptr;   // MENU_SUBMENU, MENU_NAMED
};

// The tables the builder follows.
const std::vector<menu_entry> &main_menu_file_entries();
const std::vector<menu_entry> &main_menu_edit_entries();
const std::vector<menu_entry> &main_menu_window_entries();
const std::vector<menu_entry> &main_menu_help_entries();

// Appends a command item with the key's text and the id as its data.
QAction *gui_append_item_by_key(QMenu *menu, int id, const char *key);
// Appends sub as a popup of menu with the key's text.
QAction *gui_append_popup_by_key(QMenu *menu, QMenu *sub, const char *key);

// Builds the File menu (with its Log, Import, Export, Print and recent-file
// submenus) and appends it to the bar's menu as krFile.
QMenu *gui_build_file_menu(QMenu *bar_menu);

// Builds both menu bars (the main one into the frame's menu bar). Nothing
// without a frame.
void main_menu_build(CMainFrame *frame);
// Brings the bar's menus up to date after they changed: an empty submenu of
// User shows a disabled "ITEM_NONE"; every item's category is its top
// menu's caption. Also builds the Data Editor's bar.
void main_menu_update_user_menus(CMainFrame *frame);

// The Data Editor's menu bar as last built (null before the first build);
// its Data menu is the main bar's. The Data Editor takes its menus when it
// opens.
QMenuBar *main_menu_data_editor_bar();
// The menu whose actions the main bar shows as last built (null before).
QMenu *main_menu_root();
// The menu that a menu-definition file made the Data Editor's user menu;
// the Data Editor's bar shows it after Tools.
void main_menu_set_data_editor_user(QMenu *menu);
// Builds the Data Editor's bar into bar. An item of its own menus chosen
// goes to run with its command id (without run, to the main window's
// routing); its Data menu's items go to the main window's routing.
void gui_build_data_editor_menu(QMenuBar *bar, const std::function<void(int id)> &run = {});

// The item of a command id in the main bar (the first found), or null.
QAction *main_menu_find(int id);
// Every command item of the main bar, submenus included.
std::vector<QAction *> main_menu_actions();

// The categories in bar order, then "All Commands" and "New Menu".
std::vector<menu_category> main_menu_categories();

// Fills a popup of the id as it opens: the recent files (8200), the
// recent datasets (8100) and the named preference sets (6997 to 6999) here;
// the frame's window lists (35400, 35599, 35799, 35999 ...) through
// main_command_hooks.fill_popup, else a disabled "ITEM_NONE".
void main_menu_fill_popup(QMenu *menu, int popup_id);

// The frame's command routing, which the menus and the toolbar hand their
// ids to. The named-set commands are run here when the hook leaves them.
struct main_command_hooks_t {
    // True when the command was handled.
    bool (*command)(int id, const QString &caption) = nullptr;
    // True when the popup was filled.
    bool (*fill_popup)(QMenu *menu, int popup_id) = nullptr;
};
extern main_command_hooks_t main_command_hooks;
void main_command_run(int id, const QString &caption);

// The kernel's links: app_link.build_main_menu and, through
// user_menus_install, the user menus' hooks.
void main_menu_install();
void main_menu_remove();
