// The desktop's entry to the expression builder's window hooks.
#include "include/korva/host/exp_host.h"

#include "kernel/dialogs/expbuilder/exp_builder.h"

// Passes the expression builder's window events to the kernel's builder functions, one call each,
// keeping no state of its own. The tree, item, command and close entries carry the builder pointer
// they are given, so a window must hold on to that pointer for as long as its builder is open.
exp_host_hooks &host_exp_hooks() { return exp_host; }

bool host_exp_open(dlg_window target) { return exp_dialog(nullptr, target); }

int host_exp_running() { return exp_running ? 1 : 0; }

void host_exp_tree_selected(exp_builder *st, int64_t category) { exp_tree_selection_changed(st, category); }

void host_exp_item_selected(exp_builder *st) { exp_item_selected(st); }

void host_exp_item_activated(exp_builder *st) { exp_item_activated(st); }

void host_exp_command(exp_builder *st, int32_t id) { exp_builder_command(st, id); }

void host_exp_close(exp_builder *st) { exp_builder_close(st); }

void host_exp_register_target(dlg_window edit) { exp_edit_register_target(edit); }

void host_exp_target_insert(const char *text, dlg_window window) { exp_target_insert(text, window); }
