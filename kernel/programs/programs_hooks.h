// What the program and package layer asks of the areas above it, set by
// their registration routines; a null hook is what the program does
// without that area.
#pragma once

struct file_handle;
struct pg_callbacks;

struct programs_hooks {
    // Java classes are loaded afresh when next used (after a package
    // changed them, and by discard). Set by java_register; null: no Java.
    void (*java_discard)();
    // file write evaluates its expressions over the whole dataset. Set by
    // data_register; null: the observation range stays as it is.
    void (*observation_base)();
    // Global scalars, for file read and the plug-ins: a numeric scalar's
    // value (0; 109 for a string scalar, 111 for none, with messages when
    // report is set), and defining one (0 or 950). Set by
    // estimation_register; null: no scalar exists nor can be made (111).
    int (*scalar_get_num)(const char *name, double *out, bool report);
    int (*scalar_define_num)(const char *name, double value);
    // file sersetwrite and file sersetread: the current serset written
    // through the handle, or a serset stream read into a new current one.
    // Set by graphics_register; null: no such subcommand (198).
    int (*serset_file_write)(file_handle *h);
    int (*serset_file_read)(file_handle *h);
    // The plug-in slots of global matrices. Set by matrix_register; null:
    // the slots stay empty.
    void (*plugin_matrix_slots)(pg_callbacks *table, int major);
};

extern programs_hooks programs_hook;

// The calls through the hooks, doing nothing while a hook is not set.
void programs_java_discard();
void programs_observation_base();
int programs_scalar_get_num(const char *name, double *out, bool report);
int programs_scalar_define_num(const char *name, double value);
int programs_serset_file_write(file_handle *h);
int programs_serset_file_read(file_handle *h);
void programs_plugin_matrix_slots(pg_callbacks *table, int major);
