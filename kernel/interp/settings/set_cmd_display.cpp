// set handlers of the output and display settings. Values live in
// perm_settings (read back at start-up from "set_w"), the line and page
// size in interp_state and the Results stream, the decimal point also in the
// number formatter.
#include "kernel/interp/settings/set_cmd_display.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/results_window.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/win_prefs.h"

namespace {

// Reads, checks and stores the settings that shape output: number formats, levels, line and page
// size, and the way result tables are laid out. A handler takes its value from interp.parse, then
// has the rest of the line checked, and stores after that, so a refused word or option leaves the
// old value in force. Where permanently is accepted, the value is also recorded under "set_w",
// either through set_keep_value or by the handler's own steps. Related settings share one
// function, which picks the target by a letter, a flag or the setting word.
constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

// "({cmd}set <word> preference recorded)" as raw KMCL in the text style.
void recorded_cmd_form(const char *word)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    std::string s = "({cmd}set ";
    s += word;
    s += " preference recorded)\n";
    disp_kmcl(s.c_str());
}

// A prefix of word of min to max characters.
bool prefix_of(const char *t, const char *word, size_t min)
{
    // The minimum also keeps an empty token from matching, since strncmp over 0 characters reports
    // equality. With "period" and a minimum of 3, "per" matches, "pe" is too short and "periods"
    // is longer than the word.
    size_t n = std::strlen(t);
    return n >= min && n <= std::strlen(word) && std::strncmp(t, word, n) == 0;
}

// Writes a text setting, or deletes its value when empty; as set_record.
int record_text(const char *word, const char *text)
{
    // Callers pass an empty text when a setting is cleared with permanently, so the value recorded
    // earlier disappears instead of being kept as an empty one.
    if (*text)
        return set_record("set_w", word, text);
    winpref_delete("set_w", word);
    return 0;
}

// The two-word settings fvwrapon and fvtrack: tokens are read until one of
// the two words; others in between are skipped.
int fv_pick(const char *word, const char *one, const char *zero, const char *msg, uint8_t *field)
{
    // Stays -1 until one of the two words turns up, which tells "not found" from the valid value
    // 0. An empty token marks the end of the line and ends the loop.
    int v = -1;
    for (;;) {
        const char *t = tok_next(&interp.parse, SET_SEP_FULL);
        if (!*t)
            break;
        if (std::strcmp(t, one) == 0) { v = 1; break; }
        if (std::strcmp(t, zero) == 0) { v = 0; break; }
    }
    if (v < 0) {
        err_print(msg);
        return 198;
    }
    // The loop stopped right at the matching word, so the options behind it are still unread for
    // set_keep_value.
    return set_keep_value(word, field, v);
}

int level_common(bool credible)
{
    const char *word = credible ? "clevel" : "level";
    const char *t = tok_next(&interp.parse, SET_SEP_NUM);
    if (!*t)
        return err_found_where_expected(nullptr, true, "number", false);
    if (std::strlen(t) > 128) {
        err_print(std::string(word) + " too long\n");
        return 198;
    }
    // Copied because the option parse moves on in the same context, while the text is needed
    // later. It is stored and recorded as typed, not as a number formatted anew.
    std::string typed = t;
    uint8_t perm = 0;
    if (int rc = set_opt_perm(&perm))
        return rc;
    double v = 0;
    int rc = credible ? clevel_parse(&v, typed.c_str(), true) : level_parse(&v, typed.c_str(), true);
    if (rc)
        return rc;
    double &field = credible ? perm_settings.credlevel : perm_settings.cilevel;
    if (v == field)
        return 0;  // unchanged: nothing stored, nothing recorded
    field = v;
    // The level is also kept as text in the macro S_level; the credible level has no such copy.
    if (!credible)
        mac_store("S_level", typed.c_str());
    if (perm) {
        // The recorded names are "cilevel" and "credlevel", while the message shows the command
        // words "level" and "clevel". The new level is already in force here, so a failed record
        // does not take it back.
        if (int rc = set_record("set_w", credible ? "credlevel" : "cilevel", typed.c_str()))
            return rc;
        set_pref_recorded_msg(word);
    }
    return 0;
}

}  // namespace

