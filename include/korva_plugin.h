/* korva_plugin.h: the binary interface between Korva and a native plug-in.
 *
 * A plug-in is an ELF shared object (SysV AMD64 calling convention) that a
 * program declares with `program define name, plugin [using(file)]`. It
 * exports, with C linkage:
 *
 *   pginit       called once when the library is loaded; receives the
 *                address of the kernel's callback table and answers the
 *                interface version it was built for (KORVA_PLUGIN_VERSION);
 *   korva_call   called by `plugin call name [varlist] [if] [in] [, args]`
 *                with the argument count and the argument texts;
 *   korva_entry  (optional) called when the program's name is typed as a
 *                command; it reads its own arguments through pg_next_token;
 *   any other function without arguments, called by `plugin xeq name export`.
 *
 * The table's address never changes, but its contents are written anew
 * before every call into any plug-in: keep the pointer pginit receives and
 * read the slots during each call. pginit itself must not call back into
 * the kernel (the table holds nothing valid yet, or the entries of the last
 * call made to some plug-in).
 *
 * Conventions of the slots: integer results are 32-bit; "rc" is a kernel
 * return code, 0 for success; indexes are 1-based unless a slot says
 * otherwise; "i" is a position in the variable list of the call, "var" a
 * variable number of the dataset, "obs" an observation number. Every index
 * is checked: a read outside the dataset, the list or the matrix gives the
 * system missing value (0 for counts and flags, "" for texts) and a write
 * outside them stores nothing. Null pointers make a slot do nothing (the
 * name slots then answer 198).
 */
#ifndef KORVA_PLUGIN_H
#define KORVA_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Interface versions: major in the low 16 bits, minor in the high 16 bits.
 * Majors 1 to 3 are served; 1 and 2 get identical tables, 3 differs in
 * slots 37, 44, 46 and 52. */
#define KORVA_PLUGIN_VERSION(major, minor) \
    ((int32_t)(((uint32_t)(uint16_t)(minor) << 16) | (uint32_t)(uint16_t)(major)))
#define KORVA_PLUGIN_MAJOR 3
#define KORVA_PLUGIN_MINOR 0

/* Buffer sizes the slots write into (bytes, the terminating NUL counted). */
#define KORVA_PG_FORMAT_BUF 2048     /* slots 7 and 8: a formatted value is cut to fit */
#define KORVA_PG_TOKEN_BUF 5292      /* slot 9: one word of the command line */
#define KORVA_PG_STR_BUF_V2 245      /* slot 52, majors 1 and 2: at most 244 bytes */
#define KORVA_PG_STR_BUF 2047        /* slot 52, major 3: up to 2,046 bytes (binary strL) */
/* Slots 4 and 11 take the buffer's size from the caller (at least 1). */

/* Text cuts of slot 37 (pg_store_str). */
#define KORVA_PG_STORE_STR_MAX_V2 244
#define KORVA_PG_STORE_STR_MAX 2045

struct vlab_set; /* a value-label set of the kernel (slot 8) */

/* Slot 53: the version of the call in progress. */
typedef struct pg_version_slot {
    int16_t major;
    int16_t minor;
    int32_t unused;
} pg_version_slot;

/* Slot 18: the matsize setting in the first 4 bytes of the slot. */
typedef struct pg_int_slot {
    int32_t value;
    int32_t unused;
} pg_int_slot;

