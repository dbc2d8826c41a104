// _ondot_block and _ondot_unblock.
#include "kernel/dialogs/commands.h"

#include "kernel/dialogs/dialog_state.h"

int cmd_ondot_block(int on)
{
    dlg.ondot_block_switch = on ? 1 : 0;
    return 0;
}
