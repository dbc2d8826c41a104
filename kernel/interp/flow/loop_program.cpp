// Loops typed at the prompt or read from a do-file: the loop line and the
// lines up to its matching close brace are collected into a temporary
// program "%dwhile", which then runs as the current program so that the
// loop handlers can step through its lines by index. The program is
// dropped when the loop ends.
#include "kernel/interp/flow/block_flow.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/flow/brace_block.h"
#include "kernel/interp/flow/program_hooks.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr int LOOP_PROGRAMS_MAX = 999;

// The program identity the temporary program replaces while it runs.
struct identity {
    char name[129];
    char scope[129];
    int32_t line_index;
    int32_t line_count;
    void *running_program;
    uint64_t programs_freed;   // the store's count when running_program was taken
    uint8_t from_program;
    uint8_t private_lookup;
};

identity identity_save()
{
    identity s{};
    std::memcpy(s.name, interp.program_name, sizeof s.name);
    std::memcpy(s.scope, interp.program_scope, sizeof s.scope);
    s.line_index = interp.line_index;
    s.line_count = interp.line_count;
    s.running_program = interp.running_program;
    s.programs_freed = nobj_programs_freed();
    s.from_program = interp.from_program;
    s.private_lookup = interp.private_lookup;
    return s;
}

void identity_restore(const identity &s)
{
    std::memcpy(interp.program_name, s.name, sizeof s.name);
    std::memcpy(interp.program_scope, s.scope, sizeof s.scope);
    interp.line_index = s.line_index;
    interp.line_count = s.line_count;
    // Freed programs may include the caller's (set maxvar makes every
    // object again elsewhere): the line reader then finds it by name.
    interp.running_program = s.programs_freed == nobj_programs_freed() ? s.running_program : nullptr;
    interp.from_program = s.from_program;
    interp.private_lookup = s.private_lookup;
}

}  // namespace

int loop_program_run(int is_loop)
{
    (void)is_loop;
    // 1. A loop word that came out of a macro expansion cannot be
    // collected: its lines were never seen unexpanded.
    if (interp.line_expanded) {
        interp.output_level = 3;
        disp_set_style();
        disp_text(interp.command_word);
        disp_text(" command may not result from a macro expansion ");
        disp_text("interactively or in do files\n");
        return 198;
    }
    // 2. Nesting.
    if (interp.loop_program_depth >= LOOP_PROGRAMS_MAX)
        return err_report(198);
    // 3. The open brace must be there; under the current rules it ends
    // the line.
    if (interp.version >= 800) {
        if (int rc = block_brace_rule(interp.parse.position))
            return rc;
    } else if (!block_find_brace(interp.parse.position, 1)) {
        return 100;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%dwhile", interp.loop_program_depth + 1);

    // 4. Collect the loop line and its body. The loop line is taken from
    // its loop word on: the prefixes before it (capture, noisily,
    // quietly) are in force already around this run, and run again from
    // the temporary program a capture there would swallow the loop's code,
    // leaving the outer capture a 0 to store.
    std::string first_line = std::string(interp.command_word) + interp.parse.position;
    if (int rc = stored_program_define_body(name, first_line.c_str()))
        return rc;
    ++interp.loop_program_depth;

    // 5. Run it as the current program.
    const identity saved = identity_save();
    std::snprintf(interp.program_name, sizeof interp.program_name, "%s", name);
    interp.running_program = nullptr;
    interp.line_index = 0;
    interp.from_program = 1;
    interp.private_lookup = 0;
    void *prog = stored_program_find(name, interp.program_scope, 1);
    int rc = 0;
    if (!prog) {
        rc = 9611;
    } else {
        program_cache_fields *pf = static_cast<program_cache_fields *>(prog);
        pf->running = 1;
        // 6. Its lines until the end, Break or a failing command.
        for (;;) {
            if (cmd_next_line(1, 0) != 0)
                break;
            if (cmd_execute_line() == 0) {
                // A line ended input: the unit the loop was typed in ends.
                interp.exit_request = 1;
                break;
            }
            if (interp.last_rc != 0) {
                rc = interp.last_rc;
                break;
            }
            if (interp.break_flag) {
                rc = 1;
                break;
            }
        }
    }

    // 7. Back to the caller; the temporary program goes.
    identity_restore(saved);
    if (void *p = stored_program_find(name, interp.program_scope, 1)) {
        static_cast<program_cache_fields *>(p)->running = 0;
        nobj_free(p);
    }
    --interp.loop_program_depth;
    return rc;
}
