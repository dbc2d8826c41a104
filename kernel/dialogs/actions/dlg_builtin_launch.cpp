// The built-in commands that open the interface's own dialogs: the About
// box, the do-file chooser, the search and log dialogs, the Save As and
// Open choosers and the value-label manager. They take no argument and do
// nothing in batch mode.
#include "kernel/dialogs/commands.h"

#include <cstring>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"

namespace {

constexpr int RC_BATCH = 8002;

}  // namespace

int cmd_dlg_builtin_launch(int)
{
    if (ksettings.batch_mode) {
        // The message of the code is printed; the request fails with it.
        err_report(RC_BATCH);
        return RC_BATCH;
    }
    if (*tok_next(&interp.parse, DLG_SEP_FULL))
        return err_report(198);
    if (std::strcmp(interp.command_word, "labeldefine_dlg") != 0)
        return dlg_special_dialog(interp.command_word);
    // The interpreter is busy with this very command: the value-label
    // manager, which refuses to open while a command runs, is opened for it.
    const uint8_t busy = interp.busy, main_busy = interp.main_busy;
    interp.busy = interp.main_busy = 0;
    const int rc = dlg_special_dialog(interp.command_word);
    interp.busy = busy;
    interp.main_busy = main_busy;
    return rc;
}
