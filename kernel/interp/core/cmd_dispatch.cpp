// The dispatcher: from the command word to a running command. Built-in
// words are matched by minimum abbreviation within their first-character
// group; other words are programs, plug-ins or ado-files, which the areas
// above run through the dispatcher's hooks.
#include "kernel/interp/core/cmd_dispatch.h"

#include <cstddef>
#include <cstring>

#include "kernel/interp/core/alloc_refusal.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"

dispatch_hooks dispatch_hook = {};

namespace {

// The return code of a word that nothing runs.
constexpr int RC_UNRECOGNIZED = 199;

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
        return dispatch_hook.di_g_on && dispatch_hook.di_g_on() ? e->handler(e->arg) : 0;
    case EXTRA_MARK:
        if (par.processors != 1 && e->alt)
            return e->alt(e->arg);
        return e->handler(e->arg);
    case EXTRA_SYNTAX: {
        int rc = e->handler(e->arg);
        if (rc || !dispatch_hook.syntax_parse)
            return rc;
        return dispatch_hook.syntax_parse();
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

int brace_block()
{
    return dispatch_hook.brace_block ? dispatch_hook.brace_block(0) : RC_UNRECOGNIZED;
}

// Skip mode: only block words run; every other word returns 0.
int dispatch_skip()
{
    const char *word = interp.command_word;
    if (word[0] == '{')
        return brace_block();  // counts the nesting of the block passed over
    const cmd_entry *e = cmd_find_skip_entry(word);
    if (!e)
        return 0;
    return run_entry(e);
}

int dispatch_line()
{
    if (interp.shutdown) {
        interp.quit_request = 1;
        interp.exit_request = 1;
        return 0;
    }
    if (dispatch_hook.reset_language)
        dispatch_hook.reset_language();
    interp.use_clock = interp.use_clock >= 2147483646 ? 1 : interp.use_clock + 1;
    if (dispatch_hook.reset_matrix)
        dispatch_hook.reset_matrix();
    interp.output_level = 0;
    win_poll_now();

    const char *word = interp.command_word;
    if (word[0] == '\0' || word[0] == '*')
        return 0;
    if (!interp.exec_switch)
        return dispatch_skip();

    if (word[0] == '.') {
        if (word[1] == '\0') {
            // A line pasted with its ". " prompt runs as typed: a comment
            // stays a comment.
            const char *next = tok_next(&interp.parse, TOK_SEP_COMMAND);
            if (next[0] == '\0' || next[0] == '*')
                return 0;
            set_command_word(next);
        } else {
            return dispatch_hook.member_command ? dispatch_hook.member_command() : RC_UNRECOGNIZED;
        }
    }

    // "{" is a brace block; "!" is the shell.
    if (word[0] == '{')
        return brace_block();
    if (word[0] == '!')
        return dispatch_hook.shell ? dispatch_hook.shell(0) : RC_UNRECOGNIZED;
    if (const cmd_entry *e = cmd_find_entry(word))
        return run_entry(e);
    return dispatch_hook.not_built_in ? dispatch_hook.not_built_in() : RC_UNRECOGNIZED;
}

}  // namespace

int cmd_dispatch_builtin()
{
    // The handler's boundary: memory the library could not give ends the
    // command with r(909), never the session. The work buffers it took
    // (last in, first out) are given back, as its own returns would have.
    const ptrdiff_t work_used = interp.workbuf.base ? interp.workbuf.top - interp.workbuf.base : 0;
    try {
        return dispatch_line();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    if (interp.workbuf.base)
        interp.workbuf.top = interp.workbuf.base + work_used;
    return alloc_refused();
}
