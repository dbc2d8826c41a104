// notes_dlg: the notes dialog of one variable.
#include "kernel/winhost/window/notes_dlg.h"

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/app_link.h"

namespace {
// The longest variable name taken from the command line, in bytes; a longer word is cut to this
// before the lookup.
constexpr size_t WORD_MAX = 128;
}

void gui_notes_dialog(const char *varname)
{
    if (app_link.main_frame && app_link.notes_dialog)
        app_link.notes_dialog(varname ? varname : "");
}

int cmd_notes_dlg(int)
{
    // Without a current dataset the count is taken as 0, so the mirror is not read.
    const int K = dsa_sys.cur ? static_cast<int>(dsa_sys.mirror.K) : 0;
    if (K == 0) {
        err_print("no variables defined\n");
        return 111;
    }
    std::string word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word.size() > WORD_MAX)
        word.resize(WORD_MAX);
    // Without a name the dialog opens on the first variable.
    int v = 1;
    if (!word.empty()) {
        // A negative result is an error code with its sign turned, returned as it is. A result
        // above K means that no variable was found.
        v = varname_lookup(word.c_str(), 1, false, dsa_sys.mirror.nam, K);
        if (v < 0)
            return -v;
        if (v > K)
            return err_variable_not_found(word.c_str());
    }
    // Anything after the name is refused before the dialog opens, but an unknown name is reported
    // first.
    const std::string more = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (!more.empty())
        return err_report(198);
    // Names lie in slots of equal size and v counts from 1, so variable 3 starts two slots into
    // the table.
    gui_notes_dialog(dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT);
    return 0;
}
