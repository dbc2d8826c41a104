// The Data Editor's paste into the dataset in memory: a number, a run of
// numbers, a text or a strL's bytes into a cell, observations added, and
// the end of a paste. Each write follows the store's rules (a numeric
// variable is promoted to the type its values need, a str# too narrow is
// widened, a type change is counted as a format change) and advances the
// dataset-changed counter through the store's own routine, once per cell
// written, so that the paste counts as the same edits typed would.
#pragma once
#include <cstdint>
#include <string_view>

#include "kernel/data/store/dsa_types.h"

// Variable v (1-based) recast to type t when it has another type; 0 or the
// recast's return code.
int dataclip_recast(int32_t v, storage_type t);
// x into numeric variable v at observation obs, v promoted first.
int dataclip_put_number(int32_t v, int64_t obs, double x);
// The n numbers x into numeric variable v from observation first on: the
// type they need is found first, so that v is recast once.
int dataclip_put_numbers(int32_t v, int64_t first, const double *x, int64_t n);
// text into string variable v at obs (a strL takes it as a text value); a
// str# narrower than widen_to bytes is widened first.
int dataclip_put_text(int32_t v, int64_t obs, std::string_view text, int64_t widen_to);
// length bytes into v at obs as a strL (binary or text), v recast to strL.
int dataclip_put_strl(int32_t v, int64_t obs, const char *bytes, int64_t length, bool binary);
// A variable the paste added, counted as one change of the data.
void dataclip_var_added();
// Observations added until the dataset has obs: 0, or the store's code
// when it has no memory (nothing added).
int dataclip_add_obs(int64_t obs);
// Observations added until the dataset has count, the windows' view of the
// dataset reloaded; not counted as a change (the edit that needs them is).
// 0, or the store's code with nothing added.
int dataclip_extend_obs(int64_t count);
// A pasted variable's label, display format and value-label name ("" to
// leave one as it is).
void dataclip_describe_var(int32_t v, std::string_view label, std::string_view format, std::string_view vlabel);
// The end of a paste that ran through: the variables, observations,
// formats, names and labels are marked changed for the windows' refresh,
// which also rebuilds the variables' list.
void dataclip_paste_end();
