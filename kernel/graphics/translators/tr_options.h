// The option readers shared by the text translators' front ends: on/off
// words, texts of the page header and logo block, integers and margins,
// each read from the global syntax context after `translate` has taken its
// own options.
#pragma once
#include <cstdint>

#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"

struct tr_opt_ctx {
    parse_ctx tok{};
    syntax_ctx *sc = nullptr;
};

// An on/off option: 0 with the flag set when given as "on" or "off", 0
// untouched when absent, 100 after "on or off required" for another word.
int tr_opt_onoff(tr_opt_ctx *o, const char *name, int min, uint8_t *flag);
// A text option: at most 47 bytes of its one word or quoted text kept.
void tr_opt_text(tr_opt_ctx *o, const char *name, int min, char dst[80]);
// An integer option: true with *value when given as an integer within the
// 32-bit range; a bad one stays for the leftover report as incorrectly
// specified.
bool tr_opt_int(tr_opt_ctx *o, const char *name, int min, int32_t *value);
// A number option read raw (margins): 0 and *value when absent or a number,
// 198 after "... found where number expected" when not; *given tells.
int tr_opt_number(tr_opt_ctx *o, const char *name, int min, double *value, bool *given);
// The number check of tr_opt_number on an option's raw text (blanks at
// both ends ignored): 0 and *value, or 198 after its message.
int tr_number_text(const char *text, double *value);
// The flags and texts of the page header and logo block, in the order
// every text translator reads them; 0, or the first on/off error.
int tr_opt_header(tr_opt_ctx *o, uint8_t *cmdnumber, uint8_t *header, uint8_t *logo, char headertext[80],
                  char projecttext[80], char user[80]);
// A margin option: 0 with the field set when given within 0..high, 0
// untouched when absent, else the number or range error.
int tr_opt_margin(tr_opt_ctx *o, const char *name, int min, double *field, double high);
