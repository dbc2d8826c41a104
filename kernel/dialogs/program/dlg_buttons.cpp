// Bar buttons and u-actions: click routing, OK, Cancel, Submit, Reset,
// Help and Copy, the build of a u-action's command and its delivery.
#include "kernel/dialogs/program/dlg_buttons.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_item_hold.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/dialogs/objects/dlg_snapshot.h"
#include "kernel/dialogs/program/pgm_run.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

dlg_bar_hooks dlg_bar_hook;

namespace {


std::string text_of(cls_item *o, const char *name)
{
    cls_item *m = dlg_member_of(o, name);
    return cls_kind_of(m) == CLS_STRING ? cls_get_string(m) : "";
}

bool has_text(cls_item *o, const char *name) { return cls_kind_of(dlg_member_of(o, name)) == CLS_STRING; }

bool flag_of(cls_item *o, const char *name)
{
    cls_item *m = dlg_member_of(o, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

// The bar button object of action 1 to 6, or null.
cls_item *button_of(cls_item *dialog, int action)
{
    if (action < 1 || action > DLG_BARBUTTONS)
        return nullptr;
    const std::string name = text_of(dialog, dlg_barbutton_members[action - 1]);
    return name.empty() ? nullptr : dlg_member_of(dialog, name.c_str());
}

// A u-action name: at most 32 characters, none of the special ones,
// beginning with an underscore or a letter.
bool good_uaction(const std::string &name)
{
    if (name.empty())
        return false;
    int chars = 0;
    for (unsigned char c : name)
        if (c < 0x80 || (c & 0xC0) != 0x80)
            ++chars;
    if (chars > 32)
        return false;
    if (name.find_first_of("\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") != std::string::npos)
        return false;
    const unsigned char c = (unsigned char)name[0];
    // A multibyte first character is taken as a letter.
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0;
}

// The delivery named by a target text, 0 for none.
int delivery_of(const std::string &target)
{
    std::string copy = target;
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    parse_ctx_point(&interp.parse, copy.data());
    const std::string first = tok_next(&interp.parse, TOK_SEP_COMMAND);
    int d = 0;
    if (first == "korva") {
        const std::string second = tok_next(&interp.parse, TOK_SEP_COMMAND);
        d = second.empty() ? DLG_DELIVER_KORVA : second == "hidden" ? DLG_DELIVER_HIDDEN : -1;
        if (d == DLG_DELIVER_HIDDEN && *tok_next(&interp.parse, TOK_SEP_COMMAND))
            d = 0;
    } else if (first == "cmdwin") {
        d = DLG_DELIVER_CMDWIN;
    } else if (first == "clipboard") {
        d = DLG_DELIVER_CLIPBOARD;
    } else if (first == "_parent") {
        d = DLG_DELIVER_PARENT;
    } else if (first == "varlist") {
        d = DLG_DELIVER_VARLIST;
    } else if (first == "dialog") {
        d = DLG_DELIVER_DIALOG;
    }
    if (d > 0 && d != DLG_DELIVER_HIDDEN && *tok_next(&interp.parse, TOK_SEP_COMMAND))
        d = 0;
    parse_ctx_restore(&interp.parse, &saved);
    return d < 0 ? 0 : d;
}

void mark_data_editor(cls_item *dialog)
{
    dlg_window w = dlg_object_window(dialog);
    if (w && dlg_is_data_editor(dlg_window_parent(w)))
        dlg_data_editor_changed();
}

int deliver_parent(cls_item *dialog, int action, const std::string &command)
{
    if (!has_text(dialog, "_dlg_cmdExitString"))
        return 0;
    const std::string exit = text_of(dialog, "_dlg_cmdExitString");
    const std::string parent = text_of(dialog, "_parent");
    const std::string ref = parent + "." + exit + ".value";
    cls_item *target = cls_follow_quiet(cls_find_simple(ref.c_str()));
    if (!target) {
        dlg_note_error(exit + " does not exist in parent\n");
        return 0;
    }
    cls_set_string(target, command.c_str());
    const char *which = action == DLG_BAR_OK ? "_dlg_cmdOkAction" : action == DLG_BAR_SUBMIT ? "_dlg_cmdSubmitAction"
                                                                                             : nullptr;
    if (!which)
        return 0;
    std::string todo = text_of(dialog, which);
    cls_item *p = parent.empty() ? nullptr : cls_follow_quiet(cls_global(parent.c_str()));
    if (!p) {
        dlg_debug("process_btn cannot get parent key\n");
        return 111;
    }
    if (todo.size() > 649)
        todo.resize(649);
    ctrlinfo ci;
    ci.rck = p;
    handle_message(&ci, todo.c_str());
    return 0;
}

// The re-enabling (begin 0) or disabling (begin 1) of the windows around a
// modal dialog; the conditions are the same both ways.
void modal_bracket(cls_item *dialog, dlg_window parent, int begin)
{
    if (!flag_of(dialog, DLG_MODAL))
        return;
    dlg_window w = dlg_object_window(dialog);
    if (parent && dlg_is_graph_editor(parent)) {
        if (dlg_graph_editor_debug_level() != 0)
            dlg_modal_windows(w, begin, 1);
    } else if (parent && dlg_is_sem_builder(parent)) {
        if (dlg_sem_builder_debug_level() == 0)
            dlg_modal_windows(w, begin, 1);
    } else if (flag_of(dialog, DLG_IS_CHILD)) {
        dlg_disable_dialog_parent(w, begin);
    } else {
        dlg_modal_windows(w, begin, 1);
    }
}

void set_todo(cls_item *dialog, const char *what) { dlg_set_string(dialog, DLG_CLSTODO, what); }

}  // namespace

void dlg_modal_release(cls_item *dialog, dlg_window parent) { modal_bracket(dialog, parent, 0); }

void dlg_modal_hold(cls_item *dialog, dlg_window parent) { modal_bracket(dialog, parent, 1); }

int process_btn(cls_item *dialog, int action)
{
    dialog = cls_follow_quiet(dialog);
    // The u-action's PROGRAM may close the dialog (close); the delivery
    // still reads the dialog object.
    const dlg_item_hold hold(dialog);
    cls_item *btn = button_of(dialog, action);
    if (!btn || !has_text(btn, "uaction"))
        return 0;
    const std::string uaction = text_of(btn, "uaction");
    if (!good_uaction(uaction) || !has_text(btn, "target"))
        return 0;
    int delivery = delivery_of(text_of(btn, "target"));
    if (!delivery)
        return 0;
    if (!setv.guixeqcmd)
        delivery = DLG_DELIVER_MACRO;

    std::string command(PGM_CMD_MAX, '\0');
    std::string ename;
    const uint64_t generation = cls.generation;
    const int rc = dlg_run_program(command.data(), dlg_member_of(dialog, uaction.c_str()), dialog, &ename, true);
    // A command the PROGRAM ran may have emptied the class system, the
    // dialog object with it.
    if (generation != cls.generation)
        return rc ? rc : PGM_NOT_FOUND;
    if (rc) {
        set_todo(dialog, "");
        return rc;
    }
    command.resize(std::strlen(command.c_str()));
    // Only the deliveries that run the command read its line ends as ends
    // of commands; the others hand the text on whole.
    if (delivery == DLG_DELIVER_KORVA || delivery == DLG_DELIVER_HIDDEN)
        if (int refused = pgm_refuse_control_bytes(dlg_object_window(dialog), command)) {
            set_todo(dialog, "");
            return refused;
        }

    switch (delivery) {
    case DLG_DELIVER_KORVA:
        mark_data_editor(dialog);
        dlg_cmdwin_put_text(command.c_str());
        dlg_cmdwin_submit();
        break;
    case DLG_DELIVER_CMDWIN:
        dlg_cmdwin_put_text(command.c_str());
        break;
    case DLG_DELIVER_CLIPBOARD:
        if (dlg_clipboard_set_text(command.c_str()) != 0) {
            const std::string text = l10n_ui_ex(0, "ALERT_CLIPBOARD_WONT_ACCEPT_DATA");
            dlg_msgbox(DLG_ICON_ERROR, nullptr, text.c_str(), nullptr);
        }
        break;
    case DLG_DELIVER_MACRO:
        // The command goes into the macro store as it is: typing a global
        // command would expand macro references in it and let a quote in a
        // control's value end the compound quotes early.
        mac_store("S_GUICMD", command.c_str());
        break;
    case DLG_DELIVER_HIDDEN: {
        mark_data_editor(dialog);
        const int ge = dlg_graph_editor_debug_level(), se = dlg_sem_builder_debug_level();
        if (!(ge == 3 || ge == 4 || se == 3 || se == 4))
            dlg_kbd_push_char(0xFF);
        dlg_kbd_push_text(command.c_str());
        dlg_kbd_push_char(13);
        break;
    }
    case DLG_DELIVER_PARENT:
        return deliver_parent(dialog, action, command);
    case DLG_DELIVER_VARLIST:
        if (dlg_window target = dlg_member_window(dialog, "_dlg_vl_target"))
            dlg_set_window_text(target, command.c_str());
        break;
    default:
        break;
    }
    return 0;
}

bool dlg_btn_ok(dlg_window w, cls_item *dialog)
{
    dialog = cls_follow_quiet(dialog);
    // Held: the u-action may close the dialog before OK closes it.
    const dlg_item_hold hold(dialog);
    if (cls_item *child = dlg_bar_hook.find_open_child ? dlg_bar_hook.find_open_child(dialog) : nullptr) {
        const std::string title =
            dlg_bar_hook.title_of ? dlg_bar_hook.title_of(child) : text_of(child, DLG_RSRCNAME);
        const char *t = l10n_ui_ex_format(0, "PDIALOG_MSGBOX_DIALOG_REQUIRES_ATTENTION_FMT_1", "%s", title.c_str());
        const std::string text = t ? t : "";
        std::string detail;
        cls_item *ok = button_of(child, DLG_BAR_OK);
        const std::string label = ok ? text_of(ok, "label") : "";
        if (!label.empty()) {
            const char *d = l10n_ui_ex_format(1, "PDIALOG_MSGBOX_DIALOG_REQUIRES_ATTENTION_FMT_2", "%s", label.c_str());
            detail = d ? d : "";
        } else {
            detail = l10n_ui_ex(1, "PDIALOG_MSGBOX_DIALOG_REQUIRES_ATTENTION_2");
        }
        dlg_msgbox(DLG_ICON_INFO, w, text.c_str(), detail.c_str());
        dlg_bring_to_top(dlg_object_window(child));
        return false;
    }
    set_todo(dialog, "_dlg_btnok");
    if (process_btn(dialog, DLG_BAR_OK) != 0)
        return true;
    dlg_window parent = dlg_member_window(dialog, DLG_PARENTHWND);
    dlg_modal_release(dialog, parent);
    dlg_close_window(w);
    if (parent)
        dlg_bring_to_top(parent);
    return true;
}

bool dlg_btn_cancel(dlg_window w, cls_item *dialog, dlg_window initial_parent)
{
    dialog = cls_follow_quiet(dialog);
    const dlg_item_hold hold(dialog);
    if (dlg_bar_hook.close_children)
        dlg_bar_hook.close_children(dialog, 0);
    set_todo(dialog, "_dlg_btncancel");
    if (process_btn(dialog, DLG_BAR_CANCEL) != 0)
        return true;
    dlg_window parent = dlg_member_window(dialog, DLG_PARENTHWND);
    dlg_modal_release(dialog, parent ? parent : initial_parent);
    dlg_close_window(w);
    return true;
}

bool dlg_btn_submit(cls_item *dialog)
{
    dialog = cls_follow_quiet(dialog);
    const dlg_item_hold hold(dialog);
    const uint64_t generation = cls.generation;
    process_btn(dialog, DLG_BAR_SUBMIT);
    if (generation != cls.generation)
        return true;
    const std::string back = text_of(dialog, DLG_CLSBCK);
    if (!back.empty() && cls_global(back.c_str()) && has_text(dialog, DLG_CLSRNAME)) {
        cls_drop_global(back.c_str(), false);
        cls_item *copy = nullptr;
        dlg_snapshot(dialog, &copy, back.c_str());
    }
    return true;
}

bool dlg_btn_reset(dlg_window w, cls_item *dialog)
{
    dialog = cls_follow_quiet(dialog);
    const std::string name = text_of(dialog, DLG_RSRCNAME);
    const std::string file = text_of(dialog, DLG_RSRCFNAME);
    if (name.empty() || file.empty())
        return true;
    cls_item *async = dlg_member_of(dialog, DLG_ASYNCHRONOUS);
    const bool asynchronous = cls_kind_of(async) == CLS_DOUBLE && cls_get_double(async) != 0;
    if ((interp.busy || interp.main_busy) && !asynchronous) {
        const std::string text = l10n_ui_ex(0, "PDIALOG_MSGBOX_CANNOT_RESET_WHILE_BUSY_1");
        const std::string detail = l10n_ui_ex(1, "PDIALOG_MSGBOX_CANNOT_RESET_WHILE_BUSY_2");
        dlg_msgbox(DLG_ICON_ERROR, w, text.c_str(), detail.c_str());
        return true;
    }
    auto cut = [](std::string s, size_t n) {
        if (s.size() > n)
            s.resize(n);
        return s;
    };
    const bool child = flag_of(dialog, DLG_IS_CHILD);
    const bool vlchild = flag_of(dialog, DLG_IS_VLCHILD);
    const bool modal = flag_of(dialog, DLG_MODAL);
    const std::string exit = cut(text_of(dialog, "_dlg_cmdExitString"), 128);
    const std::string parent_name = cut(text_of(dialog, "_parent"), 128);
    const std::string base_parent = cut(text_of(dialog, "_dlg_baseParent"), 128);
    const std::string ok_action = cut(text_of(dialog, "_dlg_cmdOkAction"), 1023);
    const std::string submit_action = cut(text_of(dialog, "_dlg_cmdSubmitAction"), 1023);
    const bool had_submit = has_text(dialog, "_dlg_btnsubmit");
    const bool had_copy = has_text(dialog, "_dlg_btncopy");
    const std::string title = child && dlg_bar_hook.title_of ? dlg_bar_hook.title_of(dialog) : "";
    cls_item *vl = dlg_member_of(dialog, "_dlg_vl_target");
    uint64_t vl_target = 0;
    const bool have_vl = vlchild && cls_kind_of(vl) == CLS_BLOB && cls_get_blob(vl, &vl_target);
    const dlg_window parent = dlg_member_window(dialog, DLG_PARENTHWND);

    if (dlg_bar_hook.close_children)
        dlg_bar_hook.close_children(dialog, 1);
    char temp[32];
    if (dlg_snapshot_name(temp) != 0)
        return false;
    cls_item *keep = nullptr;
    if (cls_new_global(&keep, temp, "d_resource", false) != 0)
        return false;
    dlg_copy_class_members(dialog, keep, "d_persistent");

    dlg_modal_release(dialog, parent);
    dlg_close_window(w);
    cls_drop_global(name.c_str(), false);

    dlg_def def{};
    std::snprintf(def.dialog_name, sizeof def.dialog_name, "%s", name.c_str());
    std::snprintf(def.file_name, sizeof def.file_name, "%s", file.c_str());
    def.allowsubmit = had_submit;
    def.allowcopy = had_copy;
    def.varlist_child = vlchild;
    if (dlg_load_definition(&def, false, false, child, nullptr) != 0) {
        cls_drop_global(temp, false);
        return true;
    }
    cls_item *fresh = cls_follow_quiet(cls_global(name.c_str()));
    if (fresh) {
        if (modal)
            dlg_set_number(fresh, DLG_MODAL, 1);
        if (!exit.empty())
            dlg_set_string(fresh, "_dlg_cmdExitString", exit.c_str());
        if (!submit_action.empty())
            dlg_set_string(fresh, "_dlg_cmdSubmitAction", submit_action.c_str());
        if (!ok_action.empty())
            dlg_set_string(fresh, "_dlg_cmdOkAction", ok_action.c_str());
        if (!parent_name.empty())
            dlg_set_string(fresh, "_parent", parent_name.c_str());
        if (!base_parent.empty())
            dlg_set_string(fresh, "_dlg_baseParent", base_parent.c_str());
        if (!title.empty() && dlg_bar_hook.set_title)
            dlg_bar_hook.set_title(fresh, title.c_str());
        if (have_vl)
            cls_add_blob_member(fresh, "_dlg_vl_target", &vl_target, sizeof vl_target);
        dlg_copy_class_members(keep, fresh, "d_persistent");
    }
    cls_drop_global(temp, false);
    if (fresh)
        dlg_instance_create(name.c_str(), 1, parent, 0);
    return true;
}

bool dlg_bar_action(cls_item *dialog, int action)
{
    dialog = cls_follow_quiet(dialog);
    dlg_window w = dlg_object_window(dialog);
    switch (action) {
    case DLG_BAR_OK:
        return dlg_btn_ok(w, dialog);
    case DLG_BAR_CANCEL:
        return dlg_btn_cancel(w, dialog, nullptr);
    case DLG_BAR_SUBMIT:
        return dlg_btn_submit(dialog);
    case DLG_BAR_RESET:
        return dlg_btn_reset(w, dialog);
    case DLG_BAR_HELP: {
        cls_item *btn = button_of(dialog, DLG_BAR_HELP);
        if (btn && has_text(btn, "uaction") && dlg_bar_hook.help_topic)
            dlg_bar_hook.help_topic(text_of(btn, "uaction").c_str());
        return true;
    }
    case DLG_BAR_COPY:
        process_btn(dialog, DLG_BAR_COPY);
        return true;
    default:
        return false;
    }
}

bool dlg_barbtn_click(dlg_window button_window, cls_item *btn, cls_item *dialog)
{
    // Without the dialog given, it is the object of the button's parent
    // window.
    if (!dialog && button_window)
        dialog = dlg_window_object(dlg_window_parent(button_window));
    dialog = cls_follow_quiet(dialog);
    btn = cls_follow_quiet(btn);
    for (int action = 1; action <= DLG_BARBUTTONS; ++action) {
        if (button_of(dialog, action) != btn || !btn)
            continue;
        if (action == DLG_BAR_OK && text_of(dialog, DLG_CLSTODO) == "_dlg_btnok")
            return false;
        return dlg_bar_action(dialog, action);
    }
    return false;
}
