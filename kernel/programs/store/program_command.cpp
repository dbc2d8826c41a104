// The dispatcher's road for a word that is not built in.
#include "kernel/programs/store/program_command.h"

#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/flow/do_runner.h"
#include "kernel/programs/cls/cls_cmd.h"
#include "kernel/programs/cls/cls_return.h"
#include "kernel/programs/plugin/plugin_call.h"
#include "kernel/programs/store/program_lookup.h"

namespace {

constexpr int KIND_PLUGIN = 31;
constexpr int PLUGIN_RECORD_SIZE = 5440;

}  // namespace

int program_member_command()
{
    int rc = cls_dot_command();
    // The code is taken first, so clearing a pending return does not change what the caller gets.
    if (cls_return_pending())
        cls_clear_return();
    return rc;
}

int program_command()
{
    const char *word = interp.command_word;
    int kind = 0;
    void *found = program_find(word, interp.program_scope, 3, &kind);
    if (found && kind == KIND_PLUGIN) {
        // The call works on its own copy of the record, freed once the result is in rc; with no
        // memory for it the command ends with 909.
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
    // Reached when the word is not found or names another kind of object; a nonzero code from the
    // load ends the command before do_run.
    if (int rc = ado_autoload("ado", 1))
        return rc;
    return do_run(3, 0);
}
