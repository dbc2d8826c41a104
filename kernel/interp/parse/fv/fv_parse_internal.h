// The factor-variable varlist parser's own records: the state that travels
// down the descent, the element list of one varlist element, and the steps
// the files of the parser share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/tsop_prefix.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/syntax_ctx.h"

// The parser's separators: every one a token of its own; the full stop,
// "*", "?" and "~" stay inside a token.
extern const char FV_SEP[];

// One level of the descent; nested levels work on copies.
struct fv_state {
    uint8_t bound = 0;           // inside a bound list, group or contrast: "/" refused
    uint8_t e_flag = 0;          // the e operator is in force
    uint8_t o_group = 0;         // an enclosing group carries o.
    uint8_t factor_default = 0;  // names are factor variables unless c. is given
    uint8_t in_interaction = 0;
    uint8_t allow_slash = 0;
    uint8_t allow_at = 0;
    uint8_t allow_latent = 0;
    uint8_t in_group = 0;        // inside a bound list or a contrast
    std::string tsop_text;       // operators inherited from enclosing groups
    fvop_spec ops;               // the operator prefix being applied
    int32_t depth = 0;           // nesting depth of interactions
};

// What one element names before terms are made.
struct fv_element {
    std::vector<int32_t> vars;     // variable numbers from 1
    std::vector<int32_t> latent;   // latent-name positions from 1
    lv_spec lv;                    // the level specification
    int32_t depth[FV_PARTS_MAX] = {};
    int32_t capacity = 0;
    std::string first_name;        // the name as typed (for messages)

    int add_var(int v);
    int add_latent(int i);
    bool has_levels() const { return lv.n_levels > 0; }
};

struct fv_parser {
    parse_ctx *pc;
    syntax_ctx *ctx;

    // The variable names the list reads: the context's replacement table or
    // the dataset's.
    const char *names() const;
    int name_count() const;
    const char *var_name(int v) const;
    bool replaced() const { return ctx->name_table != nullptr; }
    bool is_string_var(int v) const;

    int list_step(fvlist *list, const fv_state &st);
    int item(fvlist *list, const fv_state &st);
    int interaction(fvlist *list, const fv_state &st);
    int operand(fvlist *list, const fv_state &st);
    int group(fvlist *list, const fv_state &st);
    int group_list(fvlist *list, const fv_state &st);
    int bound_list(fvlist *list, const fv_state &st);
    int contrast(fvlist *list, const fv_state &st);
    int contrast_term(fvlist *list, const fv_state &st, int *pos);
    int element(fvlist *list, const fv_state &st, bool ranges);
    int name_step(fv_element *el, bool ranges);
    int plain_terms(fvlist *list, const fv_state &st, const fv_element &el, const tsop_prefix &ops);
    int factor_terms(fvlist *list, const fv_state &st, const fv_element &el, const tsop_prefix &ops);

    // Latent names (capital mode and latent() mode), level specifications
    // and the terms of a latent element.
    int latent_capital(fv_element *el, bool ranges);
    int latent_listed(fv_element *el, bool ranges);
    int level_step(fv_element *el);
    int latent_terms(fvlist *list, const fv_state &st, const fv_element &el, const tsop_prefix &ops);

    std::string next_token();

    // Shared name-step pieces.
    int wildcard(fv_element *el, const std::string &pattern, bool also_latent, bool *matched);
    int lookup(const std::string &name, bool exact) const;
    bool level_spec_follows() const;
};

// The text of an operator-list entry (tsop_text) with a full stop, parsed.
int fv_parse_op(const tsop_prefix &ops, int k, ts_operator *op, std::string *text);
