// browse and edit: the kernel's side of the Data Editor commands. In batch
// mode there is no editor to open, and the request is ignored before the
// line is read. A host with a Data Editor takes the command through its
// app_link hook; a host without one (the terminal) still reads the
// arguments, so that a mistyped varlist or option is reported as such, and
// then answers as batch mode does.
#include "kernel/winhost/window/browse_cmd.h"

#include <cctype>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/app_link.h"

namespace {

bool rest_has_text(const parse_ctx *pc)
{
    for (const char *p = pc->position; p && *p; ++p)
        if (!std::isspace((unsigned char)*p)) return true;
    return false;
}

}  // namespace

int browse_parse_arguments(int *show_labels)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    parse_ctx tok{};
    const int labels = opt_switch(&tok, sc, "label", 3, 1);
    if (show_labels) *show_labels = labels;
    return opt_report_leftover(&tok, sc);
}

int cmd_browse_edit(int mode)
{
    if (ksettings.batch_mode) return err_report(8002);
    const int has_args = rest_has_text(&interp.parse) ? 1 : 0;
    if (app_link.data_editor) return app_link.data_editor(mode, has_args);
    if (has_args)
        if (int rc = browse_parse_arguments(nullptr)) return rc;
    return err_report(8002);
}
