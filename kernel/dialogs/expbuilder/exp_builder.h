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

// The windows' identifiers and kinds, and the hooks with their requests,
// whose shape the desktop's door holds.
#include "include/korva/host/exp_host.h"

// The builder's limits.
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
