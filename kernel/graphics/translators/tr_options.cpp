// Option readers of the text translators.
#include "kernel/graphics/translators/tr_options.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"

namespace {

// The option's argument as one word; given when the option was typed,
// valid when the argument was one word that fits size - 1 bytes.
std::string tr_opt_word(tr_opt_ctx *o, const char *name, int min, int size, bool *given, bool *valid)
{
    std::string buf((size_t)size, '\0');
    parse_ctx tok{};
    const char *r = opt_string_arg(&tok, o->sc, name, min, buf.data(), size, 1);
    // Match positions in interp.opt_last_matched are 1-based and 0 means no match, so the flag of
    // option idx sits at option_flags[idx - 1]. The idx != 0 test below has to come before that
    // lookup.
    const int idx = interp.opt_last_matched;
    *given = idx != 0;
    *valid = r && idx != 0 && (o->sc->option_flags[idx - 1] & OPT_USED);
    // buf is size bytes long and padded with NULs. Going through c_str() returns just the text in
    // front of the first one.
    if (!*valid) return std::string();
    return std::string(buf.c_str());
}

int tr_not_a_number(const char *text)
{
    err_print(std::string(text) + " found where number expected\n");
    return 198;
}

}  // namespace

int tr_opt_onoff(tr_opt_ctx *o, const char *name, int min, uint8_t *flag)
{
    bool given = false, valid = false;
    const std::string w = tr_opt_word(o, name, min, 129, &given, &valid);
    // A typed option with an unusable argument also returns 0 here and leaves the flag alone; it
    // is not turned into the on/off error.
    if (!given || !valid) return 0;
    if (w == "on") *flag = 1;
    else if (w == "off") *flag = 0;
    else return err_on_or_off("on or off");
    return 0;
}

void tr_opt_text(tr_opt_ctx *o, const char *name, int min, char dst[80])
{
    bool given = false, valid = false;
    const std::string w = tr_opt_word(o, name, min, 246, &given, &valid);
    // Up to 245 bytes are accepted here, and tr_text_copy then does the cutting, so a long text is
    // shortened rather than refused.
    if (given && valid) tr_text_copy(dst, w.c_str());
}

bool tr_opt_int(tr_opt_ctx *o, const char *name, int min, int32_t *value)
{
    bool given = false, valid = false;
    const std::string w = tr_opt_word(o, name, min, 129, &given, &valid);
    if (!given || !valid) return false;
    // Still the match made inside tr_opt_word: no other option has been looked up since, and idx
    // is at least 1 because given is true.
    const int idx = interp.opt_last_matched;
    char *end = nullptr;
    const long long v = std::strtoll(w.c_str(), &end, 10);
    // strtoll saturates on overflow, so the range test catches huge texts as well: 3000000000
    // parses but exceeds INT32_MAX and is refused.
    if (int_text_check(w.c_str()) != 0 || v < INT32_MIN || v > INT32_MAX) {
        o->sc->option_flags[idx - 1] = OPT_SEEN;   // reported as incorrectly specified
        return false;
    }
    *value = (int32_t)v;
    return true;
}

// Trims a copy, lets num_text_check classify it, and converts by the matching route. Error
// messages quote the untrimmed text.
int tr_number_text(const char *text, double *value)
{
    std::string t = text;
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // num_text_check points exp into t's own buffer, so t must stay unchanged until the offset has
    // been taken from it.
    const char *exp = nullptr;
    const int k = num_text_check(t.c_str(), &exp);
    if (k == 2 || t.empty()) return tr_not_a_number(text);
    if (k == 0) {
        std::string c = t;
        // strtod reads 'e' as the exponent mark, so whatever character stands at exp is
        // overwritten with it in the copy.
        if (exp) c[(size_t)(exp - t.c_str())] = 'e';
        char *end = nullptr;
        *value = std::strtod(c.c_str(), &end);
        while (end && *end == ' ') ++end;
        // *value has already been written at this point, so a caller must look at the return code
        // before using it.
        if (end && *end) return tr_not_a_number(text);
    } else {
        num_from_text(value, t.c_str());
    }
    return 0;
}

int tr_opt_number(tr_opt_ctx *o, const char *name, int min, double *value, bool *given)
{
    *given = false;
    char buf[129];
    parse_ctx tok{};
    if (!opt_string_arg_raw(&tok, o->sc, name, min, buf, sizeof buf) || interp.opt_last_matched == 0) return 0;
    // A text longer than the buffer is left to the leftover report, which
    // calls the option incorrectly specified.
    if (!(o->sc->option_flags[interp.opt_last_matched - 1] & OPT_USED)) return 0;
    // A failed conversion returns with *given still false.
    if (int rc = tr_number_text(buf, value)) return rc;
    *given = true;
    return 0;
}

int tr_opt_header(tr_opt_ctx *o, uint8_t *cmdnumber, uint8_t *header, uint8_t *logo, char headertext[80],
                  char projecttext[80], char user[80])
{
    // The first bad on/off word ends the run: the options after it, the three texts included, are
    // not read.
    if (int rc = tr_opt_onoff(o, "cmdnumber", 4, cmdnumber)) return rc;
    if (int rc = tr_opt_onoff(o, "header", 6, header)) return rc;
    if (int rc = tr_opt_onoff(o, "logo", 4, logo)) return rc;
    tr_opt_text(o, "headertext", 7, headertext);
    tr_opt_text(o, "projecttext", 7, projecttext);
    tr_opt_text(o, "user", 4, user);
    return 0;
}

int tr_opt_margin(tr_opt_ctx *o, const char *name, int min, double *field, double high)
{
    // The number goes into a local first, so the field keeps its old margin when the conversion or
    // the range check fails.
    double v = 0;
    bool given = false;
    if (int rc = tr_opt_number(o, name, min, &v, &given)) return rc;
    if (!given) return 0;
    if (int rc = range_check_double(name, v, 0, high)) return rc;
    *field = v;
    return 0;
}
