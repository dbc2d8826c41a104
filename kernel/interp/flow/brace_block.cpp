// Brace blocks under the current and the older rules.
#include "kernel/interp/flow/brace_block.h"

#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "platform/stack_room.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char *skip_blanks(const char *p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

void print_error(const char *text)
{
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    disp_text(text);
}

// Blocks open one inside the other (loop bodies, if and else blocks,
// plain braces, skipped ones too): each is a few frames of the runner on
// the stack, so their nesting is bounded, and a block is refused as well
// when the stack is running out (a small stack limit, larger frames).
int open_blocks = 0;
static_assert(BLOCK_NESTING_MAX == 1000, "the refusal's message names the bound");

struct open_block {
    open_block() { ++open_blocks; }
    ~open_block() { --open_blocks; }
};

// A block is refused while the stack can no longer hold it and the work of
// its lines: the commands inside it keep the usual reserve below their own
// frames (an expression refuses to go on within it), so a block needs that
// reserve twice over.
bool block_refused()
{
    return open_blocks >= BLOCK_NESTING_MAX || plat_stack_room() < 2 * plat_stack_reserve();
}

bool opens_block(const char *text)
{
    const char *last = nullptr;
    for (const char *p = text; *p; ++p)
        if (!is_blank(*p))
            last = p;
    return last && *last == '{';
}

// A refused block: its message, and its lines up to the matching close
// brace read and passed over without a level for each block inside it, so
// that none of them runs and the enclosing blocks stay balanced. Under
// the current rules a line ending in an open brace opens a block and one
// beginning with a close brace ends one; under the older rules every
// brace outside double quotes counts.
int refuse_block(bool old, int open)
{
    print_error(open_blocks >= BLOCK_NESTING_MAX ? "blocks nested too deeply: at most 1000 may be open one inside another\n"
                                                 : "blocks nested too deeply: too little stack is left for another\n");
    const int rc = err_report(1000);
    const uint8_t saved = interp.exec_switch;
    interp.exec_switch = 0;
    while (open > 0) {
        if (cmd_next_block_line() != 0)
            break;
        const char *p = skip_blanks(interp.cmdline);
        if (!old) {
            if (*p == '}')
                --open;
            else if (opens_block(p))
                ++open;
            continue;
        }
        bool quoted = false;
        for (; *p && open > 0; ++p) {
            if (*p == '"')
                quoted = !quoted;
            else if (!quoted && *p == '{')
                ++open;
            else if (!quoted && *p == '}')
                --open;
        }
    }
    interp.exec_switch = saved;
    return rc;
}

// The braces of the old-rules block line after its open brace: how many
// blocks are open at its end (the block itself is 1).
int open_after_brace(const char *text)
{
    int open = 1;
    bool quoted = false;
    const char *brace = std::strchr(text, '{');
    for (const char *p = brace ? brace + 1 : text; *p && open > 0; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p == '{')
            ++open;
        else if (!quoted && *p == '}')
            --open;
    }
    return open;
}

// What a block saves on entry and puts back on its way out.
struct block_saved {
    uint8_t exec_switch;
    uint8_t loop_exit;
    uint8_t last_condition;
};

block_saved block_enter()
{
    return {interp.exec_switch, interp.loop_exit, interp.last_condition};
}

// The execution switch goes back to its value at entry, except when a
// continue was asked inside the block: then the enclosing loop goes on
// passing over its lines.
int block_leave(const block_saved &s, int rc)
{
    if (!(s.loop_exit == 0 && interp.loop_exit != 0))
        interp.exec_switch = s.exec_switch;
    interp.last_condition = s.last_condition;
    return rc;
}

// Runs the current line. False when input is over for the block's unit:
// the exit request is set again so that the enclosing unit ends too.
bool run_line(const block_saved &s, int *rc)
{
    if (cmd_execute_line() == 0) {
        interp.exit_request = 1;
        interp.exec_switch = s.exec_switch;
        return false;
    }
    if (interp.last_rc != 0) {
        interp.exec_switch = 0;
        *rc = interp.last_rc;
    }
    return true;
}

}  // namespace

int block_brace_error(const char *which)
{
    print_error("program error:  code follows on the same line as ");
    print_error(which);
    print_error(" brace\n");
    return 198;
}

int block_run_braced()
{
    const char *after = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (after[0] != '\0')
        return block_brace_error("open");
    if (block_refused())
        return refuse_block(false, 1);

    const open_block level;
    const block_saved saved = block_enter();
    int rc = 0;
    for (;;) {
        if (interp.break_flag) {
            interp.exec_switch = 0;
            rc = 1;
        }
        if (cmd_next_block_line() != 0) {
            if (rc == 0) {
                print_error("program error:  matching close brace not found\n");
                rc = 198;
            }
            break;
        }
        const char *p = skip_blanks(interp.cmdline);
        if (*p == '}') {
            if (*skip_blanks(p + 1) != '\0')
                rc = block_brace_error("close");
            break;
        }
        // A refused typed line is empty, and fails as a line of its own.
        if ((*p != '\0' || line_refusal()) && !run_line(saved, &rc))
            return 0;
    }
    return block_leave(saved, rc);
}

int block_run_braced_old()
{
    if (block_refused())
        return refuse_block(true, open_after_brace(interp.cmdline));
    const open_block level;
    // The block's first line is the current line with its open brace
    // blanked out.
    if (char *brace = std::strchr(interp.cmdline, '{'))
        *brace = ' ';
    const block_saved saved = block_enter();
    int rc = 0;
    bool more = true;
    for (;;) {
        if (interp.break_flag) {
            interp.exec_switch = 0;
            rc = 1;
        }
        // An inner block's open brace is left for the inner command; a
        // close brace outside double quotes ends the line and the block.
        bool quoted = false;
        for (char *p = interp.cmdline; *p; ++p) {
            if (*p == '"') {
                quoted = !quoted;
            } else if (!quoted && *p == '{') {
                break;
            } else if (!quoted && *p == '}') {
                *p = '\0';
                more = false;
                break;
            }
        }
        parse_ctx_point(&interp.parse, interp.cmdline);
        if ((*skip_blanks(interp.cmdline) != '\0' || line_refusal()) && !run_line(saved, &rc))
            return 0;
        if (!more)
            break;
        if (cmd_next_block_line() != 0)
            break;
    }
    return block_leave(saved, rc);
}

int cmd_brace_block(int arg)
{
    (void)arg;
    return interp.version >= 800 ? block_run_braced() : block_run_braced_old();
}
