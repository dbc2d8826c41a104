// The windows of a dialog's life, through the hooks of the start-up and
// the teardown.
#include "kernel/dialogs/objects/dlg_life.h"

dlg_life_hooks dlg_life;

dlg_window create_resource(cls_item *dialog, dlg_window parent, int center)
{
    return dlg_life.create_resource ? dlg_life.create_resource(dialog, parent, center) : nullptr;
}

int dlg_destroy(cls_item *dialog, int how)
{
    return dlg_life.destroy ? dlg_life.destroy(dialog, how) : 0;
}
