/* A native plug-in for the tests, built once per interface version
 * (PLUGIN_VERSION: major in the low 16 bits, minor in the high 16 bits).
 * pginit keeps the callback table's address; korva_call runs the action
 * its first argument names or, for any other first argument, shows its
 * arguments; korva_entry (left out when NO_ENTRY is defined) shows the
 * words of its command line; the other exports are for plugin xeq. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "include/korva_plugin.h"

KORVA_PLUGIN_VERSION_TEXT("test plug-in 1.4 (interface " PLUGIN_VERSION_NAME ")");

static pg_callbacks *kv;

int32_t pginit(pg_callbacks *table)
{
    kv = table;
    return (int32_t)(PLUGIN_VERSION);
}

static void say(const char *text)
{
    kv->pg_display(text);
}

static void sayf(const char *format, double x)
{
    char text[256];
    snprintf(text, sizeof text, format, x);
    say(text);
}

static void say_arg(const char *format, const char *arg)
{
    char text[6000];
    snprintf(text, sizeof text, format, arg);
    say(text);
}

static double num(const char *text)
{
    return text ? strtod(text, NULL) : 0;
}

/* args: the argument count and each text between brackets. */
static int show_args(int argc, char *argv[])
{
    sayf("argc=%g\n", argc);
    for (int k = 0; k < argc; ++k)
        say_arg("[%s]\n", argv[k]);
    return 0;
}

/* argc: the argument count and the bytes of all texts. */
static int count_args(int argc, char *argv[])
{
    size_t bytes = 0;
    for (int k = 0; k < argc; ++k)
        bytes += strlen(argv[k]);
    char text[100];
    snprintf(text, sizeof text, "argc=%d bytes=%zu\n", argc, bytes);
    say(text);
    return 0;
}

/* ver: the version of the call from slot 53 and matsize from slot 18. */
static int version(void)
{
    char text[100];
    snprintf(text, sizeof text, "version %d.%d matsize %d\n", kv->pg_version.major, kv->pg_version.minor,
             kv->pg_matsize.value);
    say(text);
    return 0;
}

/* sample: the call's variables, range and if; the sum of the first
 * variable over the observations the condition keeps. */
static int sample(void)
{
    double sum = 0, x = 0;
    int kept = 0;
    for (int obs = kv->pg_in_first(); obs <= kv->pg_in_last(); ++obs) {
        if (!kv->pg_if_true(obs))
            continue;
        ++kept;
        if (kv->pg_data(1, obs, &x) == 0 && !kv->pg_is_missing(x))
            sum += x;
    }
    char text[200];
    snprintf(text, sizeof text, "nvars=%d first=%d last=%d kept=%d sum=%g rc(data 0)=%d\n", kv->pg_nvars(),
             kv->pg_in_first(), kv->pg_in_last(), kept, sum, kv->pg_data(0, 1, &x));
    say(text);
    return 0;
}

/* setmac NAME [VALUE]: a macro; getmac NAME: its value. */
static int set_macro(int argc, char *argv[])
{
    return kv->pg_macro_store(argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "");
}

static int get_macro(int argc, char *argv[])
{
    char value[200];
    int rc = kv->pg_macro_fetch(argc > 1 ? argv[1] : "", value, sizeof value);
    say_arg("macro=[%s]\n", value);
    return rc;
}

/* scalar NAME VALUE: a numeric scalar, read back. */
static int set_scalar(int argc, char *argv[])
{
    double back = 0;
    int rc = kv->pg_scalar_store(argv[1], num(argv[2]));
    if (rc == 0)
        rc = kv->pg_scalar_fetch(argv[1], &back);
    sayf("scalar=%g\n", back);
    return rc;
}

/* mksym NAME: a symmetric 2 x 2 matrix (1, 2 \ 2, 3) by slot 14. */
static int make_symmetric(int argc, char *argv[])
{
    static const double src[4] = {1, 2, 2, 3};
    return kv->pg_matrix_store(argc > 1 ? argv[1] : "", 1, src, 2, 0, 1, 0, 1);
}

/* sym NAME: element (1,2) of a 2 x 2 matrix set to 9 by slot 44 and
 * element (2,2) to 7 by slot 46; then its storage and both off-diagonal
 * elements. */
