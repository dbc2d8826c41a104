#include "ui/dialogs/exp_dialog.h"

int exp_dialog(exp_dialog_params *params)
{
    (void)params;
    return 0;
}
