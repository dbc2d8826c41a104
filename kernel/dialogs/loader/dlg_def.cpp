// Releasing a definition record, and the loader's state.
#include "kernel/dialogs/loader/dlg_def.h"

#include "kernel/interp/core/mem_block.h"

dlg_loader_state dlg_loader;

namespace {

// Frees the first n slots of an array of records and the slot after them,
// which holds a block whose END was never read.
template <class T, class F>
void free_slots(T **slots, int32_t count, int32_t max, F &&free_one)
{
    const int32_t last = count < max ? count : max - 1;
    for (int32_t i = 0; i <= last; ++i) {
        if (slots[i])
            free_one(slots[i]);
        slots[i] = nullptr;
    }
}

template <class T>
void free_lines(T *block, char **lines)
{
    for (int32_t j = 0; j < block->count; ++j) {
        mem_free(lines[j]);
        lines[j] = nullptr;
    }
    mem_free(block);
}

}  // namespace

void dlg_def_free(dlg_def *def)
{
    if (!def)
        return;
    free_slots(def->pages, def->page_count, DLG_PAGES_MAX, [](dlg_def_page *p) {
        for (int32_t j = 0; j < p->count; ++j)
            mem_free(p->controls[j].record);
        mem_free(p);
    });
    free_slots(def->scripts, def->script_count, DLG_SCRIPTS_MAX,
               [](dlg_def_script *s) { free_lines(s, s->lines); });
    free_slots(def->lists, def->list_count, DLG_LISTS_MAX, [](dlg_def_list *l) { free_lines(l, l->entries); });
    free_slots(def->programs, def->program_count, DLG_PROGRAMS_MAX,
               [](dlg_def_program *p) { free_lines(p, p->lines); });
    while (def->reader_count > 0) {
        textfile_close(def->readers[--def->reader_count]);
        def->readers[def->reader_count] = nullptr;
    }
    def->reader = nullptr;
    mem_free(def->line);
    def->line = nullptr;
    def->page_count = def->script_count = def->list_count = def->program_count = 0;
}
