#include "kernel/programs/programs_hooks.h"

#include "kernel/interp/core/err_msg.h"

programs_hooks programs_hook;

void programs_java_discard()
{
    if (programs_hook.java_discard) programs_hook.java_discard();
}

void programs_observation_base()
{
    if (programs_hook.observation_base) programs_hook.observation_base();
}

int programs_scalar_get_num(const char *name, double *out, bool report)
{
    return programs_hook.scalar_get_num ? programs_hook.scalar_get_num(name, out, report) : 111;
}

int programs_scalar_define_num(const char *name, double value)
{
    return programs_hook.scalar_define_num ? programs_hook.scalar_define_num(name, value) : 111;
}

int programs_serset_file_write(file_handle *h)
{
    return programs_hook.serset_file_write ? programs_hook.serset_file_write(h) : err_report(198);
}

int programs_serset_file_read(file_handle *h)
{
    return programs_hook.serset_file_read ? programs_hook.serset_file_read(h) : err_report(198);
}

void programs_plugin_matrix_slots(pg_callbacks *table, int major)
{
    if (programs_hook.plugin_matrix_slots) programs_hook.plugin_matrix_slots(table, major);
}
