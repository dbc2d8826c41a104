// The set macro function (: set name): a setting's current value as text,
// and the note of the removed : log function.
#pragma once

#include "kernel/interp/core/parse_ctx.h"

// Reads the setting's name from pc and writes its value text into out;
// 0 or a return code (198 for an unknown name or extra words).
int setting_value_text(parse_ctx *pc, char *out);
// value with "%d" into out; 198 when another token follows.
int setting_int_text(parse_ctx *pc, char *out, int value);
// "on" or "off" into out; 198 when another token follows.
int setting_onoff_text(parse_ctx *pc, char *out, int flag);
// The paragraph that : log works only under version control; 198.
int macfn_log_removed();
