// Neighbouring services of the do-file runner, as they answer while their
// subsystems are absent.
#include "kernel/interp/do_neighbours.h"

#include <initializer_list>

#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/nobj_store.h"

int32_t preserve_level()
{
    // preserve does not exist in this build, so no unit ever preserved.
    return 0;
}

int preserve_restore(int flag)
{
    (void)flag;
    return 0;
}

void level_end_results(int32_t temp_counter, int class_word)
{
    (void)temp_counter;
    (void)class_word;
    const int k = interp.local_kind;
    if (k < NOBJ_LOCAL_MACRO || k > NOBJ_LOCAL_MACRO_LAST)
        return;
    nobj_free_kind(k);
    // Pending return() macros, scalars and matrices of the level sit 64,
    // 128 and 192 kinds above its locals; with no r() store to publish to
    // they end with the level.
    for (int off : {64, 128, 192})
        if (k + off < NOBJ_KINDS)
            nobj_free_kind(k + off);
}

void trace_program_boundary(const char *name, const char *file, int depth, int end)
{
    // The trace's boundary lines come with the program subsystem's trace
    // settings (set tracedepth, the indent of nested programs), which this
    // build does not have; trace shows the program's lines only.
    (void)name;
    (void)file;
    (void)depth;
    (void)end;
}

void ret_set_macro(const char *name, const char *text, int attribute)
{
    (void)name;
    (void)text;
    (void)attribute;
}

int log_translate(int kind)
{
    // The translators are not part of this build: the subcommand is a
    // command that cannot be found.
    (void)kind;
    return err_report(199);
}
