/*
 * Runs the expression builder on an edit box, lending the box and its window temporary dialog ids
 * if they have none. The result comes from comparing the box's text before and after the run, so
 * rewriting the same text counts as no change.
 */
#include "ui/dialogs/exp_dialog.h"

#include "include/korva/host/exp_host.h"
#include "ui/dialogs/dialog_registry.h"

#include <QLineEdit>

#include <cstdint>

int exp_dialog(exp_dialog_params *params)
{
    if (!params || !params->target) return 0;
    // Windows the dialog code already knows keep their ids; the others get
    // ids for this run only.
    dlg_window owner = params->owner ? dialog_id_of(params->owner) : 0;
    const bool own_owner = params->owner && !owner;
    if (own_owner) owner = (dlg_window)(uintptr_t)dialog_register(params->owner, nullptr, 0, 0, -1);
    dlg_window target = dialog_id_of(params->target);
    const bool own_target = !target;
    if (own_target)
        target = (dlg_window)(uintptr_t)dialog_register(params->target, nullptr, (uint64_t)(uintptr_t)owner, 0, DLG_CHILD_EDIT);
    const QString before = params->target->text();
    const bool shown = host_exp_open(target);
    const bool changed = shown && params->target->text() != before;
    // Ids registered above are dropped, the box before its owner; ids found beforehand stay
    // registered.
    if (own_target) dialog_forget(target);
    if (own_owner) dialog_forget(owner);
    return changed ? 1 : 0;
}
