// The dialog runtime that opens dialogs is not part of this build: no
// dialog is ever open, so there is no ON_DOTPROMPT program to run.
#include "kernel/dialogs/dlg_dotprompt.h"

#include "kernel/dialogs/dialog_state.h"

void dlg_on_dotprompt()
{
    if (dlg.ondot_block_switch)
        return;
}
