// The word classifiers of the do-file editor's lexer.
#include "kernel/winhost/doedit/doedit_words.h"

#include <climits>
#include <cstring>
#include <unordered_map>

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
    // Every name of the built-in table with its answer under the version in
    // force, gathered again when the version changes: a word is answered by
    // one lookup instead of the table's linear search. Only the interface
    // thread colours text.
    struct Known {
        int version = INT_MIN;
        std::unordered_map<std::string_view, bool> names;
    };
    static Known known;
    if (known.version != interp.version || known.names.empty()) {
        known.names.clear();
        for (int i = 0; kvc_builtin_table[i].name[0]; ++i)
            known.names.emplace(kvc_builtin_table[i].name, false);
        for (auto &[name, ok] : known.names)
            ok = kvc_find_builtin(name.data(), interp.version) != -1;
        known.version = interp.version;
    }
    const auto it = known.names.find(word);
    return it != known.names.end() && it->second;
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
