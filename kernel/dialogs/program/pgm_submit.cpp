// The PROGRAM statements that leave the PROGRAM: korva hands the command to
// the interpreter, stopbox asks or tells the user, require insists on
// filled controls, repdata, repmdata and repfile confirm a replacement;
// and the required-field message of a run that ends with 101.
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/program/pgm_run.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/run_nesting.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/settings/settings_bound.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "platform/fs.h"

namespace {

constexpr int REPFILE_NAME_MAX = 5286;
constexpr int STOPBOX_TEXT_MAX = 5399;

bool review_shows_commands()
{
    for (int i = 0; i < 2; ++i) {
        const int level = dlg_review_level(i);
        if (level == 3 || level == 4)
            return true;
    }
    return false;
}

// Empties both buffers after a command has been handed over.
void reset_buffers(pgm_state *ps)
{
    ps->cmd[0] = 0;
    ps->opt[0] = 0;
    ps->cmd_len = ps->opt_len = 0;
    ps->cur = ps->cmd;
    ps->cur_len = &ps->cmd_len;
    ps->xi = ps->allowxi = 0;
}

void busy_box(pgm_state *ps)
{
    if (settings_bound.dlgautoload)
        return;
    const std::string text = l10n_ui_ex(0, "PDIALOG_MSGBOX_KORVA_BUSY_CANNOT_PERFORM");
    const std::string detail = l10n_ui_ex(1, "PDIALOG_MSGBOX_WAIT_UNTIL_KORVA_NOT_BUSY");
    dlg_msgbox(DLG_ICON_ERROR, pgm_owner(ps), text.c_str(), detail.c_str());
}

// A question box owned by the dialog; true when the answer is No.
bool refused(pgm_state *ps, const std::string &text, const std::string &detail)
{
    return dlg_msgbox(DLG_ICON_QUESTION, pgm_owner(ps), text.c_str(), detail.empty() ? nullptr : detail.c_str()) ==
           1;
}

enum korva_form { K_CMDWIN, K_QUEUE, K_IMMEDIATE, K_OLD_IMMEDIATE };

int finish(pgm_state *ps)
{
    const int rc = pgm_finish(ps);
    if (rc)
        ps->recorded = 1;
    return rc;
}

}  // namespace

int pgm_korva(pgm_state *ps)
{
    dlg_window w = dlg_object_window(ps->dialog);
    if (w && dlg_is_data_editor(dlg_window_parent(w)))
        dlg_data_editor_refresh();

    korva_form form = K_CMDWIN;
    const std::string w1 = pgm_word();
    if (ps->version >= 1000) {
        if (!w1.empty()) {
            if (w1 != "hidden")
                return pgm_always(PGM_SYNTAX, "korva; " + w1 + " invalid modifier");
            const std::string w2 = pgm_word();
            if (w2.empty() || w2 == "immediate")
                form = K_IMMEDIATE;
            else if (w2 == "queue")
                form = K_QUEUE;
            else
                return pgm_always(PGM_SYNTAX, "korva hidden; " + w2 + " invalid modifier");
            const std::string w3 = pgm_word();
            if (!w3.empty())
                return pgm_always(PGM_SYNTAX, "korva hidden; " + w3 + " invalid modifier");
        }
    } else {
        if (!pgm_word().empty())
            return pgm_trace(PGM_SYNTAX, "program syntax error");
        if (w1 == "hidden")
            form = K_OLD_IMMEDIATE;
    }
    if (int rc = finish(ps))
        return rc;
    const std::string command = ps->cmd;
    if (int rc = pgm_refuse_control_bytes(pgm_owner(ps), command)) {
        reset_buffers(ps);
        return rc;
    }
    switch (form) {
    case K_CMDWIN:
        dlg_cmdwin_put_text(command.c_str());
        dlg_cmdwin_submit();
        break;
    case K_QUEUE:
        if (!review_shows_commands())
            dlg_kbd_push_char(0xFF);
        dlg_kbd_push_text(command.c_str());
        dlg_kbd_push_char(13);
        break;
    case K_IMMEDIATE: {
        // A command the dialog runs is a level of commands running
        // commands: a dialog whose command shows it again ends at the bound.
        const run_nest_level level;
        if (level.rc) {
            ps->last_cmd_rc = level.rc;
            break;
        }
        dlg_set_cursor(DLG_CURSOR_WAIT);
        int rc = 0;
        // A command of an action the user started runs with the window
        // events taken, so that Break stops it.
        const int echo = review_shows_commands() ? 1 : 0;
        const bool ran = dlg_takes_events() ? cmd_exec_for_dialog(command.c_str(), &rc, echo)
                                            : cmd_exec_for_gui(command.c_str(), &rc, echo);
        if (!ran) {
            dlg_set_cursor(DLG_CURSOR_ARROW);
            busy_box(ps);
            return PGM_BUSY;
        }
        dlg_set_cursor(DLG_CURSOR_ARROW);
        ps->last_cmd_rc = rc;
        break;
    }
    case K_OLD_IMMEDIATE:
        if (interp.busy || interp.main_busy || interp.gui_command) {
            busy_box(ps);
            return PGM_BUSY;
        }
        {
            const run_nest_level level;
            ps->last_cmd_rc = level.rc ? level.rc : cmd_exec_builtin_string(command.c_str());
        }
        cmd_drop_temporaries();
        disp_flush();
        break;
    }
    reset_buffers(ps);
    return 0;
}

