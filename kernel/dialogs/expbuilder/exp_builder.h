// The expression builder: a small modal window in which the user composes
// an expression for an EXP control (or for another window's edit field).
// It takes the target's whole text into its own multi-line expression
// field, offers a keypad, operator buttons, the category tree, the item
// list of the selected category and a read-only description; OK writes
// the expression back over the target's whole text, Cancel and the close
// box leave the target alone. Only one builder is open at a time.
//
// The kernel keeps the builder's state and logic; the host makes its
// windows through exp_host and runs its modal loop. Without a host no
// builder window can be made and exp_dialog answers false.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/dialogs/dlg_host.h"

struct ctrlinfo;
struct cls_item;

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

// The builder's limits.
constexpr int EXP_TEXT_UNITS = 2064;       // UTF-16 units read from a window
constexpr int EXP_TEXT_BYTES = 2063;       // UTF-8 bytes of the expression
constexpr int EXP_ITEM_DESCRIBE_BYTES = 2062;
constexpr int EXP_ITEM_INSERT_BYTES = 2055;
constexpr int EXP_LABEL_BYTES = 2064;
constexpr int EXP_WINDOW_WIDTH = 420;      // dialog units
constexpr int EXP_WINDOW_HEIGHT = 312;

// The builder state: one record for the whole process.
struct exp_builder {
    dlg_window window = nullptr;
    dlg_window edit = nullptr;
    dlg_window tree = nullptr;
    dlg_window list = nullptr;
    dlg_window description = nullptr;
    dlg_window category_label = nullptr;
    dlg_window target = nullptr;
    ctrlinfo *ctrl = nullptr;
    cls_item *control = nullptr;
    // The tree's user data: the category selected last (0 at creation).
    int32_t tree_category = 0;
    // The mode the tree was filled for.
    int mode = 0;
};

extern exp_builder exp_state;
// The open mark (the state while a builder is open) and the running flag.
extern exp_builder *exp_open_mark;
extern uint8_t exp_running;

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
extern exp_host_hooks exp_host;

// Opens the builder for the control of ctrl (or for target, when given)
// and runs it until it closes. True after it was shown and closed in any
// way; false when another builder is open, no target is found, or the
// windows cannot be made.
bool exp_dialog(ctrlinfo *ctrl, dlg_window target);

// The layout: the windows of the builder made (1 when one cannot be).
int exp_builder_layout(exp_builder *st);
int exp_builder_buttons(exp_builder *st);

// Events of the builder window, as the host reports them.
// A tree selection whose item data is category.
void exp_tree_selection_changed(exp_builder *st, int64_t category);
// A button click or another command (Enter and Escape reach the builder as
// commands 1 and 2, which no button has): 0, or 1 when the text could not
// be inserted (the host then shows "Unable to handle the mouse click").
int exp_builder_click(dlg_window window, int32_t id);
// The click as the window procedure handles it: the message box on failure.
void exp_builder_command(exp_builder *st, int32_t id);
// The close box (and the window's destruction): the loop ends.
void exp_builder_close(exp_builder *st);

// The categories' routines.
int exp_tree_fill(exp_builder *st);
void exp_category_selected(exp_builder *st, int category);
int exp_item_selected(exp_builder *st);
int exp_item_activated(exp_builder *st);

// Replaces the expression field's selection with text and, when the text
// is not empty, selects exactly the inserted text; focuses the field.
void exp_insert_at_selection(exp_builder *st, const std::string &text);

// The main window's variables-window target: the window (its title the
// label of the object in its user data, else the builder's title).
void exp_edit_register_target(dlg_window edit);
// The insertion routine of that target: the text replaces the window's
// selection and the window gets the focus.
void exp_target_insert(const char *text, dlg_window window);

// The keypad and operator buttons: label, x, y and width in dialog units,
// identifier and height.
struct exp_button_spec {
    const char *label;
    int x, y, width, height;
    int32_t id;
};
const std::vector<exp_button_spec> &exp_keypad_buttons();
const std::vector<exp_button_spec> &exp_operator_buttons();
