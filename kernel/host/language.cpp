// The desktop's entries to the command language's words and syntax.
#include "include/korva/host/language.h"

#include <cstring>

#include "kernel/expr/funcs/expr_functable.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/kavu/compiler/kvc_builtins.h"

// Answers the windows' questions about the command language from the kernel's own tables and
// parsers: whether a word is a function, whether a line has valid syntax, and whether a text is a
// usable name or number. The word lookups only read tables. host_lang_syntax_check is different,
// as it borrows the live interpreter context for the length of one parse and must give it back
// unchanged.
int host_lang_kavu_builtin(const char *word)
{
    // A missing word is reported as -1, so position 0 is a valid find. The lookup also takes
    // interp.version, so the answer can depend on the version in force.
    return word && *word && kvc_find_builtin(word, interp.version) != -1;
}

int host_lang_function(const char *word)
{
    // A word counts as a function if it is in the main table or is one of the special forms, which
    // are kept apart from it.
    return word && *word && (expr_func_find(expr_main_table, word) != nullptr || expr_form_find(word) != nullptr);
}

int host_lang_variadic_function(const char *word)
{
    return word && *word && expr_func_find(expr_variadic_table, word) != nullptr;
}

int host_lang_matscalar_function(const char *word)
{
    return word && *word && expr_func_find(expr_matscalar_table, word) != nullptr;
}

int host_lang_syntax_check(const char *line, int allow_if, int allow_in)
{
    syntax_ctx ctx {};
    // Nothing in the interpreter has been changed yet, so this return has nothing to restore.
    if (int rc = syntax_ctx_init(&ctx))
        return rc;
    // Everything except if and in is refused. With allow_if 1 and allow_in 0, a line such as "if
    // x>1" fits the settings and "in 1/5" does not.
    ctx.varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx.weight_setting = SYNTAX_NOT_ALLOWED;
    ctx.using_setting = SYNTAX_NOT_ALLOWED;
    ctx.exp_setting = SYNTAX_NOT_ALLOWED;
    ctx.options_setting = SYNTAX_NOT_ALLOWED;
    ctx.if_setting = allow_if ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx.in_setting = allow_in ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;

    // The parser reads the interpreter's own context, quietly; both are put
    // back whatever it finds.
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 5;
    parse_save saved;
    // Must come before parse_ctx_point turns the live context to the local text.
    parse_ctx_save(&interp.parse, &saved);
    char text[HOST_SYNTAX_TEXT_MAX + 1];
    // A null line is parsed as an empty one, and a longer line is cut to HOST_SYNTAX_TEXT_MAX
    // bytes. strncpy writes no final zero when the text fills that limit, so the next line sets
    // it.
    std::strncpy(text, line ? line : "", HOST_SYNTAX_TEXT_MAX);
    text[HOST_SYNTAX_TEXT_MAX] = '\0';
    parse_ctx_point(&interp.parse, text);
    const int rc = syntax_parse(&interp.parse, &ctx);
    // The context still points into text, which ends with this function. Without the restore the
    // interpreter would go on reading from a dead buffer.
    parse_ctx_restore(&interp.parse, &saved);
    interp.quiet_level = quiet;
    syntax_ctx_free(&ctx);
    return rc;
}

int host_lang_reserved_word(const char *name) { return name_is_reserved_word(name); }

int host_lang_integer_text(const char *text) { return int_text_check(text); }

int host_lang_number_text(const char *text, const char **exponent_letter)
{
    return num_text_check(text, exponent_letter);
}

double host_lang_hex_number(const char *text)
{
    // Starting from 0 gives a defined result even if the reader leaves x untouched.
    double x = 0;
    num_from_text(&x, text);
    return x;
}
int host_lang_name_check(const char *name, bool noisy) { return name_check(name, noisy); }
// ---- names ------------------------------------------------------------------

bool host_lang_name_make(char *text, bool keep_case) { return name_check_strict(text, keep_case); }

// as_word casts one enumeration to the other by number, so a verdict renumbered on one side alone
// would silently change its meaning.
static_assert(HOST_NAME_OK == (int)NAME_OK && HOST_NAME_INVALID == (int)NAME_INVALID &&
                  HOST_NAME_RESERVED == (int)NAME_RESERVED,
              "the door's verdicts are the kernel's");

namespace {

// The windows put the name into a command line as one word, where a
// backquote would begin a macro reference and the commands' word readers
// end the name at it: such a name never reaches a line.
host_name_verdict as_word(const char *name, name_verdict v)
{
    // Only an accepted name is searched, so the kernel's own refusals keep their verdicts. A
    // reserved word stays reserved, while a`b, if the rule lets it through, becomes
    // HOST_NAME_INVALID.
    if (v == NAME_OK && std::strchr(name, '`')) return HOST_NAME_INVALID;
    return (host_name_verdict)v;
}

}  // namespace

host_name_verdict host_name_rule_var(const char *name) { return as_word(name, name_rule_var(name)); }

host_name_verdict host_name_rule_label(const char *name) { return as_word(name, name_rule_label(name)); }

static_assert(HOST_NAME_MAX_CHARS == NAME_MAX_CHARS, "the door's name length is the kernel's");

bool host_lang_number_read(const char *text, double *out, bool allow_missing)
{
    // The kernel's reader returns zero for success, so the result is turned round to make true
    // mean that a number was read.
    return !num_text_to_double_opt(text, out, allow_missing);
}
