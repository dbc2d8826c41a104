// The host calls of the dialog code and the terminal host's answers.
#include "kernel/dialogs/dlg_host.h"

#include <string>

#include "kernel/interp/core/host_services.h"
#include "kernel/output/text/disp.h"

dlg_host_hooks dlg_host;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

// The terminal's box: the main text and the detail, each on its own line;
// the default button (the first) is the answer.
int terminal_msgbox(int icon, const char *text, const char *detail)
{
    std::string main = text ? text : "";
    std::string more;
    if (detail) {
        more = detail;
    } else if (size_t nl = main.find('\n'); nl != std::string::npos) {
        more = main.substr(nl + 1);
        main.erase(nl);
    }
    const uint8_t level = icon == DLG_ICON_ERROR ? LEVEL_ERROR : LEVEL_TEXT;
    if (!main.empty())
        disp_text_at(level, main + "\n");
    if (!more.empty())
        disp_text_at(level, more + "\n");
    return 0;
}

}  // namespace

int dlg_msgbox(int icon, dlg_window owner, const char *text, const char *detail, const char *const *labels)
{
    if (dlg_host.msgbox)
        return dlg_host.msgbox(icon, owner, text, detail, labels);
    return terminal_msgbox(icon, text, detail);
}

void dlg_set_cursor(int cursor)
{
    if (dlg_host.set_cursor)
        dlg_host.set_cursor(cursor);
}

dlg_window dlg_main_window()
{
    return dlg_host.main_window ? dlg_host.main_window() : nullptr;
}

void dlg_main_command(int command)
{
    if (dlg_host.main_command && dlg_main_window())
        dlg_host.main_command(command);
}

dlg_window dlg_foreground_window()
{
    return dlg_host.foreground_window ? dlg_host.foreground_window() : nullptr;
}

bool dlg_window_alive(dlg_window w)
{
    return w && dlg_host.window_alive && dlg_host.window_alive(w);
}

void dlg_bring_to_top(dlg_window w)
{
    if (w && dlg_host.bring_to_top)
        dlg_host.bring_to_top(w);
}

bool dlg_is_graph_editor(dlg_window w)
{
    return w && dlg_host.is_graph_editor && dlg_host.is_graph_editor(w);
}

bool dlg_is_sem_builder(dlg_window w)
{
    return w && dlg_host.is_sem_builder && dlg_host.is_sem_builder(w);
}

bool dlg_is_data_editor(dlg_window w)
{
    return w && dlg_host.is_data_editor && dlg_host.is_data_editor(w);
}

void dlg_modal_windows(dlg_window w, int begin, int include_viewers)
{
    if (w && dlg_host.modal_windows)
        dlg_host.modal_windows(w, begin, include_viewers);
}

void dlg_disable_dialog_parent(dlg_window w, int disable)
{
    if (w && dlg_host.disable_dialog_parent)
        dlg_host.disable_dialog_parent(w, disable);
}

cls_item *dlg_window_object(dlg_window w)
{
    return w && dlg_host.window_object ? dlg_host.window_object(w) : nullptr;
}

dlg_window dlg_window_parent(dlg_window w)
{
    return w && dlg_host.window_parent ? dlg_host.window_parent(w) : nullptr;
}

int32_t dlg_window_id(dlg_window w)
{
    return w && dlg_host.window_id ? dlg_host.window_id(w) : 0;
}

void dlg_set_focus(dlg_window w)
{
    if (w && dlg_host.set_focus)
        dlg_host.set_focus(w);
}

void dlg_enable_window(dlg_window w, int enable)
{
    if (w && dlg_host.enable_window)
        dlg_host.enable_window(w, enable);
}

void dlg_show_window(dlg_window w, int show)
{
    if (w && dlg_host.show_window)
        dlg_host.show_window(w, show);
}

void dlg_set_selection(dlg_window w, int start, int end)
{
    if (w && dlg_host.set_selection)
        dlg_host.set_selection(w, start, end);
}

void dlg_move_control(dlg_window w, int x, int y, int cx, int cy)
{
    if (w && dlg_host.move_control)
        dlg_host.move_control(w, x, y, cx, cy);
}

