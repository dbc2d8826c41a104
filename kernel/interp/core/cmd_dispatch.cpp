// The dispatcher: from the command word to a running command. Built-in
// words are matched by minimum abbreviation within their first-character
// group; other words are programs, plug-ins or ado-files.
#include "kernel/interp/core/cmd_dispatch.h"

#include <cstring>

#include "kernel/data/store/dsa_store.h"
#include "kernel/dialogs/dialog_state.h"
#include "kernel/interp/commands.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/interp/flow/brace_block.h"
#include "kernel/interp/flow/do_runner.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_cmd.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/disp.h"
#include "kernel/output/utf8_text.h"
#include "kernel/programs/cls/cls_cmd.h"
#include "kernel/programs/cls/cls_return.h"
#include "kernel/programs/program_lookup.h"
#include "kernel/winhost/commands.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr int KIND_PLUGIN = 31;
constexpr int PLUGIN_RECORD_SIZE = 5440;

// Runs an entry's handler with the extra behaviour the dispatcher adds.
int run_entry(const cmd_entry *e)
{
    switch (e->extra) {
    case EXTRA_RESULT_ZERO:
        e->handler(e->arg);
        return 0;
    case EXTRA_CHECK_ECLASS:
        if (e->handler(e->arg) == 0)
            return err_report(301);
        return 0;
    case EXTRA_KMCL_HEADER: {
        int rc = e->handler(e->arg);
        disp_kmcl_header();
        return rc;
    }
    case EXTRA_DI_G:
        return ksettings.di_g ? e->handler(e->arg) : 0;
    case EXTRA_MARK:
        if (par.processors != 1 && e->alt)
            return e->alt(e->arg);
        return e->handler(e->arg);
    case EXTRA_SYNTAX: {
        int rc = e->handler(e->arg);
        return rc ? rc : syntax_run_parse();
    }
    case EXTRA_NONE:
        break;
    }
    return e->handler(e->arg);
}

// Copies a token into the command word, cut to 128 bytes.
void set_command_word(const char *word)
{
    std::strncpy(interp.command_word, word, 128);
    interp.command_word[128] = '\0';
}

// Step 11: the word is not built in.
int program_lookup()
{
    const char *word = interp.command_word;
    int kind = 0;
    void *found = program_find(word, interp.program_scope, 3, &kind);
    if (found && kind == KIND_PLUGIN) {
        void *copy = mem_alloc(PLUGIN_RECORD_SIZE);
        if (!copy)
            return 909;
        std::memcpy(copy, found, PLUGIN_RECORD_SIZE);
        int rc = plugin_invoke(copy, PLUGIN_CALL_ENTRY, 0, nullptr);
        mem_free(copy);
        return rc;
    }
    if (found && kind == NOBJ_PROGRAM)
        return do_run(3, 0);
    if (int rc = ado_autoload("ado", 1))
        return rc;
    return do_run(3, 0);
}

// Skip mode: only block words run; every other word returns 0.
int dispatch_skip()
{
    const char *word = interp.command_word;
    if (word[0] == '{')
        return cmd_brace_block(0);  // counts the nesting of the block passed over
    const cmd_entry *e = cmd_find_skip_entry(word);
    if (!e)
        return 0;
    return run_entry(e);
}

}  // namespace

int cmd_dispatch_builtin()
{
    if (interp.shutdown) {
        interp.quit_request = 1;
        interp.exit_request = 1;
        return 0;
    }
    interp.committed_vars = (int32_t)dsa_sys.mirror.K;
    interp.use_clock = interp.use_clock >= 2147483646 ? 1 : interp.use_clock + 1;
    syntax_ctx_reset(&syntax_global);
    // A refused creation of a "_delete" temporary (maxvar full, say) ends
    // with the command that met it.
    varname_error_pending(0, false);
    matst.matrix_class = MAT_CLASS_EST;
    interp.output_level = 0;
    win_poll_now();

    const char *word = interp.command_word;
    if (word[0] == '\0' || word[0] == '*')
        return 0;
    if (!interp.exec_switch)
        return dispatch_skip();

    if (word[0] == '.') {
        if (word[1] == '\0') {
            // A line pasted with its ". " prompt runs as typed.
            const char *next = tok_next(&interp.parse, TOK_SEP_COMMAND);
            if (next[0] == '\0')
                return 0;
            set_command_word(next);
        } else {
            int rc = cls_dot_command();
            if (cls_return_pending())
                cls_clear_return();
            return rc;
        }
    }

    // "{" is a brace block; "!" is the shell.
    if (word[0] == '{')
        return cmd_brace_block(0);
    if (word[0] == '!')
        return cmd_shell(0);
    if (const cmd_entry *e = cmd_find_entry(word))
        return run_entry(e);
    return program_lookup();
}

int cmd_shell(int arg)
{
    (void)arg;
    // "shell !cmd" drops the "!"; any other first word belongs to the
    // command that the shell runs.
    parse_ctx *pc = &interp.parse;
    parse_save before;
    parse_ctx_save(pc, &before);
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (std::strcmp(t, "!") != 0)
        parse_ctx_restore(pc, &before);
    return cmd_winexec(1);
}

int cmd_ondot_block(int on)
{
    dlg.ondot_block_switch = on ? 1 : 0;
    return 0;
}

int cmd_gllamm_nom(int arg)
{
    (void)arg;
    return interp.break_flag;
}

int cmd_xtabond_outdated(int arg)
{
    (void)arg;
    interp.output_level = 3;
    disp_text("you are using an outdated version of xtabond\n");
    disp_text("    to update your ado-files, type -update ado- at the Korva prompt.\n");
    return 499;
}
