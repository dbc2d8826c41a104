// The regular-expression macro functions regexmatch, regexreplace and
// regexsubexp. The last compiled pattern, its text and the subject of the
// last match are kept in the interpreter state, so that regexsubexp reads
// the subexpressions of the last regexmatch.
#include "kernel/programs/regex_macfn.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/macros/macro_ext_fn.h"
#include "kernel/output/text/disp.h"
#include "kernel/expr/strings/regex_engine.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;

// The next argument's text: the token after its first byte.
std::string regex_arg(parse_ctx *pc, bool *present)
{
    std::vector<char> buf(mac_capacity());
    tok_next_bracketed_n(pc, buf.data(), static_cast<long>(buf.size()), TOK_SEP_COMMAND, 1, 0);
    *present = buf[0] != '\0';
    return *present ? std::string(buf.data() + 1) : std::string();
}

// The compiled pattern: reused when the text is the last one compiled.
bool regex_program(const std::string &pattern)
{
    if (interp.macfn_regex && interp.macfn_regex_pattern && pattern == interp.macfn_regex_pattern)
        return true;
    mem_free(interp.macfn_regex);
    mem_free(interp.macfn_regex_pattern);
    interp.macfn_regex = nullptr;
    interp.macfn_regex_pattern = nullptr;
    regex_prog *p = regex_compile(pattern.c_str());
    if (!p)
        return false;
    char *copy = static_cast<char *>(mem_alloc(pattern.size() + 1));
    if (!copy) {
        mem_free(p);
        return false;
    }
    std::memcpy(copy, pattern.c_str(), pattern.size() + 1);
    interp.macfn_regex = p;
    interp.macfn_regex_pattern = copy;
    return true;
}

void drop_subject()
{
    mem_free(interp.macfn_regex_subject);
    interp.macfn_regex_subject = nullptr;
}

}  // namespace

int macfn_regexmatch(parse_ctx *pc, const char *, char *out)
{
    bool have_s, have_p;
    std::string s = regex_arg(pc, &have_s);
    std::string p = regex_arg(pc, &have_p);
    if (s.empty() || p.empty())
        return err_report(198);
    if (int rc = macfn_require_end(pc))
        return rc;
    if (!regex_program(p))
        return err_report(909);
    drop_subject();
    char *copy = static_cast<char *>(mem_alloc(s.size() + 1));
    if (!copy)
        return err_report(909);
    std::memcpy(copy, s.c_str(), s.size() + 1);
    interp.macfn_regex_subject = copy;
    std::strcpy(out, regex_exec(interp.macfn_regex, copy) ? "1" : "0");
    return 0;
}

int macfn_regexreplace(parse_ctx *pc, const char *, char *out)
{
    bool have_s, have_p, have_r;
    std::string s = regex_arg(pc, &have_s);
    std::string p = regex_arg(pc, &have_p);
    std::string r = regex_arg(pc, &have_r);
    if (!have_s || !have_p || !have_r)
        return err_report(198);
    int64_t count = 1;
    const char *c = tok_next(pc, MACFN_SEP_NUMBER);
    if (c[0] != '\0') {
        if (!macfn_int_literal(c, &count))
            return err_report(198);
        if (int rc = macfn_require_end(pc))
            return rc;
    }
    if (!regex_program(p))
        return err_report(909);
    drop_subject();
    const uint64_t M = mac_capacity();
    if (count == 0) {
        interp.output_level = LEVEL_TEXT;
        disp_text("Setting count to zero prevents all ");
        disp_text("substitutions.  Original string will");
        disp_text(" be returned.");
        disp_newline();
        std::snprintf(out, M, "%s", s.c_str());
        return 0;
    }
    std::string result;
    const char *pos = s.c_str();
    const char *end = pos + s.size();
    bool matched = false;
    while (count != 0 && regex_exec(interp.macfn_regex, pos)) {
        matched = true;
        const char *ms = interp.macfn_regex->startp[0];
        const char *me = interp.macfn_regex->endp[0];
        result.append(pos, ms);
        result += r;
        if (me == ms) {
            // An empty match: keep the next byte so that the scan moves on.
            if (me == end) {
                pos = me;
                break;
            }
            result += *me;
            me++;
        }
        pos = me;
        if (count > 0)
            count--;
        if (result.size() >= M)
            break;
    }
    if (!matched)
        return 0;
    result.append(pos, end);
    if (result.size() >= M - 2)
        return 136;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 0;
}

int macfn_regexsubexp(parse_ctx *pc, const char *, char *out)
{
    if (!interp.macfn_regex_subject || !interp.macfn_regex) {
        interp.output_level = LEVEL_ERROR;
        disp_text("a regular expression match function must be ");
        disp_text("executed prior to retrieving a subexpression");
        disp_newline();
        return err_msg_arg("regex", 26, 100);
    }
    int64_t n;
    if (!macfn_int_literal(tok_next(pc, TOK_SEP_COMMAND), &n))
        return err_report(198);
    const regex_prog *p = interp.macfn_regex;
    if (n < 0 || n > 9 || !p->startp[n] || !p->endp[n]) {
        interp.output_level = LEVEL_ERROR;
        disp_text("subexpression ");
        disp_text("out of range");
        disp_newline();
        disp_kmcl_header();
        interp.output_level = LEVEL_ERROR;
        disp_text("invalid number, ");
        disp_text("outside of allowed range");
        disp_newline();
        return 125;
    }
    size_t len = static_cast<size_t>(p->endp[n] - p->startp[n]);
    std::memcpy(out, p->startp[n], len);
    out[len] = '\0';
    return 0;
}
