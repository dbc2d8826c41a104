// The word classifiers of the do-file editor's lexer.
#include "kernel/winhost/doedit/doedit_words.h"

#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_builtins.h"

void DoWordList::Set(const char *text)
{
    words_.clear();
    if (!text)
        return;
    const char *p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        const char *w = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        if (p > w)
            words_.insert(std::string_view(w, (size_t)(p - w)));
    }
}

namespace {

bool in_table(const char *word, const char *const *table, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(word, table[i]) == 0)
            return true;
    return false;
}

}  // namespace

bool lexclass_kavu_builtin(const char *word)
{
    return word && *word && kvc_find_builtin(word, interp.version) != -1;
}

bool lexclass_expr_function(const char *word)
{
    if (!word || !*word)
        return false;
    // Scans the evaluator's names from the start, comparing each exactly.
    const size_t n = std::strlen(word);
    const char *p = doedit_expr_function_words;
    while (*p) {
        const char *e = std::strchr(p, ' ');
        const size_t len = e ? (size_t)(e - p) : std::strlen(p);
        if (len == n && std::memcmp(p, word, n) == 0)
            return true;
        if (!e)
            break;
        p = e + 1;
    }
    return false;
}

bool lexclass_expr_varargs(const char *word)
{
    static const char *const names[] = {"recode", "irecode", "max", "min", "round"};
    return word && in_table(word, names, sizeof names / sizeof *names);
}

bool lexclass_matrix_function(const char *word)
{
    static const char *const names[] = {"trace", "det", "rowsof", "colsof", "diag0cnt", "matmissing", "issym",
                                        "issymmetric"};
    return word && in_table(word, names, sizeof names / sizeof *names);
}