int set_dp()
{
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    uint8_t v;
    if (prefix_of(t, "period", 3))
        v = 0;
    else if (prefix_of(t, "comma", 3))
        v = 1;
    else
        return err_report(198);
    // The decimal point has one home, the number formatter's flag; start-up
    // reads the recorded value back into it.
    if (int rc = set_keep_value("dp", &numfmt.dp_comma, v))
        return rc;
    // Tells the displays that numbers must be redrawn with the new decimal point. It comes after
    // the options have passed, so a refused line causes no redraw.
    set_shared.display_changes++;
    return 0;
}

int set_logtype()
{
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    int v;
    if (prefix_of(t, "text", 1))
        v = 1;
    else if (prefix_of(t, "kmcl", 1))
        v = 2;
    else {
        err_print("syntax error:  the valid valid default logtypes are ");
        disp_kmcl("{wh:text} and {wh:kmcl}\n");
        return 198;
    }
    return set_keep_value("logtype", &perm_settings.logtype, v);
}

int set_fv(int word_is_current)
{
    // A non-zero argument means the setting word has already been read and is the current token.
    // It is copied, since the next tok_next replaces that token.
    std::string word = word_is_current ? interp.parse.token : tok_next(&interp.parse, SET_SEP_FULL);
    perm_settings_state &p = perm_settings;
    if (word == "fvwrap") {
        int32_t v = 0;
        if (int rc = set_number(&v))
            return rc;
        // A refused option leaves the setting as it was.
        uint8_t perm = 0;
        if (int rc = set_opt_perm(&perm))
            return rc;
        // Values below 1 are raised, not refused: both 0 and -4 become 1, and the raised value is
        // the one recorded.
        p.fvwrap = v < 1 ? 1 : v;
        if (perm) {
            if (int rc = set_record_int("fvwrap", p.fvwrap))
                return rc;
            set_pref_recorded_msg("fvwrap");
        }
        return 0;
    }
    if (word == "fvwrapon")
        return fv_pick("fvwrapon", "width", "word", "word or width required\n", &p.fvwrapon);
    if (word == "fvtrack")
        return fv_pick("fvtrack", "term", "factor", "factor or term required\n", &p.fvtrack);
    // "fvlab" is the shortest form accepted. The other three words must be typed in full.
    if (prefix_of(word.c_str(), "fvlabel", 5)) {
        const char *t = tok_next(&interp.parse, SET_SEP_FULL);
        // Starting from the current value lets `set fvlabel, permanently` record what is in force.
        // The comma is pushed back because the option parse has to see it.
        uint8_t v = p.fvlabel;
        if (std::strcmp(t, "off") == 0)
            v = 0;
        else if (std::strcmp(t, "on") == 0)
            v = 1;
        else if (std::strcmp(t, ",") == 0)
            tok_push_back(&interp.parse);  // the current value is kept (and may be recorded)
        else
            return err_msg_arg("on or off", 26, 100);
        uint8_t perm = 0;
        if (int rc = set_opt_perm(&perm))
            return rc;
        p.fvlabel = v;
        if (perm) {
            // Recorded as the word "on" or "off", unlike fvwrap, which is recorded as a number.
            if (int rc = set_record("set_w", "fvlabel", v ? "on" : "off"))
                return rc;
            recorded_cmd_form("fvlabel");
        }
        return 0;
    }
    return err_msg_arg(word.c_str(), 25, 101);
}

