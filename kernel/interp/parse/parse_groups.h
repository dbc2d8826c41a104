// _parse: taking apart and rebuilding texts held in local macros: the
// first top-level comma, lists of parenthesised or ||-separated groups with
// global if, in, weight and options, and numbered p#() options.
#pragma once
#include <string>

// The pieces on plain texts, for the command and for tests. Each returns 0
// or a return code after its message; results go to the out parameters.
// bindcurly: braces bind like parentheses.
void pg_comma(const std::string &src, bool bindcurly, std::string *lhs, std::string *rhs, bool *has_comma);
int pg_factor(const std::string &src, const std::string &option, int min, const std::string &tmpl,
              bool rmquotes, int n, std::string *out);
int pg_factordot(const std::string &src, int n, std::string *out);
int pg_combine(const std::string &src, std::string *out);
int pg_combop(const std::string &src, const std::string &option, int min, bool opsin, bool rightmost,
              std::string *out);
int pg_expandarg(const std::string &src, const std::string &option, int n, std::string *out);