static int symmetric_store(int argc, char *argv[])
{
    const char *name = argc > 1 ? argv[1] : "";
    int info[4];
    double a = 0, b = 0;
    int rc = kv->pg_matrix_store_el(name, 1, 2, 9);
    if (rc == 0)
        rc = kv->pg_matrix_store_el_fast(name, 2, 2, 7);
    kv->pg_matrix_info(name, info);
    kv->pg_matrix_el(name, 1, 2, &a);
    kv->pg_matrix_el(name, 2, 1, &b);
    char text[200];
    snprintf(text, sizeof text, "storage=%d m12=%g m21=%g rows=%d cols=%d\n", info[0], a, b,
             kv->pg_matrix_rows(name), kv->pg_matrix_cols(name));
    say(text);
    return rc;
}

/* putstr OBS LENGTH: a text of LENGTH letters into the first variable of
 * the list at OBS by slot 37, read back by slot 52. */
static int put_string(int argc, char *argv[])
{
    static char text[3000], back[KORVA_PG_STR_BUF];
    int obs = (int)num(argv[1]), length = (int)num(argv[2]);
    if (length < 0 || length >= (int)sizeof text)
        return 198;
    memset(text, 'a', (size_t)length);
    text[length] = '\0';
    kv->pg_store_str(1, obs, text);
    kv->pg_str(1, obs, back);
    sayf("stored=%g\n", (double)strlen(back));
    return 0;
}

/* stores: slot 36 of 200, -5.5 and .c into observations 1 to 3 of the
 * first variable of the list, each read back by slot 47. */
static int stores(void)
{
    /* .c: the missing value "." with the code 3 in bits 40 to 47 */
    union { double d; uint64_t u; } dot_c;
    dot_c.d = kv->pg_missing;
    dot_c.u += (uint64_t)3 << 40;
    double values[3] = {200.0, -5.5, dot_c.d};
    double back = 0;
    char text[KORVA_PG_FORMAT_BUF];
    for (int k = 0; k < 3; ++k) {
        kv->pg_store(1, k + 1, values[k]);
        kv->pg_data(1, k + 1, &back);
        kv->pg_format(text, "%9.0g", back);
        say_arg("[%s]\n", text);
    }
    return 0;
}

int korva_call(int argc, char *argv[])
{
    const char *action = argc > 0 ? argv[0] : "";
    if (strcmp(action, "argc") == 0)
        return count_args(argc, argv);
    if (strcmp(action, "mksym") == 0)
        return make_symmetric(argc, argv);
    if (strcmp(action, "ver") == 0)
        return version();
    if (strcmp(action, "sample") == 0)
        return sample();
    if (strcmp(action, "setmac") == 0)
        return set_macro(argc, argv);
    if (strcmp(action, "getmac") == 0)
        return get_macro(argc, argv);
    if (strcmp(action, "scalar") == 0 && argc > 2)
        return set_scalar(argc, argv);
    if (strcmp(action, "sym") == 0)
        return symmetric_store(argc, argv);
    if (strcmp(action, "putstr") == 0 && argc > 2)
        return put_string(argc, argv);
    if (strcmp(action, "stores") == 0)
        return stores();
    if (strcmp(action, "fail") == 0)
        return argc > 1 ? (int)num(argv[1]) : 459;
    return show_args(argc, argv);
}

#ifndef NO_ENTRY
/* The words of the rest of the command line, read with slot 9. */
int korva_entry(void)
{
    char word[KORVA_PG_TOKEN_BUF];
    say("entry:");
    for (;;) {
        kv->pg_next_token(word, 1);
        if (!word[0])
            break;
        say_arg(" [%s]", word);
    }
    say("\n");
    return 0;
}
#endif

/* plugin xeq name hello */
KORVA_PLUGIN_EXPORT int hello(void)
{
    say("hello from an export\n");
    return 0;
}

/* plugin xeq name readline word...: a line read from the console by slot
 * 4, then the next word of the plug-in's own command line. */
KORVA_PLUGIN_EXPORT int readline(void)
{
    char line[100], word[KORVA_PG_TOKEN_BUF];
    int empty = kv->pg_read_line(line, sizeof line);
    kv->pg_next_token(word, 1);
    say_arg("line=[%s]", line);
    sayf(" empty=%g", empty);
    say_arg(" next=[%s]\n", word);
    return 0;
}