typedef struct pg_callbacks {
    /* Output and the window system. */
    int (*pg_display_kmcl)(const char *text);                         /*  0: text as KMCL; the Break flag */
    int (*pg_display)(const char *text);                              /*  1: text literally, current style; the Break flag */
    void (*pg_flush)(void);                                           /*  2: flush the output */
    void (*pg_set_style)(int level);                                  /*  3: 0 result, 1-2 text, 3 error, 4 command */
    int (*pg_read_line)(char *buf, int maxlen);                       /*  4: a typed line; 1 when empty, else 0 */
    int (*pg_poll)(void);                                             /*  5: periodic poll; the Break flag */
    int (*pg_poll_now)(void);                                         /*  6: pump pending messages now; the Break flag */
    /* Formatting and the command line. */
    char *(*pg_format)(char *buf, const char *fmt, double x);         /*  7: x by a display format; buf */
    char *(*pg_format_labeled)(char *buf, const char *fmt, double x,
                               const struct vlab_set *set);            /*  8: the same, x's label when it has one */
    char *(*pg_next_token)(char *buf, int kind);                      /*  9: next word; kind 1 full, 2 short, 3 no +/- */
    /* Macros and scalars. */
    int (*pg_macro_store)(const char *name, const char *value);       /* 10: "_x" is the caller's local x; "" deletes */
    int (*pg_macro_fetch)(const char *name, char *buf, int size);     /* 11: at most size - 1 bytes and a NUL */
    int (*pg_scalar_fetch)(const char *name, double *value);          /* 12: 111 absent, 109 a string scalar */
    int (*pg_scalar_store_ptr)(const char *name, const double *value);/* 13 */
    /* Global matrices (storage: 0 full, 1 symmetric in slot 16). */
    int (*pg_matrix_store)(const char *name, int symmetric, const double *src, int stride,
                           int r0, int r1, int c0, int c1);            /* 14: from a block of a row-major array */
    int (*pg_matrix_copy)(const char *name, double *dst, int stride); /* 15: into a row-major array */
    void (*pg_matrix_info)(const char *name, int info[4]);            /* 16: storage, entries, rows, columns */
    int (*pg_matrix_el0)(const char *name, int row, int col, double *value); /* 17: 0-based */
    pg_int_slot pg_matsize;                                           /* 18: data: matsize */
    /* The dataset. */
    double (*pg_data_var_fast)(int var, int obs);                     /* 19 */
    double (*pg_data_var)(int var, int obs);                          /* 20 */
    int (*pg_nobs)(void);                                             /* 21: saturates at 2,147,483,647 */
    int (*pg_nvars_dataset)(void);                                    /* 22 */
    double pg_missing;                                                /* 23: data: "." */
    int (*pg_is_missing)(double x);                                   /* 24 */
    int (*pg_var_lookup)(const char *name, int mode);                 /* 25: list entry of a variable; 0 when none */
    int (*pg_is_string)(int i);                                       /* 26 */
    void (*pg_abbrev_name)(char *name, double width);                 /* 27: abbreviate in place */
    volatile int32_t *pg_break;                                       /* 28: data: the Break flag's address */
    /* Numeric functions. */
    double (*pg_round)(double x, double unit);                        /* 29 */
    double (*pg_sqrt)(double x);                                      /* 30 */
    double (*pg_pow)(double x, double y);                             /* 31 */
    double (*pg_ln)(double x);                                        /* 32 */
    double (*pg_exp)(double x);                                       /* 33 */
    double (*pg_uniform)(void);                                       /* 34: the legacy uniform generator */
    /* Stores and the call's sample. */
    int (*pg_store_var_fast)(int var, int obs, double x);             /* 35: always 0 */
    int (*pg_store)(int i, int obs, double x);                        /* 36: 498 out of range */
    int (*pg_store_str)(int i, int obs, const char *text);            /* 37: into a str# variable; always 0 */
    int (*pg_if_true)(int obs);                                       /* 38 */
    int (*pg_in_first)(void);                                         /* 39 */
    int (*pg_in_last)(void);                                          /* 40 */
    int (*pg_nvars)(void);                                            /* 41: typed varlist length, else 0 */
    int (*pg_display_error)(const char *text);                        /* 42: error style; the Break flag */
    int (*pg_matrix_el)(const char *name, int i, int j, double *value);       /* 43: 111, 498, 503 */
    int (*pg_matrix_store_el)(const char *name, int i, int j, double x);      /* 44: 111, 498, 503 */
    int (*pg_matrix_el_fast)(const char *name, int i, int j, double *value);  /* 45: always 0 */
    int (*pg_matrix_store_el_fast)(const char *name, int i, int j, double x); /* 46 */
    int (*pg_data)(int i, int obs, double *value);                    /* 47: 498 out of range */
    int (*pg_data_fast)(int i, int obs, double *value);               /* 48: always 0 */
    int (*pg_matrix_cols)(const char *name);                          /* 49: 0 when none */
    int (*pg_matrix_rows)(const char *name);                          /* 50: 0 when none */
    int (*pg_scalar_store)(const char *name, double x);               /* 51 */
    int (*pg_str)(int i, int obs, char *buf);                         /* 52: a string value; always 0 */
    pg_version_slot pg_version;                                       /* 53: data: version of this call */
    int (*pg_is_strl)(int i);                                         /* 54 */
    int (*pg_strl_is_binary)(int i, int obs);                         /* 55 */
    int (*pg_strl_length)(int i, int obs);                            /* 56 */
    int (*pg_strl_read)(int i, int obs, char *buf, int len);          /* 57: bytes copied, or -1 */
} pg_callbacks;

#define KORVA_PG_SLOTS 58

#ifdef __cplusplus
static_assert(sizeof(pg_callbacks) == 8 * KORVA_PG_SLOTS, "the callback table is 58 slots of 8 bytes");
static_assert(offsetof(pg_callbacks, pg_matsize) == 8 * 18 && offsetof(pg_callbacks, pg_missing) == 8 * 23 &&
                  offsetof(pg_callbacks, pg_break) == 8 * 28 && offsetof(pg_callbacks, pg_version) == 8 * 53 &&
                  offsetof(pg_callbacks, pg_strl_read) == 8 * 57,
              "the data slots sit at their slot numbers");
#else
_Static_assert(sizeof(pg_callbacks) == 8 * KORVA_PG_SLOTS, "the callback table is 58 slots of 8 bytes");
_Static_assert(offsetof(pg_callbacks, pg_matsize) == 8 * 18 && offsetof(pg_callbacks, pg_missing) == 8 * 23 &&
                   offsetof(pg_callbacks, pg_break) == 8 * 28 && offsetof(pg_callbacks, pg_version) == 8 * 53 &&
                   offsetof(pg_callbacks, pg_strl_read) == 8 * 57,
               "the data slots sit at their slot numbers");
#endif

/* The exports of a plug-in. Define them with these signatures. */
#if defined(__GNUC__)
#define KORVA_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define KORVA_PLUGIN_EXPORT
#endif

KORVA_PLUGIN_EXPORT int32_t pginit(pg_callbacks *table);
KORVA_PLUGIN_EXPORT int korva_call(int argc, char *argv[]);
KORVA_PLUGIN_EXPORT int korva_entry(void);

/* The version text `which` shows for a plug-in file: put
 *   KORVA_PLUGIN_VERSION_TEXT("1.0.2 12jan2024");
 * at file scope once. */
#define KORVA_PLUGIN_VERSION_TEXT(text) \
    __attribute__((used)) static const char korva_plugin_version_marker[] = "pluginversionnumber*!" text

#ifdef __cplusplus
}
#endif

#endif /* KORVA_PLUGIN_H */
