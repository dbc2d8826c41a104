// Brace blocks under the current and the older rules.
#include "kernel/interp/flow/brace_block.h"

#include <cstring>

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"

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

    const block_saved saved = block_enter();
    int rc = 0;
    for (;;) {
        if (interp.break_flag) {
            interp.exec_switch = 0;
            rc = 1;
        }
        if (cmd_next_line(1, 0) != 0) {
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
        if (*p != '\0' && !run_line(saved, &rc))
            return 0;
    }
    return block_leave(saved, rc);
}

int block_run_braced_old()
{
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
        if (*skip_blanks(interp.cmdline) != '\0' && !run_line(saved, &rc))
            return 0;
        if (!more)
            break;
        if (cmd_next_line(1, 0) != 0)
            break;
    }
    return block_leave(saved, rc);
}

int cmd_brace_block(int arg)
{
    (void)arg;
    return interp.version >= 800 ? block_run_braced() : block_run_braced_old();
}