void dlg_value_label_manager()
{
    if (dlg_host.value_label_manager && dlg_main_window())
        dlg_host.value_label_manager();
}

void dlg_import_haver()
{
    if (dlg_host.import_haver)
        dlg_host.import_haver();
}

void dlg_import_excel()
{
    if (dlg_host.import_excel)
        dlg_host.import_excel();
}

int dlg_graph_editor_debug_level()
{
    return dlg_host.graph_editor_debug_level ? dlg_host.graph_editor_debug_level() : 0;
}

int dlg_sem_builder_debug_level()
{
    return dlg_host.sem_builder_debug_level ? dlg_host.sem_builder_debug_level() : 0;
}

dlg_window dlg_create_dialog_window(const dlg_window_request *req)
{
    return req && dlg_host.create_dialog_window ? dlg_host.create_dialog_window(req) : nullptr;
}

void dlg_destroy_window(dlg_window w)
{
    if (w && dlg_host.destroy_window)
        dlg_host.destroy_window(w);
}

void dlg_click_button(dlg_window w)
{
    if (w && dlg_host.click_button)
        dlg_host.click_button(w);
}

double dlg_screen_scale(int horizontal)
{
    return dlg_host.screen_scale ? dlg_host.screen_scale(horizontal) : 1.0;
}

bool dlg_window_rect(dlg_window w, dlg_rect *out)
{
    return w && out && dlg_host.window_rect && dlg_host.window_rect(w, out);
}

bool dlg_work_area(const dlg_rect *near, dlg_rect *out)
{
    return near && out && dlg_host.work_area && dlg_host.work_area(near, out);
}

int dlg_system_metric(int which)
{
    return dlg_host.system_metric ? dlg_host.system_metric(which) : 0;
}

void dlg_set_window_prop(dlg_window w, const char *name, uintptr_t value)
{
    if (w && dlg_host.set_window_prop)
        dlg_host.set_window_prop(w, name, value);
}

dlg_window dlg_next_window(dlg_window w)
{
    return w && dlg_host.next_window ? dlg_host.next_window(w) : nullptr;
}

void dlg_top_windows_changed()
{
    if (dlg_host.top_windows_changed)
        dlg_host.top_windows_changed();
}

bool dlg_is_top_window(dlg_window w)
{
    return w && dlg_host.is_top_window && dlg_host.is_top_window(w);
}

void dlg_activate_next(dlg_window w)
{
    if (dlg_host.activate_next)
        dlg_host.activate_next(w);
}

void dlg_set_tab_text(dlg_window tabs, int index, const char *text)
{
    if (tabs && dlg_host.set_tab_text)
        dlg_host.set_tab_text(tabs, index, text ? text : "");
}

void dlg_activate_tab(dlg_window tabs, int index)
{
    if (tabs && dlg_host.activate_tab)
        dlg_host.activate_tab(tabs, index);
}

void dlg_store_dialog_state(const void *record, uint32_t length)
{
    if (dlg_host.store_dialog_state)
        dlg_host.store_dialog_state(record, length);
}

void dlg_cmdwin_put_text(const char *text)
{
    if (dlg_host.cmdwin_put_text)
        dlg_host.cmdwin_put_text(text ? text : "");
    else
        host_push_text(text ? text : "");
}

void dlg_cmdwin_submit()
{
    if (dlg_host.cmdwin_submit)
        dlg_host.cmdwin_submit();
    else
        host_push_key('\r');
}

void dlg_kbd_push_text(const char *text)
{
    if (dlg_host.kbd_push_text)
        dlg_host.kbd_push_text(text ? text : "");
    else
        host_push_text(text ? text : "");
}

void dlg_kbd_push_char(unsigned char c)
{
    if (dlg_host.kbd_push_char)
        dlg_host.kbd_push_char(c);
    else
        host_push_key(c);
}

int dlg_clipboard_set_text(const char *text)
{
    return dlg_host.clipboard_set_text ? dlg_host.clipboard_set_text(text ? text : "") : 1;
}

int dlg_review_level(int which)
{
    return dlg_host.review_level ? dlg_host.review_level(which) : 0;
}

