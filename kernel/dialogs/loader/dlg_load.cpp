// Loading a dialog: the parse of its definition, the refusal of a
// SYNCHRONOUS_ONLY dialog while the interpreter is busy, the listing under
// debug, the object tree and the entry in the loaded-dialog table.
#include "kernel/dialogs/loader/dlg_def.h"

#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/loader/dlg_dump.h"
#include "kernel/dialogs/objects/dlg_objects.h"
#include "kernel/dialogs/objects/dlg_table.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_item.h"

namespace {

// The busy flag and the cursor for the time of a load.
struct load_scope {
    uint8_t busy;
    load_scope() : busy(interp.main_busy)
    {
        interp.main_busy = 1;
        dlg_set_cursor(DLG_CURSOR_WAIT);
    }
    ~load_scope()
    {
        interp.main_busy = busy;
        dlg_set_cursor(DLG_CURSOR_ARROW);
    }
};

}  // namespace

int dlg_load_definition(dlg_def *def, bool dump, bool check_busy, bool child, const char *message)
{
    load_scope scope;
    if (int rc = dlg_read_definition(def, child))
        return rc;
    if (def->synchronous_only && check_busy && (scope.busy || interp.busy)) {
        dlg_def_free(def);
        return 9100;
    }
    if (dump)
        dlg_def_dump(def);
    int rc = dlg_objects_from_definition(def, check_busy ? 1 : 0, message);
    if (rc) {
        // The object goes, and with it its entry when the dialog was
        // loaded before, so that the table never names a missing object
        // (an entry without its object would never be chosen to make room).
        const int entry = dlg_table_find(def->dialog_name);
        if (entry >= 0)
            dlg_table_drop(entry);
        else
            cls_drop_global(def->dialog_name, false);
    } else {
        rc = dlg_table_register(def->dialog_name);
    }
    dlg_def_free(def);
    return rc;
}