int pgm_stopbox(pgm_state *ps)
{
    if (!ps->stop_on_error)
        return 0;
    if (ksettings.batch_mode) {
        err_report(8002);
        return PGM_SYNTAX;
    }
    const std::string kind = tok_next(&interp.parse, DLG_SEP_FULL);
    if (kind.empty())
        return pgm_trace(PGM_SYNTAX, "program syntax error");
    struct form {
        const char *word;
        size_t min;
        int icon;
        bool question, stops;
    };
    static const form forms[] = {
        {"cont", 1, DLG_ICON_INFO, false, false},   {"note", 1, DLG_ICON_INFO, false, false},
        {"rusure", 1, DLG_ICON_QUESTION, true, false}, {"again", 2, DLG_ICON_QUESTION, true, false},
        {"abort", 2, DLG_ICON_WARNING, false, true}, {"stop", 2, DLG_ICON_ERROR, false, true},
    };
    const form *f = nullptr;
    for (const form &c : forms)
        if (kind.size() >= c.min && kind.size() <= std::strlen(c.word) &&
            std::strncmp(c.word, kind.c_str(), kind.size()) == 0) {
            f = &c;
            break;
        }
    if (!f)
        return pgm_trace(PGM_SYNTAX, "program syntax error");
    std::string texts[4];
    int count = 0;
    for (; count < 4; ++count) {
        const std::string word = tok_next(&interp.parse, DLG_SEP_FULL);
        if (word.empty())
            break;
        char buf[DLG_TEXT_SIZE];
        texts[count] = dlg_arg_text(dlg_unquoted(word.c_str()), buf);
        if (texts[count].size() > (size_t)STOPBOX_TEXT_MAX)
            texts[count].resize(STOPBOX_TEXT_MAX);
    }
    std::string detail = texts[1];
    for (int i = 2; i < count; ++i)
        detail += " " + texts[i];
    if (settings_bound.dlgautoload)
        return 0;
    const int answer =
        dlg_msgbox(f->icon, pgm_owner(ps), texts[0].c_str(), count > 1 ? detail.c_str() : nullptr);
    if (f->stops || (f->question && answer == 1))
        return PGM_STOPPED;
    return 0;
}

int pgm_require(pgm_state *ps)
{
    bool any = false;
    for (;;) {
        const std::string w = pgm_word();
        if (w.empty())
            return any ? 0 : pgm_trace(PGM_NOTHING_FOUND, "nothing found where <ename> expected");
        any = true;
        pgm_object o;
        if (int rc = pgm_parse_object(ps, w, &o))
            return rc;
        if (o.skip)
            continue;
        if (o.type == T_STR) {
            if (pgm_text(o).empty()) {
                ps->ename = o.name;
                return pgm_trace(101, "object is required");
            }
        } else if (o.type != T_NUM) {
            return pgm_trace(PGM_UNKNOWN_TYPE, "object " + o.name + " not of known type");
        }
    }
}

int pgm_repdata(pgm_state *ps)
{
    if (int rc = pgm_no_more(ps))
        return rc;
    if (dsa_sys.mirror.N == 0 && dsa_sys.mirror.K == 0)
        return 0;
    if (refused(ps, l10n_ui_ex(0, "MSGBOX_DATA_IN_MEMORY_CONFIRM_REPLACE_1"),
                l10n_ui_ex(1, "MSGBOX_DATA_IN_MEMORY_CONFIRM_REPLACE_2")))
        return pgm_trace(PGM_DECLINED, "Data in memory");
    return 0;
}

