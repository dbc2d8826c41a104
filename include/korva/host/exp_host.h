// The hooks through which the expression builder reaches its windows, and
// the requests, identifiers and kinds they take. The desktop fills them in
// through host_exp_hooks(); without them no builder opens.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "include/korva/host/dlg_host.h"

struct exp_builder;

// Identifiers of the builder's windows.
enum exp_builder_id : int32_t {
    EXP_ID_EDIT = 11013,
    EXP_ID_TREE = 10018,
    EXP_ID_LIST = 11025,
    EXP_ID_DESCRIPTION = 11038,
    EXP_ID_OK = 10019,
    EXP_ID_CANCEL = 10020,
    EXP_ID_KEYPAD_FIRST = 10001,   // slot n: 10001 + 4 n
    EXP_ID_OPERATOR_FIRST = 10026, // operator i: 10026 + 4 i
    // Enter and Escape typed in the builder reach it as these commands,
    // which belong to no button.
    EXP_ID_ENTER = 1,
    EXP_ID_ESCAPE = 2,
};

// Kinds of the builder's child windows.
enum exp_child_kind : int {
    EXP_CHILD_EDIT = 0,          // the multi-line expression field
    EXP_CHILD_LABEL = 1,         // the category label
    EXP_CHILD_TREE = 2,
    EXP_CHILD_LIST = 3,
    EXP_CHILD_DESCRIPTION = 4,   // read-only, several lines
    EXP_CHILD_BUTTON = 5,
};

// The builder's top-level window: title, place and size in pixels, owner.
struct exp_window_request {
    const char *title = "";
    int32_t x = 0, y = 0, width = 0, height = 0;
    dlg_window owner = nullptr;
    exp_builder *state = nullptr;
};

// One child window: kind, parent, identifier, place and size in pixels,
// text (UTF-8; a button's label as the builder reads it back).
struct exp_child_request {
    int kind = EXP_CHILD_BUTTON;
    dlg_window parent = nullptr;
    int32_t id = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    const char *text = "";
};

// The variables-window target record handed to the main window: a title of
// at most 320 bytes in a 328-byte field, the insertion routine and the
// window; 344 bytes.
struct exp_vw_target {
    char title[328];
    void (*insert)(const char *text, dlg_window window);
    dlg_window window;
};
static_assert(sizeof(exp_vw_target) == 344, "the target record is 344 bytes");

struct exp_host_hooks {
    // The builder's window (null when it cannot be made) and its children.
    dlg_window (*create_window)(const exp_window_request *req) = nullptr;
    dlg_window (*create_child)(const exp_child_request *req) = nullptr;
    void (*destroy_window)(dlg_window w) = nullptr;
    // The tree: an item appended under parent (null: the top level) with
    // its category number as item data; the new item.
    void *(*tree_add)(dlg_window tree, void *parent, const char *text, int32_t data) = nullptr;
    // The list: its items replaced, an item selected (-1: none), the
    // selected item (-1 none) and an item's text.
    void (*list_set)(dlg_window list, const std::vector<std::string> &items) = nullptr;
    void (*list_select)(dlg_window list, int index) = nullptr;
    int (*list_selected)(dlg_window list) = nullptr;
    bool (*list_text)(dlg_window list, int index, std::string *out) = nullptr;
    // Text windows: the whole text, replaced, the selection in characters,
    // the selection replaced by a text (false when it cannot be), the
    // focus. For windows that are not the builder's the host answers as
    // the dialog host does.
    bool (*get_text)(dlg_window w, std::string *out) = nullptr;
    void (*set_text)(dlg_window w, const char *text) = nullptr;
    bool (*get_selection)(dlg_window w, int *start, int *end) = nullptr;
    void (*set_selection)(dlg_window w, int start, int end) = nullptr;
    bool (*replace_selection)(dlg_window w, const char *text) = nullptr;
    void (*set_focus)(dlg_window w) = nullptr;
    // Runs the builder's modal loop until exp_end_modal is called; the
    // loop serves every other window meanwhile.
    void (*run_modal)(dlg_window w) = nullptr;
    void (*end_modal)(dlg_window w) = nullptr;
    // Makes the record the main window's current variables-window target.
    void (*set_vw_target)(const exp_vw_target *record) = nullptr;
};
// The table the kernel calls, for the desktop to install its handlers in.
exp_host_hooks &host_exp_hooks();

// What the builder's windows tell the builder, and the builder's own
// entry for a window that is not a dialog's control.
// Opens the builder for the edit window target (the dialog code's id of
// it) and runs it until it closes: true after it was shown and closed in
// any way; false when another builder is open or the windows cannot be
// made.
bool host_exp_open(dlg_window target);
// A builder runs its modal loop now.
int host_exp_running();
// The tree's selection moved to the item whose data is category.
void host_exp_tree_selected(exp_builder *st, int64_t category);
// The list's current item changed, and an item was double-clicked.
void host_exp_item_selected(exp_builder *st);
void host_exp_item_activated(exp_builder *st);
// A button's click or another command (Enter and Escape are 1 and 2).
void host_exp_command(exp_builder *st, int32_t id);
// The close box (and the window's destruction): the loop ends.
void host_exp_close(exp_builder *st);
// The expression field took the focus: it becomes the main window's
// variables-window target; text that target receives goes in at its
// selection.
void host_exp_register_target(dlg_window edit);
void host_exp_target_insert(const char *text, dlg_window window);