void dlg_set_window_text(dlg_window w, const char *text)
{
    if (w && dlg_host.set_window_text)
        dlg_host.set_window_text(w, text ? text : "");
}

void dlg_close_window(dlg_window w)
{
    if (w && dlg_host.close_window)
        dlg_host.close_window(w);
}

void dlg_data_editor_changed()
{
    if (dlg_host.data_editor_changed)
        dlg_host.data_editor_changed();
}

void dlg_data_editor_refresh()
{
    if (dlg_host.data_editor_refresh)
        dlg_host.data_editor_refresh();
}

dlg_window dlg_create_child(const dlg_child_request *req)
{
    return req && dlg_host.create_child ? dlg_host.create_child(req) : nullptr;
}

void dlg_add_tab(dlg_window tabs, int index, const char *text, dlg_window page)
{
    if (tabs && page && dlg_host.add_tab)
        dlg_host.add_tab(tabs, index, text ? text : "", page);
}

bool dlg_client_size(dlg_window w, int32_t *cx, int32_t *cy)
{
    return w && cx && cy && dlg_host.client_size && dlg_host.client_size(w, cx, cy);
}

bool dlg_rect_in_parent(dlg_window w, dlg_rect *out)
{
    return w && out && dlg_host.rect_in_parent && dlg_host.rect_in_parent(w, out);
}

void dlg_set_check(dlg_window w, int state)
{
    if (w && dlg_host.set_check)
        dlg_host.set_check(w, state);
}

int dlg_get_check(dlg_window w)
{
    return w && dlg_host.get_check ? dlg_host.get_check(w) : DLG_UNCHECKED;
}

bool dlg_get_window_text(dlg_window w, std::string *out)
{
    if (!(w && out && dlg_host.get_window_text && dlg_host.get_window_text(w, out)))
        return false;
    // A NUL the user pasted into a field would end the text wherever the
    // dialog code keeps it as a C string, and the command built from it
    // would run with only what came before. It travels on as the
    // substitute control byte instead, which the command's control-byte
    // check refuses whole like any other.
    for (char &c : *out)
        if (c == '\0')
            c = '\x1a';
    return true;
}

bool dlg_get_selection(dlg_window w, int *start, int *end)
{
    return w && start && end && dlg_host.get_selection && dlg_host.get_selection(w, start, end);
}

void dlg_set_buddy(dlg_window updown, dlg_window edit)
{
    if (updown && edit && dlg_host.set_buddy)
        dlg_host.set_buddy(updown, edit);
}

void dlg_set_range(dlg_window updown, int lo, int hi)
{
    if (updown && dlg_host.set_range)
        dlg_host.set_range(updown, lo, hi);
}

void dlg_invalidate(dlg_window w)
{
    if (w && dlg_host.invalidate)
        dlg_host.invalidate(w);
}

void dlg_limit_text(dlg_window w, int chars)
{
    if (w && dlg_host.limit_text)
        dlg_host.limit_text(w, chars);
}

void dlg_set_tooltip(dlg_window w, const char *text)
{
    if (w && dlg_host.set_tooltip)
        dlg_host.set_tooltip(w, text ? text : "");
}

bool dlg_host_text_extent(const char *text, int32_t *cx, int32_t *cy)
{
    return text && cx && cy && dlg_host.text_extent && dlg_host.text_extent(text, cx, cy);
}

void dlg_beep()
{
    if (dlg_host.beep)
        dlg_host.beep();
}

dlg_window dlg_focus_window()
{
    return dlg_host.focus_window ? dlg_host.focus_window() : nullptr;
}

bool dlg_file_dialog(const dlg_file_request *req, std::vector<std::string> *paths)
{
    return dlg_host.file_dialog && dlg_host.file_dialog(req, paths);
}

int dlg_folder_dialog(dlg_window owner, const char *start, std::string *path)
{
    return dlg_host.folder_dialog ? dlg_host.folder_dialog(owner, start, path) : DLG_FOLDER_UNAVAILABLE;
}

bool dlg_choose_color(dlg_window owner, uint32_t *rgb, uint32_t custom[16])
{
    return dlg_host.choose_color && dlg_host.choose_color(owner, rgb, custom);
}

