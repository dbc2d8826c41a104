// The version command.
#include "kernel/interp/flow/version_cmd.h"

#include <cctype>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/maker_sites.h"

namespace {

constexpr double RELEASE_DATE = 21948;   // 03 Feb 2020 as a date value

void error_kmcl(const std::string &t)
{
    err_print_kmcl(t);
}

void update_notice(int v)
{
    std::string t = "{p 5 5 2}\nA free update";
    if (v > 0) t += " to version " + version_text(v);
    t += " is available; type {korva update} and follow\nthe instructions, or visit\n{browse \"";
    t += KORVA_UPDATE_PAGE;
    t += "\"}.\nIf you are not connected to the Internet,\nyou can contact Quorbel to obtain\nthe latest version.\n{p_end}\n";
    error_kmcl(t);
}

void purchase_notice()
{
    std::string t = "{p 5 5 2}\nYou can purchase the latest version of Korva by visiting\n{browse \"";
    t += KORVA_SITE_URL;
    t += "\"}.\n{p_end}\n";
    error_kmcl(t);
}

// Runs the rest of the line after the colon as a command under version v.
int run_prefixed(int v, bool user, uint8_t flag)
{
    int16_t saved_user = interp.user_version, saved_version = interp.version;
    uint8_t saved_flag = interp.modern_missing;
    if (user) {
        interp.user_version = static_cast<int16_t>(v);
    } else {
        interp.version = static_cast<int16_t>(v);
        if (!interp.from_program) interp.user_version = static_cast<int16_t>(v);
    }
    interp.modern_missing = flag;
    const char *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    std::strncpy(interp.command_word, word, 128);
    interp.command_word[128] = '\0';
    int rc = cmd_dispatch_builtin();
    interp.user_version = saved_user;
    interp.modern_missing = saved_flag;
    if (!user) interp.version = saved_version;
    return rc;
}

}  // namespace

std::string version_text(int v)
{
    if (v % 100 == 0) return std::to_string(v / 100) + ".0";
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(buf, "%11.0g", v / 100.0);
    std::string s = buf;
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? s : s.substr(a, b - a + 1);
}

int version_number(const char *t)
{
    size_t n = std::strlen(t);
    size_t i = 0;
    int whole = 0;
    while (i < n && i < 2 && std::isdigit(static_cast<unsigned char>(t[i]))) whole = whole * 10 + (t[i++] - '0');
    if (i == 0) return -1;
    int frac = 0;
    if (i < n) {
        if (t[i] != '.') return -1;
        ++i;
        int digits = 0;
        while (i < n && digits < 2 && std::isdigit(static_cast<unsigned char>(t[i]))) {
            frac += (t[i++] - '0') * (digits == 0 ? 10 : 1);
            ++digits;
        }
        if (i != n) return -1;
    }
    return whole * 100 + frac;
}

int cmd_version(int arg)
{
    (void)arg;
    parse_ctx *pc = &interp.parse;
    // Lines being passed over: only the command after a colon matters.
    if (!interp.exec_switch) {
        char *colon = std::strchr(pc->position, ':');
        if (!colon) return 0;
        pc->position = colon + 1;
        pc->pushed_back = 0;
        const char *word = tok_next(pc, TOK_SEP_COMMAND);
        std::strncpy(interp.command_word, word, 128);
        interp.command_word[128] = '\0';
        return cmd_dispatch_builtin();
    }

    std::string first = tok_next(pc, SYNTAX_SEP_NUM);
    if (first.empty()) {
        result_clear_all();
        legacy_result_set(1, interp.version / 100.0);
        legacy_result_set(2, interp.user_version / 100.0);
        std::string t = "version " + version_text(interp.version);
        if (interp.version < 800 && interp.modern_missing) t += " (with modern treatment of missing values)";
        interp.output_level = 1;
        disp_text((t + "\n").c_str());
        return 0;
    }
    int v = version_number(first.c_str());
    if (v < 0) return err_report(198);
    if (v < 100 || v > VERSION_RELEASE) {
        error_kmcl("this is version " + version_text(VERSION_RELEASE) + " of Korva; it cannot run version " +
                   version_text(v) + " programs\n");
        if (v >= 1500 && v <= 1599) update_notice(v);
        else purchase_notice();
        return 9;
    }
    uint8_t flag = v >= 800 ? 1 : 0;
    std::string next = tok_next(pc, SYNTAX_SEP_STD);
    if (next.empty()) {
        interp.version = static_cast<int16_t>(v);
        if (!interp.from_program) interp.user_version = static_cast<int16_t>(v);
        interp.modern_missing = flag;
        return 0;
    }
    if (next == ":") return run_prefixed(v, false, flag);
    if (next != ",") return err_report(198);

    // Options: the text after the first colon is hidden while they are read.
    char *colon = std::strchr(pc->position, ':');
    if (colon) *colon = '\0';
    syntax_ctx *ctx = &syntax_global;
    int rc = syntax_ctx_ensure(ctx);
    if (!rc) {
        syntax_ctx_reset(ctx);
        ctx->varlist_setting = ctx->if_setting = ctx->in_setting = SYNTAX_NOT_ALLOWED;
        ctx->using_setting = ctx->exp_setting = ctx->weight_setting = SYNTAX_NOT_ALLOWED;
        ctx->options_setting = SYNTAX_ALLOWED;
        pc->position--;   // the comma starts the options
        pc->pushed_back = 0;
        rc = syntax_parse(pc, ctx);
    }
    bool missing = false, user = false;
    char born[80] = {};
    if (!rc) {
        parse_ctx tok{};
        missing = opt_switch(&tok, ctx, "missing", 3, 0) == 1;
        user = opt_switch(&tok, ctx, "user", 4, 0) == 1;
        opt_string_arg_raw(&tok, ctx, "born", 4, born, sizeof born);
        rc = opt_report_leftover(&tok, ctx);
    }
    if (colon) {
        *colon = ':';
        pc->position = colon;
        pc->pushed_back = 0;
    }
    if (rc) return rc;
    if (missing) flag = interp.modern_missing;
    if (born[0]) {
        double d = date_parse_mask(born, "dmy", missing_double(0));
        if (!(d < 0x1p1023)) {
            error_kmcl(std::string("\"") + born + "\" invalid date\n");
            return 198;
        }
        if (d > RELEASE_DATE) {
            error_kmcl("you must update the Korva executable to run this program\n");
            update_notice(0);
            return 9;
        }
    }
    if (colon) {
        tok_next(pc, SYNTAX_SEP_STD);   // the colon
        return run_prefixed(v, user, flag);
    }
    if (user) {
        interp.user_version = static_cast<int16_t>(v);
    } else {
        interp.version = static_cast<int16_t>(v);
        if (!interp.from_program) interp.user_version = static_cast<int16_t>(v);
    }
    interp.modern_missing = flag;
    return 0;
}
