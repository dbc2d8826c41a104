#include "kernel/interp/flow/program_hooks.h"

program_hooks program_hook;

void *stored_program_find(const char *name, const char *scope, int mode, int *kind_out)
{
    return program_hook.find ? program_hook.find(name, scope, mode, kind_out) : nullptr;
}

void *stored_program_find_visible(const char *name, const char *scope)
{
    return program_hook.find_visible ? program_hook.find_visible(name, scope, nullptr) : nullptr;
}

bool stored_program_drop(const char *name)
{
    return program_hook.drop ? program_hook.drop(name) : false;
}

int stored_program_define_body(const char *name, const char *first_line)
{
    return program_hook.define_body ? program_hook.define_body(name, first_line) : 9611;
}

const char *stored_program_properties(void *program)
{
    return program_hook.properties ? program_hook.properties(program) : "";
}

char stored_program_class_letter(const void *record)
{
    return program_hook.class_letter ? program_hook.class_letter(record) : 'n';
}

bool stored_program_sortpreserve(const void *record)
{
    return program_hook.sortpreserve ? program_hook.sortpreserve(record) : false;
}

void stored_program_kavu_members_drop(const char *scope)
{
    if (program_hook.kavu_members_drop && scope && *scope)
        program_hook.kavu_members_drop(scope);
}
