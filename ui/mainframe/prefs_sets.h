// Named window-preference sets: the whole arrangement (docking layout, bar
// states, window placements, every preference manager's section and the
// kernel's window settings) saved under a name, loaded and deleted again;
// and the built-in arrangements. While a set is loaded or saved its name is
// the window layer's active set name (winpref.active_set), which sends the
// reads and writes in between to the set's keys; it is empty otherwise.
#pragma once
#include <string>
#include <vector>

#include "ui/services/command_ids.h"

class CPrefManager;
class QMenu;

// Names are cut to this many characters, and to the whole characters of
// the bytes a layout's name slot holds.
constexpr size_t PREFS_SET_NAME_CHARS = 80;
constexpr size_t PREFS_SET_NAME_BYTES = 128;
// The sets the menus list.
constexpr int PREFS_SET_MENU_MAX = 50;

// The name as stored: cut to 80 characters and 128 bytes (never inside a
// character).
std::string prefs_set_name_cut(const std::string &name);
// Whether a name may not be a set's: the built-in layout names, and a name
// that is empty, only blanks or holds the key separator "\" (such a name
// would address the keys of every set).
bool prefs_set_name_reserved(const std::string &name);

// The saved sets (at most PREFS_SET_MENU_MAX).
std::vector<std::string> prefs_set_names();

// Results of the set commands.
enum : int {
    PREFS_SET_DONE = 0,
    PREFS_SET_REFUSED = 1,    // a reserved name: the message shown, nothing changed
    PREFS_SET_REPLACED = 2,   // the name was used: the message shown, the set replaced
};

// Saving under a name typed for a new set: cut, warned when used (then
// replaced), refused when reserved.
int prefs_set_save_new(const std::string &typed);
// Asks for the name (OK and Cancel) and saves it as above; PREFS_SET_REFUSED
// also when cancelled.
int prefs_set_on_save_new();
// Saving over, loading and deleting the set of that name; deleting and
// saving refuse a reserved name.
int prefs_set_save(const std::string &name);
int prefs_set_load(const std::string &name);
int prefs_set_delete(const std::string &name);
// The delete asked first ("PREFS_SAVE_MSGBOX_DELETE_SET_MSGFMT"); 0 when the
// set was deleted, 1 when the user declined.
int prefs_set_on_delete(const std::string &name);

// The main placement (by the normal rectangle, with the maximised flag),
// the frame's window records and the window-preference flags: the window
// layer's part of the preferences saved at exit.
void win_save_prefs();
// A window setting of section "set_w" as an integer; current when it is
// not recorded or not an integer.
int prefs_set_w_int(const char *name, int current);
// The window-preference commands over every preference manager.
void save_window_prefs();
void load_window_prefs();
void reset_window_prefs();
// The preference managers the commands go over (window_pref_managers of
// ui/prefs/pref_manager.h), the main window's first.

// The built-in arrangements 299 to 306; false for another id.
bool builtin_layout(int id);

// The three submenus: the arrangements and the sets to load (6998), the
// new set and the sets to save over (6999), the sets to delete (6997).
void prefs_sets_fill_menu(QMenu *menu, int popup_id);
// Runs a command of the ranges above; false when the id is not one.
bool prefs_sets_command(int id, const std::string &caption);

void prefs_sets_install();
void prefs_sets_remove();
