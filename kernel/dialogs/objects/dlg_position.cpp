// Position lists of the definition language: four tokens x y cx cy, read
// with the standard separators less "+" and "-". A token that names a
// string member of the definition's DEFINE object stands for that member's
// text; "." is unset; "@" repeats the same coordinate of the previous
// list; a signed number ("+5", "-5") is added to it; anything else must be
// an integer. The previous list is the loader's, kept for the whole run.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/loader/dlg_def.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/programs/cls/cls_item.h"

namespace {

// The text of the DEFINE'd name, or null when the token names none.
const char *defined_text(const dlg_def *def, const char *token)
{
    cls_item *m = dlg_define_find(def, token);
    return m ? cls_get_string(m) : nullptr;
}

// A signed decimal integer in the 32-bit range.
bool int_value(const std::string &text, long long *out)
{
    int32_t v = 0;
    if (!dlg_int32_text(text.c_str(), &v))
        return false;
    *out = v;
    return true;
}

// One coordinate from its token and the previous value; false when the
// token is none of the accepted forms.
bool coordinate(const std::string &token, int32_t previous, int32_t *out)
{
    if (token == ".") {
        *out = DLG_POS_UNSET;
        return true;
    }
    if (token == "@") {
        *out = previous;
        return true;
    }
    long long v = 0;
    if (token[0] == '+' || token[0] == '-') {
        // The sign must touch the digits.
        if (token.size() < 2 || token[1] < '0' || token[1] > '9' || !int_value(token, &v))
            return false;
        v += previous;
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
        *out = (int32_t)v;
        return true;
    }
    if (!int_value(token, &v))
        return false;
    *out = (int32_t)v;
    return true;
}

}  // namespace

int dlg_def_position(parse_ctx *pc, dlg_pos *out, dlg_def *def)
{
    const dlg_pos prev = dlg_loader.last_pos;
    const int32_t previous[4] = {prev.x, prev.y, prev.cx, prev.cy};
    int32_t value[4];
    for (int i = 0; i < 4; ++i) {
        std::string token = tok_next(pc, SYNTAX_SEP_NUM);
        if (const char *t = defined_text(def, token.c_str()))
            token = t;
        if (token.empty() || !coordinate(token, previous[i], &value[i]))
            return 198;
    }
    *out = dlg_pos{value[0], value[1], value[2], value[3]};
    dlg_loader.last_pos = *out;
    return 0;
}