int set_line_page(int word_is_current)
{
    char word[10];
    // Copied before the number is read, as that replaces the token. At most 9 characters fit, one
    // more than "linesize" and "pagesize" have, so a longer word still fails the length test in
    // prefix_of.
    std::snprintf(word, sizeof word, "%s",
                  word_is_current ? interp.parse.token : tok_next(&interp.parse, SET_SEP_FULL));
    const char *t = tok_next(&interp.parse, SET_SEP_NUM);
    if (!*t)
        return err_report(198);
    if (int_text_check(t) != 0) {
        char buf[PARSE_TOKEN_SIZE + 64];
        std::snprintf(buf, sizeof buf, err_msg_entry(65), t, "integer");
        err_print(buf);
        return 198;
    }
    long long v = std::strtoll(t, nullptr, 10);
    if (int rc = set_rest_empty())
        return rc;
    // Negative numbers give 198 here, before the 16-bit check can answer 1000. The setting word is
    // looked at last, so a bad number is reported first even when the word is unknown too.
    if (v < 0)
        return err_report(198);
    if (v < -32768 || v > 32766)
        return err_report(1000);
    int n = (int)v;
    if (prefix_of(word, "linesize", 1)) {
        bool old = interp.version < 700;
        // Below version 700 a wider range is accepted and then pulled into 40 to 255: 10 becomes
        // 40 and 300 becomes 255. From 700 on, both are refused.
        if (int rc = int_range_check("linesize", n, old ? 10 : 40, old ? 32000 : 255))
            return rc;
        n = n < 40 ? 40 : n > 255 ? 255 : n;
        interp.linesize = n;
        // The stream keeps its own width, so it must be updated along with interp.linesize;
        // without a stream the stored value alone changes.
        if (interp.results_stream)
            interp.results_stream->line_width = n;
        return 0;
    }
    if (prefix_of(word, "pagesize", 1)) {
        if (int rc = int_range_check("pagesize", n, 0, 32000))
            return rc;
        interp.pagesize = n;
        if (interp.results_stream)
            interp.results_stream->page_length = n;
        return 0;
    }
    return err_msg_arg(word, 25, 101);
}

int set_level() { return level_common(false); }
int set_clevel() { return level_common(true); }

int set_linegap()
{
    int32_t v = 0;
    if (int rc = set_number(&v))
        return rc;
    if (int rc = set_rest_empty())
        return rc;
    if (int rc = int_range_check("linegap", v, 0, 10))
        return rc;
    // A Results window rebuilds its font with the new gap; the terminal
    // host has one fixed font.
    set_shared.linegap = v;
    // The hook may be null, and then just the stored gap changes.
    if (results_window.line_gap) results_window.line_gap(v);
    set_pref_recorded_msg("linegap");
    return 0;
}

int set_emptycells()
{
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    uint8_t v;
    if (std::strcmp(t, "drop") == 0)
        v = 0;
    else if (std::strcmp(t, "keep") == 0)
        v = 1;
    else
        return err_msg_arg("keep or drop", 26, 100);
    uint8_t perm = 0;
    if (int rc = set_opt_perm(&perm))
        return rc;
    // Recorded before the value is stored, the reverse of set_keep_value: if recording fails, the
    // old value stays in force.
    if (perm) {
        if (int rc = set_record_int("emptycells", v))
            return rc;
        interp.output_level = LEVEL_TEXT;
        disp_set_style();
        disp_kmcl("({bf:set emptycells} preference recorded)\n");
    }
    perm_settings.emptycells = v;
    // The value is stored by now, so a non-zero code from here does not undo it.
    return interp_break_code();
}

