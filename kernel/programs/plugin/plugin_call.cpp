// Calling native plug-ins. Every call writes the whole callback table for
// the plug-in's interface version first, so the table always describes the
// call in progress; the record copy, the argument array and the argument
// texts are locals of the call.
#include "kernel/programs/plugin/plugin_call.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/plugin/plugin_load.h"
#include "kernel/programs/plugin/plugin_slots.h"
#include "kernel/programs/store/program_store.h"
#include "platform/dynlib.h"

namespace {

pg_callbacks callback_table{};

using call_fn = int (*)(int, char **);
using entry_fn = int (*)();

inline bool compound_open(const char *p) { return p[0] == '`' && p[1] == '"'; }
inline bool compound_close(const char *p) { return p[0] == '"' && p[1] == '\''; }

// The end of a compound-quoted item whose opening mark is at p: the
// position of its closing mark, or null when the quotes never balance.
const char *compound_end(const char *p)
{
    int depth = 0;
    while (*p) {
        if (compound_open(p)) {
            ++depth;
            p += 2;
        } else if (compound_close(p)) {
            if (--depth == 0)
                return p;
            p += 2;
        } else {
            ++p;
        }
    }
    return nullptr;
}

// One argument item as text: quoted items lose their outer quotes,
// anything else is measured by plugin_arg_length.
void item_text(const char *item, const char **start, size_t *length)
{
    while (*item == ' ')
        ++item;
    if (item[0] == '"') {
        if (const char *close = std::strchr(item + 1, '"')) {
            *start = item + 1;
            *length = (size_t)(close - item - 1);
            return;
        }
    } else if (compound_open(item)) {
        if (const char *close = compound_end(item)) {
            *start = item + 2;
            *length = (size_t)(close - item - 2);
            return;
        }
    }
    *start = item;
    *length = (size_t)plugin_arg_length(item);
}

int version_refused(const plugin_program *p)
{
    char msg[160];
    std::snprintf(msg, sizeof msg, "plugin interface version is %d.%d.\n", p->major, p->minor);
    err_print(msg);
    std::snprintf(msg, sizeof msg, "This Korva only understands plugin interfaces up to %d.%d.\n",
                  PLUGIN_MAX_MAJOR, PLUGIN_MAX_MINOR);
    err_print(msg);
    return 9997;
}

}  // namespace

pg_callbacks *plugin_callbacks()
{
    return &callback_table;
}

void *plugin_find_visible(const char *name)
{
    void *global = nullptr;
    for (void *p = nobj_find(name, NOBJ_PLUGIN_PROGRAM, nullptr); p; p = nobj_next_same(p)) {
        const char *owner = static_cast<plugin_program *>(p)->scope;
        if (std::strcmp(owner, interp.program_scope) == 0)
            return p;
        if (owner[0] == '\0')
            global = p;
    }
    return global;
}

int plugin_arg_length(const char *text)
{
    const size_t whole = std::strlen(text);
    // The tokenizer only reads the text it is pointed at.
    parse_ctx pc;
    parse_ctx_point(&pc, const_cast<char *>(text));
    tok_next(&pc, TOK_SEP_COMMAND);
    const char *p = pc.position;
    while (*p == ' ')
        ++p;
    const size_t at = (size_t)(p - text);
    if (*p != '(')
        return (int)at;
    int depth = 1;
    ++p;
    while (*p) {
        if (compound_open(p)) {
            const char *close = compound_end(p);
            if (!close)
                return (int)whole;
            p = close + 2;
            continue;
        }
        if (*p == '"') {
            const char *close = std::strchr(p + 1, '"');
            if (!close)
                return (int)whole;
            p = close + 1;
            continue;
        }
        if (*p == '(' || *p == '[') {
            ++depth;
        } else if (*p == ')' || *p == ']') {
            if (--depth == 0)
                return (int)(p + 1 - text);
        }
        ++p;
    }
    return (int)whole;
}

int plugin_call_argv(int *argc, char **argv, char *buffer)
{
    const syntax_ctx &sc = syntax_global;
    const int n = sc.option_count;
    *argc = 0;
    argv[0] = nullptr;
    if (n == 0)
        return 0;
    if (n > PLUGIN_ARGS_MAX)
        return err_report(1003);
    size_t used = 0;
    for (int k = 0; k < n; ++k) {
        const char *start = nullptr;
        size_t length = 0;
        item_text(sc.options[k], &start, &length);
        if (used + length + 1 >= (size_t)PLUGIN_ARG_BYTES) {
            err_print("options too long\n");
            return 1003;
        }
        char *out = buffer + used;
        std::memcpy(out, start, length);
        while (length > 0 && out[length - 1] == ' ')
            --length;
        out[length] = '\0';
        argv[k] = out;
        used += length + 1;
    }
    *argc = n;
    argv[n] = nullptr;
    return 0;
}

int plugin_call_args()
{
    // 1. and 2. The program, by the scope rule.
    const char *name = tok_next(&interp.parse, TOK_SEP_COMMAND);
    void *found = *name ? plugin_find_visible(name) : nullptr;
    if (!found)
        return err_report(199);

    // 3. The call works on a copy of the record.
    plugin_program copy;
    std::memcpy(&copy, found, sizeof copy);

    // 4. varlist, if, in and arguments.
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc))
        return rc;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->by_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, sc))
        return rc;

    // 5. The argument vector.
    int argc = 0;
    char *argv[PLUGIN_ARGS_MAX + 1];
    char buffer[PLUGIN_ARG_BYTES];
    if (int rc = plugin_call_argv(&argc, argv, buffer))
        return rc;

    // 6.
    return plugin_invoke(&copy, PLUGIN_CALL_ARGS, argc, argv);
}

int plugin_invoke(void *record_copy, int kind, int argc, char **argv)
{
    const plugin_program *p = static_cast<const plugin_program *>(record_copy);

    // 1. Versions 1 to 3 only.
    if (p->major < 1 || p->major > PLUGIN_MAX_MAJOR)
        return version_refused(p);

    // 2. The table describes this call.
    pg_callbacks_fill(&callback_table, p->major, p->minor);

    // 3. The export (a word of the command line stays in the parse
    // context's token until the next read).
    const char *export_name = kind == PLUGIN_CALL_ENTRY ? "korva_entry"
                              : kind == PLUGIN_CALL_ARGS ? "korva_call"
                                                         : tok_next(&interp.parse, TOK_SEP_STRING);

    // 4.
    if (!p->handle)
        return 9999;

    // 5. Plug-in output starts in the text style.
    interp.output_level = 1;
    disp_set_style();

    // 6. and 7.
    void *fn = plat_dynlib_symbol(p->handle, export_name);
    if (!fn)
        return 9998;
    if (kind == PLUGIN_CALL_ARGS) {
        static char *no_args[1] = {nullptr};
        return reinterpret_cast<call_fn>(fn)(argc, argv ? argv : no_args);
    }
    return reinterpret_cast<entry_fn>(fn)();
}
