// The EXP control's button and member programs.
#include "kernel/dialogs/controls/dlg_exp.h"

#include <cstring>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/controls/dlg_editbutton.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/expbuilder/exp_builder.h"

namespace {

// A dlg_member_fn takes no arguments, so these wrappers bind the EXP limit to the shared routines
// that need one.
int exp_setvalue() { return editbutton_setvalue(DLG_EXP_TEXT_MAX); }
int exp_append() { return editbutton_append(DLG_EXP_TEXT_MAX); }
int exp_prepend() { return editbutton_prepend(DLG_EXP_TEXT_MAX); }
int exp_insert() { return editbutton_insert(DLG_EXP_TEXT_MAX); }
int exp_smartinsert() { return editbutton_smartinsert(DLG_EXP_TEXT_MAX); }

void field_focus(dlg_window field, cls_item *) { exp_edit_register_target(field); }

}  // namespace

bool exp_on_push(const ctrlinfo *ci)
{
    // The builder gets a copy, so whatever it does to the record, handle_message below still sees
    // the caller's.
    ctrlinfo copy = *ci;
    if (!exp_dialog(&copy, nullptr))
        return false;
    // The member is read after the builder has closed. Without an onchange text the push gives
    // false, the same result as a builder that was not shown.
    const char *action = dlg_member_text(ci->cck, "onchange");
    if (!action)
        return false;
    return handle_message(ci, action);
}

dlg_member_fn exp_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"setvalue", exp_setvalue}, {"append", exp_append},           {"prepend", exp_prepend},
        {"insert", exp_insert},     {"smartinsert", exp_smartinsert},
    };
    if (!name)
        return nullptr;
    // This table is searched before the shared lookup, so the limited versions win over any shared
    // program of the same name.
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return editbutton_member(name);
}

void dlg_exp_register()
{
    dlg_member_table.exp = exp_member;
    editbutton_exp_focus = field_focus;
}