int set_show_option(char letter)
{
    const char *word;
    char *field;
    size_t size;
    perm_settings_state &p = perm_settings;
    switch (letter) {
    case 'b': word = "showbaselevels"; field = p.showbaselevels; size = sizeof p.showbaselevels; break;
    case 'e': word = "showemptycells"; field = p.showemptycells; size = sizeof p.showemptycells; break;
    case 'l': word = "lstretch"; field = p.lstretch; size = sizeof p.lstretch; break;
    case 'o': word = "showomitted"; field = p.showomitted; size = sizeof p.showomitted; break;
    default: return 9000;
    }
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    // Stays empty when no word is given or a comma comes first. `set showomitted, permanently`
    // therefore clears the setting and deletes its recorded value, whereas fvlabel keeps its
    // current value in that case.
    std::string v;
    if (std::strcmp(t, "on") == 0 || std::strcmp(t, "off") == 0 || (letter == 'b' && std::strcmp(t, "all") == 0))
        v = t;
    else if (std::strcmp(t, ",") == 0)
        tok_push_back(&interp.parse);
    else if (*t)
        return err_msg_arg(letter == 'b' ? "on, off, or all" : "on or off", 26, 100);
    uint8_t perm = 0;
    if (int rc = set_opt_perm(&perm))
        return rc;
    if (perm) {
        if (int rc = record_text(word, v.c_str()))
            return rc;
        recorded_cmd_form(word);
    }
    std::snprintf(field, size, "%s", v.c_str());
    return interp_break_code();
}

int set_table_format(char letter)
{
    const char *word;
    char *field;
    size_t size;
    int limit;
    perm_settings_state &p = perm_settings;
    switch (letter) {
    // The limit is the largest width accepted: for cformat "%9.2f" passes and "%10.2f" is refused
    // with 198.
    case 'c': word = "cformat"; field = p.cformat; size = sizeof p.cformat; limit = 9; break;
    case 'p': word = "pformat"; field = p.pformat; size = sizeof p.pformat; limit = 5; break;
    case 's': word = "sformat"; field = p.sformat; size = sizeof p.sformat; limit = 8; break;
    default: return 9000;
    }
    // Splitting just at commas and blanks keeps "%", "." and signs inside the format token.
    static const char SEP_FORMAT[] = ", ";
    const char *t = tok_next(&interp.parse, SEP_FORMAT);
    std::string fmt;
    if (std::strcmp(t, ",") == 0) {
        tok_push_back(&interp.parse);  // the setting is cleared
    } else if (*t) {
        if (std::strlen(t) > 56) {
            err_print("invalid numeric format\n");
            return 7;
        }
        fmt = t;
        if (fmt.find('.') == std::string::npos) {
            // A format written with a decimal comma (%9,2f) arrives in three
            // tokens; put it together again.
            const char *c = tok_next(&interp.parse, SEP_FORMAT);
            // "%9,2f" comes as "%9", "," and "2f", and is joined again before fmt_parse sees it.
            if (std::strcmp(c, ",") == 0) {
                const char *rest = tok_next(&interp.parse, SEP_FORMAT);
                if (std::strlen(rest) > 56) {
                    err_print("invalid numeric format\n");
                    return 7;
                }
                fmt += ",";
                fmt += rest;
            } else if (*c) {
                // Some other word follows, so it goes back for the option parse to judge.
                tok_push_back(&interp.parse);
            }
        }
        fmt_spec fmt_rec{};
        // A format that parses is still refused unless its type is e, f or g, so string and date
        // formats cannot get in.
        if (fmt_parse(fmt.c_str(), 1, &fmt_rec) || (fmt_rec.type != 'e' && fmt_rec.type != 'f' && fmt_rec.type != 'g')) {
            err_print("invalid numeric format\n");
            return 7;
        }
        if (fmt_rec.width > limit) {
            interp.output_level = LEVEL_ERROR;
            if (interp.err_kmcl_header)
                disp_kmcl_header();
            err_print(std::string("invalid ") + word + ";\nwidth too large\n");
            return 198;
        }
    }
    // A refused option leaves the format as it was.
    uint8_t perm = 0;
    if (int rc = set_opt_perm(&perm))
        return rc;
    std::snprintf(field, size, "%s", fmt.c_str());
    if (perm) {
        // The field is set before this, so a failed record leaves the new format in use. A cleared
        // format deletes the recorded one.
        if (int rc = record_text(word, fmt.c_str()))
            return rc;
        recorded_cmd_form(word);
    }
    return interp_break_code();
}
