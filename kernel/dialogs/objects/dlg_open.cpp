// Opening dialogs: the interface's entry by name, the special dialogs,
// showing a loaded dialog and the per-prompt programs.
#include "kernel/dialogs/objects/dlg_open.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/stored_results.h"
#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/dialog_state.h"
#include "kernel/dialogs/dlg_item_hold.h"
#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/dialogs/loader/dlg_dump.h"
#include "kernel/dialogs/objects/dlg_life.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_snapshot.h"
#include "kernel/dialogs/objects/dlg_table.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/java/javacall.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr size_t DLG_NAME_BYTES = 128;
constexpr const char JAVA_JARS[] = "libdeps-plugin.jar;libkorva-plugin.jar";

// The text of a string e() result, cut to 128 bytes; empty when there is
// none.
std::string eret_text(const char *name)
{
    if (eret_lookup(name) != RESULT_STRING)
        return "";
    char buf[DLG_NAME_BYTES + 1] = {};
    result_found_text(buf, sizeof buf);
    return buf;
}

bool put_name(char *out, const std::string &name)
{
    std::snprintf(out, DLG_NAME_BYTES + 1, "%s", name.c_str());
    return out[0] != '\0';
}

// estat and mfx: the command's own dialog, else the generic one, as long
// as there are estimation results.
bool named_by_results(char *out, const char *result, const char *generic)
{
    out[0] = '\0';
    if (eret_lookup("cmd") != RESULT_STRING)
        return false;
    if (eret_lookup(result) == RESULT_STRING)
        return put_name(out, eret_text(result));
    return put_name(out, generic);
}

void requires_estimation_box(dlg_window parent, const char *key)
{
    dlg_msgbox(DLG_ICON_ERROR, parent, l10n_ui_ex(0, key), nullptr);
}

void run_java(const char *klass)
{
    javacall_load(klass, "init", "", JAVA_JARS, nullptr);
}

// The busy interpreter refuses the interface's own dialogs.
bool interpreter_busy()
{
    return interp.busy || interp.main_busy;
}

}  // namespace

bool dlg_predict_name(char *out)
{
    const std::string cmd = eret_text("cmd");
    if (cmd == "cnsreg" || cmd == "eivreg")
        return put_name(out, "cnsreg_p");
    if (cmd == "svyintreg")
        return put_name(out, "svyintreg_p");
    if (cmd == "xtintreg" || cmd == "xttobit")
        return put_name(out, "xttobit_p");
    if (cmd == "svymlogit")
        return put_name(out, "svymlogit_p");
    if (cmd == "sqreg")
        return put_name(out, "sqreg_p");
    return put_name(out, eret_text("predict"));
}

bool dlg_estat_name(char *out)
{
    return named_by_results(out, "estat_cmd", "estat");
}

bool dlg_mfx_name(char *out)
{
    return named_by_results(out, "mfx_dlg", "mfx");
}

int dlg_open_by_name(const char *defname, const char *dlgname, bool check_busy, const char *message,
                     dlg_window parent, int center, void **out_window)
{
    if (out_window)
        *out_window = nullptr;
    // 1. The parent.
    if (!parent && gui_prefs.floatwindows) {
        dlg_window fg = dlg_foreground_window();
        dlg_window main = dlg_main_window();
        if (fg && fg != main && !dlg_is_graph_editor(fg) && !dlg_is_sem_builder(fg) && !dlg_is_data_editor(fg))
            fg = main;
        parent = fg;
    }
    // 2. The file name F and the base name B.
    const std::string def_in = defname ? defname : "";
    const std::string alt = dlgname ? dlgname : "";
    char name[DLG_NAME_SIZE] = {};
    std::string file, base;
    if (def_in == "predict" || def_in == "mfx") {
        if (!(def_in == "predict" ? dlg_predict_name(name) : dlg_mfx_name(name))) {
            requires_estimation_box(parent, "PDIALOG_MSGBOX_REQUIRES_PERFORMED_ESTIMATION");
            return 301;
        }
        file = base = name;
    } else if (def_in == "sem_p" || def_in == "gsem_p") {
        const bool sem = def_in == "sem_p";
        if (eret_text("cmd") != (sem ? "sem" : "gsem")) {
            requires_estimation_box(parent, sem ? "PDIALOG_MSGBOX_REQUIRES_PERFORMED_SEM_ESTIMATION"
                                                : "PDIALOG_MSGBOX_REQUIRES_PERFORMED_GEN_SEM_ESTIMATION");
            return 301;
        }
        file = base = def_in;
    } else if (def_in == "estat") {
        if (!dlg_estat_name(name)) {
            requires_estimation_box(parent, "PDIALOG_MSGBOX_REQUIRES_PERFORMED_ESTIMATION");
            return 301;
        }
        file = name;
        base = alt.empty() ? file : alt;
    } else {
        file = def_in;
        base = alt.empty() ? def_in : alt;
    }
    // 3. The dialog's name.
    if (base.size() + 4 > DLG_NAME_BYTES) {
        disp_text_at(LEVEL_ERROR, "Dialog name too long\n");
        return 198;
    }
    const std::string dialog = base + "_dlg";
    // 4. The load.
    std::unique_ptr<dlg_def> def(new dlg_def());
    std::snprintf(def->file_name, sizeof def->file_name, "%s", file.c_str());
    std::snprintf(def->dialog_name, sizeof def->dialog_name, "%s", dialog.c_str());
    int rc = dlg_load_definition(def.get(), false, check_busy, false, message);
    if (rc == 9100) {
        dlg_msg_busy(parent);
        return 0;
    }
    if (rc)
        return rc;
    // 5. Showing it.
    if ((rc = dlg_instance_create(dialog.c_str(), 0, parent, center)) != 0)
        return rc;
    if (out_window) {
        cls_item *obj = cls_follow_quiet(cls_global(dialog.c_str()));
        cls_item *hwnd = cls_follow_quiet(cls_member(obj, DLG_HWND));
        *out_window = cls_kind_of(hwnd) == CLS_BLOB ? cls_payload(hwnd) : nullptr;
    }
    return 0;
}

