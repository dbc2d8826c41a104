// Building the dialog object tree from a parsed definition: the dialog
// object, its bar buttons, its pages and the SCRIPT, LIST and PROGRAM
// arrays. A dialog loaded before and not on the screen is built again over
// its existing objects: members are set when present and added when absent,
// so the controls keep the values their object holds.
#include "kernel/dialogs/objects/dlg_objects.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/objects/dlg_controls.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/objects/dlg_snapshot.h"
#include "kernel/dialogs/objects/dlg_table.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_define.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_member_prog.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/programs/cls/cls_return.h"

const char *const dlg_barbutton_members[DLG_BARBUTTONS] = {"_dlg_btnok",    "_dlg_btncancel", "_dlg_btnsubmit",
                                                           "_dlg_btnreset", "_dlg_btnhelp",   "_dlg_btncopy"};

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

// The names this build has given members of the dialog object: a block
// whose name is among them, or is a member of another kind, is defined
// twice.
using name_set = std::set<std::string>;

int too_many_dialogs(int check_busy)
{
    if (check_busy) {
        const std::string text = l10n_ui_ex(0, "PDIALOG_MSGBOX_TOO_MANY_DIALOGS_1");
        const std::string detail = l10n_ui_ex(1, "PDIALOG_MSGBOX_TOO_MANY_DIALOGS_2");
        dlg_msgbox(DLG_ICON_ERROR, nullptr, text.c_str(), detail.c_str());
    } else {
        const uint8_t level = interp.output_level;
        interp.output_level = LEVEL_ERROR;
        disp_set_style();
        disp_text_mode("too many dialogs; see help {help maxdb}.\n", 1);
        interp.output_level = level;
    }
    return 1000;
}

int set_child_members(cls_item *dialog, const dlg_def *def)
{
    if (int rc = dlg_set_number(dialog, DLG_IS_CHILD, def->child ? 1 : 0))
        return rc;
    if (def->child && def->varlist_child)
        return dlg_set_number(dialog, DLG_IS_VLCHILD, 1);
    return 0;
}

int set_message(cls_item *dialog, const char *name, const char *message)
{
    cls_item *m = nullptr;
    if (int rc = dlg_child_object(dialog, DLG_MESSAGE, "d_pstring", &m))
        return rc;
    if (int rc = dlg_set_string(m, "_parent", name))
        return rc;
    if (message && *message)
        return dlg_set_string(m, "value", message);
    return 0;
}

// One SCRIPT, LIST or PROGRAM block as an array member holding its lines.
int make_block(cls_item *dialog, const char *name, char *const *lines, int count, name_set &made)
{
    cls_item *arr = nullptr;
    if (cls_has_member(dialog, name)) {
        // An array of an earlier build of this dialog is refilled; any
        // other member of the name is a second definition of it.
        arr = cls_follow_quiet(cls_member(dialog, name));
        if (made.count(name) || cls_kind_of(arr) != CLS_ARRAY)
            return 110;
        while (cls_array_count(arr) >= 0)
            cls_array_pop(arr);
    } else {
        if (int rc = cls_add_array_member(dialog, name))
            return rc;
        arr = cls_follow_quiet(cls_member(dialog, name));
    }
    made.insert(name);
    for (int i = 0; i < count; ++i)
        if (int rc = cls_array_set_string(arr, i, lines[i] ? lines[i] : ""))
            return rc;
    return 0;
}

// True when every page, control and bar button under a dialog object
// built before (or left by the copy a closed showing keeps) is one that
// the definition still has. A loaded dialog is built again over its
// objects so that its controls keep their values; an object that its
// definition no longer has would stay and describe a window that the
// definition does not.
bool controls_match(cls_item *page_obj, const dlg_def_page *page)
{
    std::set<std::string> names;
    for (int i = 0; i < page->count; ++i)
        if (const char *n = dlg_control_name(&page->controls[i]))
            names.insert(n);
    cls_instance *in = cls_inst(page_obj);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *key = cls_array_elem(in->dynamic_array, i);
        cls_item *m = cls_follow_quiet(key);
        if (cls_kind_of(m) == CLS_CLASS && cls_isofclass(m, "d_control") && !names.count(cls_name_of(key)))
            return false;
    }
    return true;
}

