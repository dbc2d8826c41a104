// parse and tokenize.
#include "kernel/interp/parse/parse_tokenize.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/commands.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

constexpr int PARSE_CHARS_MAX = 79;

bool starts_quote(const char *p) { return *p == '"' || (p[0] == '`' && p[1] == '"'); }

// Reads a leading quoted string at the global parse position into text;
// 1 when there was one, 0 when not, -198 when it is not closed.
int leading_string(std::string *text)
{
    parse_ctx *pc = &interp.parse;
    pc->pushed_back = 0;
    char *p = pc->position;
    while (*p == ' ') ++p;
    pc->position = p;
    if (!starts_quote(p)) return 0;
    const char *e = tok_quoted_end(p);
    if (!e) return -198;
    if (*p == '"') text->assign(static_cast<const char *>(p + 1), e - 1);
    else text->assign(static_cast<const char *>(p + 2), e - 2);
    pc->position = const_cast<char *>(e);
    return 1;
}

// The rest of the line: options only, of which only parse() exists.
int read_parse_option(std::string *chars, bool *given)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    char buf[PARSE_CHARS_MAX + 1] = {};
    opt_string_arg(&tok, ctx, "parse", 1, buf, sizeof buf, 1000);
    *given = interp.opt_last_matched != 0;
    *chars = buf;
    return opt_report_leftover(&tok, ctx);
}

}  // namespace

void tokenize_split(const char *chars, const char *text, std::vector<std::string> *out)
{
    std::string seps = (chars && *chars) ? chars : " ";
    auto is_sep = [&](char c) { return c && seps.find(c) != std::string::npos; };
    const char *p = text;
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        if (is_sep(*p)) {
            if (std::strchr("!<=>~", *p) && p[1] == '=') {
                out->emplace_back(p, 2);
                p += 2;
            } else {
                out->emplace_back(p, 1);
                p += 1;
            }
            continue;
        }
        if (starts_quote(p)) {
            const char *e = tok_quoted_end(p);
            if (!e) e = p + std::strlen(p);
            if (*p == '"') out->emplace_back(p + 1, (e[-1] == '"' && e - 1 > p) ? e - 1 : e);
            else out->emplace_back(p + 2, (e - p >= 4 && e[-1] == '\'') ? e - 2 : e);
            p = e;
            continue;
        }
        const char *s = p;
        while (*p && !is_sep(*p)) {
            if (starts_quote(p)) {
                const char *e = tok_quoted_end(p);
                p = e ? e : p + std::strlen(p);
            } else {
                ++p;
            }
        }
        out->emplace_back(s, p);
    }
}

int local_store(const char *name, const char *text)
{
    if (!text || !*text) return 0;
    std::string n(name);
    n.resize(std::min<size_t>(n.size(), interp.version < 700 ? 7 : 127));
    return parse_local_put(n.c_str(), text) ? 950 : 0;
}

void drop_numbered_locals()
{
    char name[256];
    std::vector<void *> doomed;
    for (void *p = nobj_iterate(nullptr, name, interp.local_kind, nullptr); p;
         p = nobj_iterate(p, name, interp.local_kind, nullptr)) {
        const char *n = name[0] == '_' ? name + 1 : name;
        if (!*n || *n == '0') continue;
        bool digits = true;
        for (const char *c = n; *c; ++c)
            if (*c < '0' || *c > '9') digits = false;
        if (digits) doomed.push_back(p);
    }
    for (void *p : doomed) nobj_free(p);
}

int tokenize_into_locals(const char *chars, const char *text)
{
    drop_numbered_locals();
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return 9710;
    std::vector<std::string> tokens;
    tokenize_split(chars, text, &tokens);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].size() >= mac_capacity()) tokens[i].resize(mac_capacity() - 1);
        if (int rc = local_store(std::to_string(i + 1).c_str(), tokens[i].c_str())) return rc;
    }
    return 0;
}

int cmd_parse(int arg)
{
    (void)arg;
    std::string text;
    int q = leading_string(&text);
    if (q < 0) return err_report(198);
    if (q == 0) {
        if (interp.version < 600) return err_report(198);
        text = parse_local_get("0");
    }
    workbuf_scope buf(mac_capacity());
    if (!buf.p) return 9710;
    std::string chars;
    bool given = false;
    if (int rc = read_parse_option(&chars, &given)) return rc;
    if (given) return tokenize_into_locals(chars.c_str(), text.c_str());

    // The engine reads the string through the global parse context.
    workbuf_scope out(mac_capacity());
    if (!out.p) return 9710;
    size_t n = std::min<size_t>(text.size(), mac_capacity() - 1);
    std::memcpy(buf.p, text.data(), n);
    buf.p[n] = '\0';
    // The engine reads the copy; the command line's context comes back after.
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    parse_ctx_point(&interp.parse, buf.p);
    int rc = parse_engine(out.p);
    parse_ctx_restore(&interp.parse, &saved);
    return rc;
}

int cmd_tokenize(int arg)
{
    (void)arg;
    std::string text;
    int q = leading_string(&text);
    if (q < 0) return err_report(198);
    if (q == 0) {
        parse_ctx *pc = &interp.parse;
        char *p = pc->position;
        char *comma = std::strchr(p, ',');
        char *end = comma ? comma : p + std::strlen(p);
        text.assign(p, end);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        pc->position = end;
    }
    std::string chars;
    bool given = false;
    if (int rc = read_parse_option(&chars, &given)) return rc;
    return tokenize_into_locals(given ? chars.c_str() : " ", text.c_str());
}