int dlg_special_dialog(const char *name)
{
    const std::string n = name ? name : "";
    if (n == "about_dlg")
        dlg_main_command(DLG_MAIN_ABOUT);
    else if (n == "do_dlg")
        dlg_main_command(DLG_MAIN_DO);
    else if (n == "search_dlg")
        dlg_main_command(DLG_MAIN_SEARCH);
    else if (n == "labeldefine_dlg" || n == "label_manage_dlg") {
        if (!dlg_main_window())
            return 0;
        if (interpreter_busy())
            dlg_msg_busy(dlg_main_window());
        else
            dlg_value_label_manager();
    } else if (n == "import_haver_dlg")
        dlg_import_haver();
    else if (n == "import_excel_dlg")
        dlg_import_excel();
    else if (n == "import_delimited_dlg")
        run_java("com/korva/plugins/imports/KrImportDelimitedUI");
    else if (n == "power_dlg")
        run_java("com/korva/plugins/KrPowerUI");
    else if (n == "import_fred_dlg")
        run_java("com/korva/plugins/fred/FredMainUI");
    else if (n == "log_dlg") {
        // The log dialog may run a command: the interpreter is free for it.
        const uint8_t busy = interp.busy;
        interp.busy = 0;
        dlg_main_command(DLG_MAIN_LOG);
        interp.busy = busy;
    } else if (n == "save_dlg")
        dlg_main_command(DLG_MAIN_SAVE);
    else if (n == "use_dlg")
        dlg_main_command(DLG_MAIN_USE);
    else
        return 1;
    return 0;
}

int dlg_instance_create(const char *dlgname, int reset, dlg_window parent, int center)
{
    // 1. The object.
    cls_item *obj = cls_follow_quiet(cls_find_simple(dlgname));
    if (cls_kind_of(obj) != CLS_CLASS)
        return 111;
    // 2. On the screen already: brought forward.
    if (dlg_object_on_screen(obj)) {
        dlg_window w = dlg_object_window(obj);
        if (dlg_window_alive(w))
            dlg_bring_to_top(w);
        return 0;
    }
    // 3. Its name and the Reset flag.
    dlg_set_cursor(DLG_CURSOR_WAIT);
    int rc = dlg_set_string(obj, DLG_CLSRNAME, dlgname);
    if (!rc)
        rc = dlg_set_number(obj, DLG_RESET, reset ? 1 : 0);
    if (rc) {
        dlg_set_cursor(DLG_CURSOR_ARROW);
        return err_report(rc);
    }
    // 4. The windows. None made: the dialog is forgotten. The start-up
    // actions may close and drop the dialog (a _dialog discard they run at
    // once): held, its object outlives them.
    const dlg_item_hold hold(obj);
    dlg_window w = create_resource(obj, parent, center);
    if (!w) {
        const int i = dlg_table_find(dlgname);
        if (i >= 0)
            dlg_table_drop(i);
        dlg_set_cursor(DLG_CURSOR_ARROW);
        return 0;
    }
    // Dropped meanwhile: nothing is kept for a dialog that is gone.
    if (cls_follow_quiet(cls_find_simple(dlgname)) != obj) {
        dlg_set_cursor(DLG_CURSOR_ARROW);
        return 0;
    }
    // 5. The snapshot Cancel and Reset go back to.
    char snap[32];
    if (dlg_snapshot_name(snap) == 0) {
        cls_item *target = nullptr;
        dlg_snapshot(obj, &target, snap);
    }
    if ((rc = dlg_set_string(obj, DLG_CLSBCK, snap)) != 0) {
        dlg_set_cursor(DLG_CURSOR_ARROW);
        return rc;
    }
    // 6. and 7. Modal dialogs hold the other windows back.
    dlg_set_cursor(DLG_CURSOR_ARROW);
    cls_item *modal = cls_follow_quiet(cls_member(obj, DLG_MODAL));
    if (cls_kind_of(modal) != CLS_DOUBLE || cls_get_double(modal) != 1)
        return 0;
    dlg_window owner = nullptr;
    {
        uint64_t v = 0;
        cls_item *p = cls_follow_quiet(cls_member(obj, DLG_PARENTHWND));
        if (cls_kind_of(p) == CLS_BLOB && cls_get_blob(p, &v))
            owner = (dlg_window)(uintptr_t)v;
    }
    // The same conditions release them when the dialog closes.
    dlg_modal_hold(obj, owner);
    return 0;
}

void dlg_on_dotprompt()
{
    if (kv_stmt_level > 0 || dlg.ondot_block_switch)
        return;
    // A program may open or close dialogs: the names are taken first.
    std::vector<std::string> shown;
    for (int i = 0; i < dlg_table.count; ++i)
        if (dlg_on_screen(dlg_table.names[i]))
            shown.push_back(dlg_table.names[i]);
    for (const std::string &name : shown) {
        cls_item *obj = cls_follow_quiet(cls_global(name.c_str()));
        if (!dlg_object_on_screen(obj))
            continue;
        ctrlinfo ci;
        ci.rck = obj;
        ci.hr = dlg_object_window(obj);
        handle_message(&ci, "program ON_DOTPROMPT");
    }
}