bool layout_matches(cls_item *dialog, const dlg_def *def, const bool *present)
{
    std::set<std::string> buttons;
    for (int b = 0; b < DLG_BTN_COUNT; ++b)
        if (present[b])
            buttons.insert(def->bar[b].name);
    cls_instance *in = cls_inst(dialog);
    for (int i = 0; i < in->num_dynamics; ++i) {
        cls_item *key = cls_array_elem(in->dynamic_array, i);
        cls_item *m = cls_follow_quiet(key);
        const std::string name = cls_name_of(key);
        if (cls_kind_of(m) == CLS_CLASS && cls_isofclass(m, "d_dialog")) {
            const dlg_def_page *page = nullptr;
            for (int p = 0; p < def->page_count && !page; ++p)
                if (name == def->pages[p]->name)
                    page = def->pages[p];
            if (!page || !controls_match(m, page))
                return false;
        } else if (cls_kind_of(m) == CLS_CLASS && cls_isofclass(m, "d_rsrcbtn")) {
            if (!buttons.count(name))
                return false;
        } else {
            for (int b = 0; b < DLG_BTN_COUNT; ++b)
                if (!present[b] && name == dlg_barbutton_members[b])
                    return false;
        }
    }
    return true;
}

// Replaces the dialog object called name by a new, empty one; what the
// dialog keeps from one use to the next (its persistent members: the
// remembered window position, its message) goes over to the new object.
int dlg_rebuild_afresh(cls_item **dialog, const char *name)
{
    cls_item *ct = nullptr, *keep = nullptr;
    cls_get_classtype(&ct, "d_resource");
    if (!ct)
        return 4010;
    if (int rc = cls_instantiate(&keep, ct, false))
        return rc;
    ++keep->rct;
    int rc = dlg_copy_class_members(*dialog, keep, "d_persistent");
    if (!rc) {
        cls_drop_global(name, false);
        cls_item *fresh = nullptr;
        rc = cls_new_global(&fresh, name, "d_resource", false);
        if (!rc) {
            *dialog = cls_follow_quiet(fresh);
            rc = cls_kind_of(*dialog) == CLS_CLASS ? dlg_copy_class_members(keep, *dialog, "d_persistent") : 4005;
        }
    }
    cls_release(keep);
    return rc;
}

}  // namespace

bool dlg_object_on_screen(cls_item *dialog)
{
    cls_item *obj = cls_follow_quiet(dialog);
    if (cls_kind_of(obj) != CLS_CLASS)
        return false;
    return cls_kind_of(cls_follow_quiet(cls_member(obj, DLG_HWND))) == CLS_BLOB;
}

bool dlg_on_screen(const char *name)
{
    cls_item *it = cls_global(name);
    return it && cls_kind_of(it) != CLS_CLASSTYPE && dlg_object_on_screen(it);
}

void *dlg_object_window(cls_item *dialog)
{
    cls_item *obj = cls_follow_quiet(dialog);
    if (cls_kind_of(obj) != CLS_CLASS)
        return nullptr;
    return dlg_member_window(obj, DLG_HWND);
}

int dlg_make_barbutton(const dlg_def_barbutton *button, cls_item *dialog)
{
    cls_item *b = nullptr;
    if (int rc = dlg_child_object(dialog, button->name, "d_rsrcbtn", &b))
        return rc;
    char label[DLG_TEXT_SIZE];
    dlg_arg_text(button->label, label);
    if (int rc = dlg_set_string(b, "label", label))
        return rc;
    if (int rc = dlg_set_string(b, "uaction", button->action))
        return rc;
    return dlg_set_string(b, "target", button->target);
}

int dlg_make_page(dlg_def_page *page, cls_item *dialog)
{
    cls_item *p = nullptr;
    if (int rc = dlg_child_object(dialog, page->name, "d_dialog", &p))
        return rc;
    cls_item *d = cls_follow_quiet(dialog);
    const uint64_t address = (uint64_t)(uintptr_t)d;
    if (int rc = dlg_put_blob(p, DLG_RESOURCE, &address, sizeof address))
        return rc;
    if (int rc = dlg_copy_string_member(d, p, DLG_RSRCNAME))
        return rc;
    char text[DLG_TEXT_SIZE];
    if (int rc = dlg_set_string(p, "label", dlg_arg_text(page->title, text)))
        return rc;
    if (int rc = dlg_set_string(p, "tabtitle", dlg_arg_text(page->tabtitle, text)))
        return rc;
    if (int rc = dlg_set_number(p, DLG_NUMCONTROLS, page->count))
        return rc;
    for (int i = 0; i < page->count; ++i) {
        dlg_def_control &c = page->controls[i];
        if (c.kind == DLG_KIND_VARLIST && c.record) {
            auto *v = static_cast<dlg_ctl_varlist *>(c.record);
            v->control_index = i;
            std::snprintf(v->page_name, sizeof v->page_name, "%s", page->name);
        }
        cls_item *ctl = nullptr;
        if (int rc = dlg_make_control(&c, p, dialog, &ctl))
            return rc;
        // The default and the memory rule; a failure there does not stop
        // the build.
        cls_run_member_program_noargs("postnew", ctl);
        cls_clear_return();
    }
    return 0;
}

