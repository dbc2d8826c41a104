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
    if (!word || !*word)
        return false;
    // The names of the built-in table, gathered once: most words are none
    // of them and are answered without the table's linear lookup.
    static const std::unordered_set<std::string_view> names = [] {
        std::unordered_set<std::string_view> set;
        for (int i = 0; kvc_builtin_table[i].name[0]; ++i)
            set.insert(kvc_builtin_table[i].name);
        return set;
    }();
    if (!names.count(word))
        return false;
    return kvc_find_builtin(word, interp.version) != -1;
}

bool lexclass_expr_function(const char *word)
{
    if (!word || !*word)
        return false;
    // The evaluator's names, compared exactly (a set made once).
    static const DoWordList names(doedit_expr_function_words);
    return names.Contains(word);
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
