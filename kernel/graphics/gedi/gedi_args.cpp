// Operand readers of the editor bridges.
#include "kernel/graphics/gedi/gedi_args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/graphics/gdi/gdi_args.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"

// Turns the interpreter's tokens into checked operands. The three separator sets decide where a
// token ends, and the readers below all go through gedi_token, so quotes are already gone when a
// text is tested as a number, a flag or an integer.
const char GEDI_SEP_WORD[] = " \"'`~:;,<>/?!|#$%^&*()-+=[]{}@";
const char GEDI_SEP_NUMBER[] = " \"'`~:;,<>/?!|#$%^&*()=[]{}@";
const char GEDI_SEP_REFERENCE[] = " \"'`:;,={}";

const char *gedi_token(parse_ctx *pc, const char *separators)
{
    // The result points into the token buffer, so a caller that reads again must copy the text
    // first.
    char *t = tok_next(pc, separators);
    // A quoted text comes back with its opening mark (a double quote, or a
    // backquote and a double quote) and without its closing one.
    if (t[0] == '`' && t[1] == '"') return t + 2;
    if (t[0] == '"') return t + 1;
    return t;
}

int gedi_number(parse_ctx *pc, double *out)
{
    const char *t = gedi_token(pc, GEDI_SEP_NUMBER);
    // An empty token is refused before conversion, so a missing operand is an error and not a
    // missing value.
    if (*t == '\0' || num_text_to_double_opt(t, out, true)) return err_msg_arg(t, 25, 101);
    return 0;
}

int gedi_flag(parse_ctx *pc, uint8_t *out)
{
    double v = 0;
    if (int rc = gedi_number(pc, &v)) return rc;
    *out = v != 0 ? 1 : 0;
    return 0;
}

bool gedi_int_text(const char *text, int32_t *out)
{
    if (!text || *text == '\0' || int_text_check(text) != 0) return false;
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    // A value such as 2147483648 fits the 64-bit result and leaves errno at 0, so the 32-bit range
    // needs its own test.
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

int gedi_int(parse_ctx *pc, int32_t *out)
{
    return gedi_int_text(gedi_token(pc, GEDI_SEP_NUMBER), out) ? 0 : 198;
}

int gedi_end_of_line(parse_ctx *pc) { return gdi_parse_nothing(pc); }
