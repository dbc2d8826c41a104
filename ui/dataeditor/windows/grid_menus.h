// The grid's two right-click menus: the grid menu over the cells and
// headers (copy, paste, the Data submenu with its value-label submenus, the
// variable filters, preferences and font) and the in-cell editor's menu;
// what each command identifier does at the outer window.
#pragma once
#include <cstdint>

class QString;

struct DataGrid;
class GridFrameWidget;
class QAction;
class QLineEdit;
class QMenu;
class QPoint;
class QWidget;

// The command identifiers of the grid.
enum : int {
    DATAED_CMD_NONE = 0,   // an item that shows a text and runs nothing
    DATAED_CMD_DELETE = 103,
    DATAED_CMD_COPY = 147,
    DATAED_CMD_PASTE = 148,
    DATAED_CMD_CUT = 183,
    DATAED_CMD_COPY2 = 769,
    DATAED_CMD_PASTE2 = 770,
    DATAED_CMD_ASSIGN_FIRST = 9000,
    DATAED_CMD_ASSIGN_LAST = 9099,
    DATAED_CMD_DETACH = 9101,
    DATAED_CMD_ATTACH_FIRST = 9102,
    DATAED_CMD_ATTACH_LAST = 9201,     // 100 sets: 9102 to 9201
    DATAED_CMD_UNFILTER = 33171,
    DATAED_CMD_GENERATE_ADD = 33140,
    DATAED_CMD_GENERATE_INSERT = 33141,
    DATAED_CMD_INSOBS_ADD = 33142,
    DATAED_CMD_INSOBS_INSERT = 33143,
    DATAED_CMD_REPLACE = 33176,
    DATAED_CMD_SORT = 33177,
    DATAED_CMD_HIDE_LABELS = 33178,
    DATAED_CMD_MANAGE_LABELS = 33179,
    DATAED_CMD_HIDE_SELECTED = 33192,
    DATAED_CMD_SHOW_ONLY_SELECTED = 33193,
    DATAED_CMD_KEEP_SELECTED = 33217,
    DATAED_CMD_DROP_SELECTED = 33218,
    DATAED_CMD_SELECT_ALL = 32881,
    DATAED_CMD_DESTRING = 38001,
    DATAED_CMD_TOSTRING = 38002,
    DATAED_CMD_ENCODE = 38003,
    DATAED_CMD_DECODE = 38004,
    DATAED_CMD_PASTE_SPECIAL = 57639,
    DATAED_CMD_FONT = 61952,
    DATAED_CMD_PREFERENCES = 63488,
};

// The Data Editor's actions on the selection and its frame's dialogs, as
// its frame provides them; without a frame the tests answer false (the
// items are grayed) and the launches do nothing; so do Copy, Paste and
// Paste Special.
struct dataed_action_hooks {
    bool (*frame_has_grid)(DataGrid *g) = nullptr;
    bool (*can_replace)(DataGrid *g) = nullptr;
    bool (*can_sort)(DataGrid *g) = nullptr;
    bool (*can_keep_selected)(DataGrid *g) = nullptr;
    bool (*can_drop_selected)(DataGrid *g) = nullptr;
    bool (*can_destring)(DataGrid *g) = nullptr;
    bool (*can_tostring)(DataGrid *g) = nullptr;
    bool (*can_encode)(DataGrid *g) = nullptr;
    bool (*can_decode)(DataGrid *g) = nullptr;
    void (*launch_generate)(DataGrid *g, int insert) = nullptr;
    void (*launch_replace)(DataGrid *g) = nullptr;
    void (*launch_insobs)(DataGrid *g, int insert) = nullptr;
    void (*launch_sort)(DataGrid *g) = nullptr;
    void (*launch_destring)(DataGrid *g) = nullptr;
    void (*launch_tostring)(DataGrid *g) = nullptr;
    void (*launch_encode)(DataGrid *g) = nullptr;
    void (*launch_decode)(DataGrid *g) = nullptr;
    void (*keep_drop_selected)(DataGrid *g, int drop) = nullptr;
    void (*copy)(DataGrid *g) = nullptr;
    void (*paste)(DataGrid *g) = nullptr;
    void (*paste_special)(DataGrid *g) = nullptr;
    void (*value_label_manager)(DataGrid *g) = nullptr;
    void (*refresh_varlist)(DataGrid *g) = nullptr;
    int (*general_preferences)(int page) = nullptr;   // gui_general_prefs unless replaced
};
extern dataed_action_hooks dataed_actions;

// A menu text: the "menu" text of key, with TAB and the shortcut when given.
QString dataed_menu_text(const char *key, const char *shortcut = nullptr);

// The grid menu's entries into menu, as they stand for the grid now.
void dataed_build_grid_menu(DataGrid *g, QMenu *menu);
// The assign and attach submenus appended to parent; each returns its
// submenu.
QMenu *dataed_assign_value_menu(DataGrid *g, QMenu *parent);
QMenu *dataed_attach_label_menu(DataGrid *g, QMenu *parent);
// The grid menu for a right press at pos in window (the cell window, or the
// in-cell editor while it does not hold the focus), tracked at global.
void dataed_grid_menu(DataGrid *g, GridFrameWidget *frame, QWidget *window, const QPoint &pos, const QPoint &global);
// What the chosen item does.
void dataed_grid_menu_chosen(DataGrid *g, GridFrameWidget *frame, QAction *chosen);
// The in-cell editor's menu at global.
void dataed_edit_menu(DataGrid *g, QLineEdit *editor, const QPoint &global);
// The text of a value in the assign submenu: the integer, or ".a" to ".z".
QString dataed_value_code_text(int32_t code);
