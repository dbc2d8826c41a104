// The one way from the dialog code to windows: message boxes, the mouse
// cursor, the main window and its menu commands, and the few questions
// about other windows that opening a dialog asks. The host program (the
// window layer, the desktop interface) fills in the hooks when it
// registers. With a hook unset the call answers as the terminal host, which
// has no windows: a message box prints its main text and its detail (in the
// error style for the error icon) and answers its default button; the
// cursor does not change; menu commands go nowhere; no window exists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The window handles, the requests, the kinds and the table of hooks,
// whose shape the desktop's door holds.
#include "include/korva/host/dlg_host.h"

extern dlg_host_hooks dlg_host;

// The calls through the hooks, answering as the terminal host while a hook
// is unset.
int dlg_msgbox(int icon, dlg_window owner, const char *text, const char *detail,
               const char *const *labels = nullptr);
void dlg_set_cursor(int cursor);
dlg_window dlg_main_window();
// Sends the main window a menu command; without a main window nothing
// happens.
void dlg_main_command(int command);
dlg_window dlg_foreground_window();
bool dlg_window_alive(dlg_window w);
void dlg_bring_to_top(dlg_window w);
bool dlg_is_graph_editor(dlg_window w);
bool dlg_is_sem_builder(dlg_window w);
bool dlg_is_data_editor(dlg_window w);
void dlg_modal_windows(dlg_window w, int begin, int include_viewers);
void dlg_disable_dialog_parent(dlg_window w, int disable);
// Without dialog windows: no object, no parent, identifier 0.
cls_item *dlg_window_object(dlg_window w);
dlg_window dlg_window_parent(dlg_window w);
int32_t dlg_window_id(dlg_window w);
// The control window calls; without a window (or a host) nothing happens.
void dlg_set_focus(dlg_window w);
void dlg_enable_window(dlg_window w, int enable);
void dlg_show_window(dlg_window w, int show);
void dlg_set_selection(dlg_window w, int start, int end);
void dlg_move_control(dlg_window w, int x, int y, int cx, int cy);
// Without a main frame the value-label manager is not shown.
void dlg_value_label_manager();
void dlg_import_haver();
void dlg_import_excel();
// Without dialog windows: no window is made, destroyed or clicked; the
// scale is 1; no rectangle, work area or metric (0); nothing is marked, no
// window follows, nothing is told.
dlg_window dlg_create_dialog_window(const dlg_window_request *req);
void dlg_destroy_window(dlg_window w);
void dlg_click_button(dlg_window w);
double dlg_screen_scale(int horizontal);
bool dlg_window_rect(dlg_window w, dlg_rect *out);
bool dlg_work_area(const dlg_rect *near, dlg_rect *out);
int dlg_system_metric(int which);
void dlg_set_window_prop(dlg_window w, const char *name, uintptr_t value);
dlg_window dlg_next_window(dlg_window w);
void dlg_top_windows_changed();
bool dlg_is_top_window(dlg_window w);
void dlg_activate_next(dlg_window w);
void dlg_set_tab_text(dlg_window tabs, int index, const char *text);
void dlg_activate_tab(dlg_window tabs, int index);
void dlg_store_dialog_state(const void *record, uint32_t length);
// Without a Command window the text is queued in the keyboard ring buffer
// and the submit queues a carriage return, as the window layer does.
void dlg_cmdwin_put_text(const char *text);
void dlg_cmdwin_submit();
// Without a host keyboard the kernel's keyboard hooks take the bytes.
void dlg_kbd_push_text(const char *text);
void dlg_kbd_push_char(unsigned char c);
// Without a clipboard: 1, nothing copied.
int dlg_clipboard_set_text(const char *text);
// 0 without an interface.
int dlg_review_level(int which);
// Without windows nothing happens.
void dlg_set_window_text(dlg_window w, const char *text);
void dlg_close_window(dlg_window w);
// The child windows; without a host none is made, no client size or
// rectangle, the check state is unchecked, no text, no selection; the
// rest does nothing.
dlg_window dlg_create_child(const dlg_child_request *req);
void dlg_add_tab(dlg_window tabs, int index, const char *text, dlg_window page);
bool dlg_client_size(dlg_window w, int32_t *cx, int32_t *cy);
bool dlg_rect_in_parent(dlg_window w, dlg_rect *out);
void dlg_set_check(dlg_window w, int state);
int dlg_get_check(dlg_window w);
bool dlg_get_window_text(dlg_window w, std::string *out);
bool dlg_get_selection(dlg_window w, int *start, int *end);
void dlg_limit_text(dlg_window w, int chars);
void dlg_set_tooltip(dlg_window w, const char *text);
bool dlg_host_text_extent(const char *text, int32_t *cx, int32_t *cy);
void dlg_beep();
dlg_window dlg_focus_window();
// Without windows nothing happens.
void dlg_set_buddy(dlg_window updown, dlg_window edit);
void dlg_set_range(dlg_window updown, int lo, int hi);
void dlg_invalidate(dlg_window w);
// The list, combo and tree calls; without windows a list is empty (add
// refuses with -1), nothing is current, a tree has no items.
int dlg_list_add(dlg_window w, const char *text);
bool dlg_list_delete(dlg_window w, int index);
void dlg_list_clear(dlg_window w);
int dlg_list_count(dlg_window w);
bool dlg_list_text(dlg_window w, int index, std::string *out);
bool dlg_list_set_current(dlg_window w, int index);
int dlg_list_current(dlg_window w);
bool dlg_list_selected(dlg_window w, std::vector<int> *out);
bool dlg_combo_dropped(dlg_window w);
void dlg_combo_set_drop_width(dlg_window w, int pixels);
dlg_window dlg_combo_edit(dlg_window w);
bool dlg_tree_insert(dlg_window w, int parent, const char *text, int data);
void dlg_tree_expand(dlg_window w, int data, int expand);
bool dlg_tree_select(dlg_window w, int data);
int dlg_tree_current(dlg_window w);
bool dlg_tree_text(dlg_window w, int data, std::string *out);
int dlg_tree_parent(dlg_window w, int data);
int dlg_tree_first_child(dlg_window w, int data);
int dlg_tree_next_sibling(dlg_window w, int data);
void dlg_tree_clear(dlg_window w);
// Without windows: no edit box; no target is set; nothing is replaced.
dlg_window dlg_varlist_edit(dlg_window frame);
void dlg_set_insert_target(dlg_window edit, const char *name, int replace);
void dlg_replace_selection(dlg_window w, const char *text);
bool dlg_varlist_dropdown_open(dlg_window frame);
void dlg_data_editor_changed();
void dlg_data_editor_refresh();
// 0 without the bridges.
int dlg_graph_editor_debug_level();
int dlg_sem_builder_debug_level();
// The choosers; without a host none is shown: nothing chosen, and the
// folder chooser is unavailable. Without a host nothing is repainted.
bool dlg_file_dialog(const dlg_file_request *req, std::vector<std::string> *paths);
int dlg_folder_dialog(dlg_window owner, const char *start, std::string *path);
bool dlg_choose_color(dlg_window owner, uint32_t *rgb, uint32_t custom[16]);
void dlg_repaint(dlg_window w);