void dlg_repaint(dlg_window w)
{
    if (!w)
        return;
    if (dlg_host.repaint)
        dlg_host.repaint(w);
    else
        dlg_invalidate(w);
}

int dlg_list_add(dlg_window w, const char *text)
{
    return w && dlg_host.list_add ? dlg_host.list_add(w, text ? text : "") : -1;
}

bool dlg_list_delete(dlg_window w, int index) { return w && dlg_host.list_delete && dlg_host.list_delete(w, index); }

void dlg_list_clear(dlg_window w)
{
    if (w && dlg_host.list_clear)
        dlg_host.list_clear(w);
}

int dlg_list_count(dlg_window w) { return w && dlg_host.list_count ? dlg_host.list_count(w) : 0; }

bool dlg_list_text(dlg_window w, int index, std::string *out)
{
    return w && out && dlg_host.list_text && dlg_host.list_text(w, index, out);
}

bool dlg_list_set_current(dlg_window w, int index)
{
    return w && dlg_host.list_set_current && dlg_host.list_set_current(w, index);
}

int dlg_list_current(dlg_window w) { return w && dlg_host.list_current ? dlg_host.list_current(w) : -1; }

bool dlg_list_selected(dlg_window w, std::vector<int> *out)
{
    return w && out && dlg_host.list_selected && dlg_host.list_selected(w, out);
}

bool dlg_combo_dropped(dlg_window w) { return w && dlg_host.combo_dropped && dlg_host.combo_dropped(w); }

void dlg_combo_set_drop_width(dlg_window w, int pixels)
{
    if (w && dlg_host.combo_set_drop_width)
        dlg_host.combo_set_drop_width(w, pixels);
}

dlg_window dlg_combo_edit(dlg_window w) { return w && dlg_host.combo_edit ? dlg_host.combo_edit(w) : nullptr; }

bool dlg_tree_insert(dlg_window w, int parent, const char *text, int data)
{
    return w && dlg_host.tree_insert && dlg_host.tree_insert(w, parent, text ? text : "", data);
}

void dlg_tree_expand(dlg_window w, int data, int expand)
{
    if (w && dlg_host.tree_expand)
        dlg_host.tree_expand(w, data, expand);
}

bool dlg_tree_select(dlg_window w, int data) { return w && dlg_host.tree_select && dlg_host.tree_select(w, data); }

int dlg_tree_current(dlg_window w) { return w && dlg_host.tree_current ? dlg_host.tree_current(w) : -1; }

bool dlg_tree_text(dlg_window w, int data, std::string *out)
{
    return w && out && dlg_host.tree_text && dlg_host.tree_text(w, data, out);
}

int dlg_tree_parent(dlg_window w, int data) { return w && dlg_host.tree_parent ? dlg_host.tree_parent(w, data) : -1; }

int dlg_tree_first_child(dlg_window w, int data)
{
    return w && dlg_host.tree_first_child ? dlg_host.tree_first_child(w, data) : -1;
}

int dlg_tree_next_sibling(dlg_window w, int data)
{
    return w && dlg_host.tree_next_sibling ? dlg_host.tree_next_sibling(w, data) : -1;
}

void dlg_tree_clear(dlg_window w)
{
    if (w && dlg_host.tree_clear)
        dlg_host.tree_clear(w);
}

dlg_window dlg_varlist_edit(dlg_window frame)
{
    return frame && dlg_host.varlist_edit ? dlg_host.varlist_edit(frame) : nullptr;
}

void dlg_set_insert_target(dlg_window edit, const char *name, int replace)
{
    if (edit && dlg_host.set_insert_target)
        dlg_host.set_insert_target(edit, name ? name : "", replace);
}

void dlg_replace_selection(dlg_window w, const char *text)
{
    if (w && dlg_host.replace_selection)
        dlg_host.replace_selection(w, text ? text : "");
}

bool dlg_varlist_dropdown_open(dlg_window frame)
{
    return frame && dlg_host.varlist_dropdown_open && dlg_host.varlist_dropdown_open(frame);
}