int pgm_repmdata(pgm_state *ps)
{
    if (int rc = pgm_no_more(ps))
        return rc;
    if (data_changed_count() == 0)
        return 0;
    if (refused(ps, l10n_ui_ex(0, "MSGBOX_DATA_HAVE_CHANGED_CONFIRM_LOSE_DATA_1"),
                l10n_ui_ex(1, "MSGBOX_DATA_HAVE_CHANGED_CONFIRM_LOSE_DATA_2")))
        return pgm_trace(PGM_DECLINED, "Data have been modified");
    return 0;
}

int pgm_repfile(pgm_state *ps)
{
    std::string w = pgm_word();
    bool hidden = false;
    if (w == "/hidden") {
        hidden = true;
        w = pgm_word();
    }
    for (; !w.empty(); w = pgm_word()) {
        pgm_object o;
        if (int rc = pgm_parse_object(ps, w, &o))
            return rc;
        if (o.skip && !hidden)
            continue;
        if (o.type != T_STR) {
            ps->ename = o.name;
            return pgm_trace(PGM_NON_STR, "Non T_STR object in repfile");
        }
        std::string file = pgm_text(o);
        if (file.empty())
            continue;
        if (file.size() > (size_t)REPFILE_NAME_MAX)
            file.resize(REPFILE_NAME_MAX);
        if (file.find('.') == std::string::npos) {
            cls_item *ext = cls_follow_quiet(cls_member(o.node, "defext"));
            if (cls_kind_of(ext) == CLS_STRING)
                file += std::string(".") + cls_get_string(ext);
            else
                pgm_trace(0, "object " + o.name + ".defext" + " not found");
        }
        if (!plat_file_opens(file.c_str()))
            continue;
        const char *text =
            l10n_ui_ex_format(0, "MSGBOX_FILE_ALREADY_EXISTS_CONFIRM_REPLACE_FMT", "%s", file.c_str());
        if (refused(ps, text ? text : file, ""))
            return pgm_trace(PGM_DECLINED, "file already exists");
    }
    return 0;
}

const char PGM_CONTROL_BYTE_TEXT[] =
    "The command holds a line end or another control character (brought into a field by pasting, or set by the "
    "dialog's program) and was not run.";

int pgm_refuse_control_bytes(void *owner, const std::string &command)
{
    for (unsigned char c : command)
        if (c < 0x20 || c == 0xFF) {
            pgm_trace(0, "command holds a control byte");
            dlg_msgbox(DLG_ICON_ERROR, owner, PGM_CONTROL_BYTE_TEXT, nullptr);
            return PGM_CONTROL_BYTE;
        }
    return 0;
}

void pgm_required_message(cls_item *dialog, const std::string &ename)
{
    dialog = cls_follow_quiet(dialog);
    std::string tabtitle;
    const std::string desc = dlg_control_error_name(dialog, ename.c_str(), &tabtitle);
    cls_item *tabs = cls_follow_quiet(cls_member(dialog, "_dlg_tablist"));
    const bool have_tabs = cls_kind_of(tabs) == CLS_ARRAY && cls_array_count(tabs) >= 0;
    std::string text;
    if (!desc.empty() && !tabtitle.empty() && have_tabs) {
        const char *t = l10n_ui_ex_format(0, "PDIALOG_MSGBOX_TAB_CONTROL_MUST_BE_FILLED_IN_FMT", "%s %s",
                                          tabtitle.c_str(), desc.c_str());
        text = t ? t : "";
    } else if (!desc.empty()) {
        const char *t = l10n_ui_ex_format(0, "PDIALOG_MSGBOX_CONTROL_MUST_BE_FILLED_IN_FMT", "%s", desc.c_str());
        text = t ? t : "";
    } else if (!tabtitle.empty()) {
        const char *t = l10n_ui_ex_format(0, "PDIALOG_MSGBOX_TAB_FIELD_NOT_FILLED_IN_FMT", "%s", tabtitle.c_str());
        text = t ? t : "";
    } else {
        text = l10n_ui_ex(0, "PDIALOG_MSGBOX_FIELD_NOT_FILLED_IN");
    }
    dlg_msgbox(DLG_ICON_ERROR, dlg_object_window(dialog), text.c_str(), nullptr);
}