int dlg_objects_from_definition(dlg_def *def, int check_busy, const char *message)
{
    const char *name = def->dialog_name;
    // 1. At most maxdb dialogs on the screen.
    if (!dlg_table_has(name) && dlg_table_on_screen_count() >= dlg_table_limit())
        return too_many_dialogs(check_busy);
    // 2. The dialog object.
    cls_item *dialog = cls_global(name);
    if (!dialog || cls_kind_of(dialog) == CLS_CLASSTYPE) {
        if (int rc = cls_new_global(&dialog, name, "d_resource", false))
            return rc;
    }
    dialog = cls_follow_quiet(dialog);
    if (cls_kind_of(dialog) != CLS_CLASS)
        return 4005;
    // 3. On the screen: left as it is.
    if (dlg_object_on_screen(dialog)) {
        if (interp.debug) {
            const std::string note = std::string("Dialog ") + name + " is already on the screen; no action taken\n";
            disp_text_at(LEVEL_ERROR, note);
        }
        return 0;
    }
    bool present[DLG_BTN_COUNT];
    for (int i = 0; i < DLG_BTN_COUNT; ++i)
        present[i] = def->bar_seen[i] != 0;
    if (def->child) {
        present[DLG_BTN_SUBMIT] = present[DLG_BTN_SUBMIT] && def->allowsubmit;
        present[DLG_BTN_COPY] = present[DLG_BTN_COPY] && def->allowcopy;
    }
    // A loaded dialog whose definition has changed since: its pages,
    // controls or buttons are no longer the definition's, and it is built
    // afresh.
    if (!layout_matches(dialog, def, present)) {
        if (int rc = dlg_rebuild_afresh(&dialog, name))
            return rc;
    }
    // 4. The dialog's own members.
    name_set made;
    if (int rc = dlg_set_number(dialog, DLG_CMD_CALL, check_busy ? 0 : 1))
        return rc;
    if (int rc = dlg_set_number(dialog, DLG_ASYNCHRONOUS, def->synchronous_only ? 0 : 1))
        return rc;
    if (int rc = dlg_set_number(dialog, DLG_MODAL, def->modal ? 1 : 0))
        return rc;
    if (int rc = set_child_members(dialog, def))
        return rc;
    if (def->child) {
        const char *target = def->varlist_child ? "varlist" : "_parent";
        for (int i : {DLG_BTN_OK, DLG_BTN_SUBMIT})
            std::snprintf(def->bar[i].target, sizeof def->bar[i].target, "%s", target);
    }
    if (int rc = dlg_set_string(dialog, DLG_RSRCNAME, name))
        return rc;
    if (int rc = dlg_set_string(dialog, DLG_RSRCFNAME, def->file_name))
        return rc;
    if (int rc = dlg_set_number(dialog, DLG_VERSION, def->version))
        return rc;
    if (int rc = set_message(dialog, name, message))
        return rc;
    // 5. The bar buttons.
    for (int i = 0; i < DLG_BTN_COUNT; ++i) {
        if (!present[i])
            continue;
        if (int rc = dlg_make_barbutton(&def->bar[i], dialog))
            return rc;
        made.insert(def->bar[i].name);
        if (int rc = dlg_set_string(dialog, dlg_barbutton_members[i], def->bar[i].name))
            return rc;
    }
    // 6. Its position.
    if (int rc = dlg_put_blob(dialog, DLG_POS, &def->pos, sizeof def->pos))
        return rc;
    // 7. The pages.
    for (int i = 0; i < def->page_count; ++i) {
        if (int rc = dlg_make_page(def->pages[i], dialog))
            return rc;
        made.insert(def->pages[i]->name);
    }
    // 8. Scripts, lists and programs.
    for (int i = 0; i < def->script_count; ++i)
        if (int rc = make_block(dialog, def->scripts[i]->name, def->scripts[i]->lines, def->scripts[i]->count, made))
            return rc;
    for (int i = 0; i < def->list_count; ++i)
        if (int rc = make_block(dialog, def->lists[i]->name, def->lists[i]->entries, def->lists[i]->count, made))
            return rc;
    for (int i = 0; i < def->program_count; ++i)
        if (int rc = make_block(dialog, def->programs[i]->name, def->programs[i]->lines,
                                def->programs[i]->count, made))
            return rc;
    return 0;
}
