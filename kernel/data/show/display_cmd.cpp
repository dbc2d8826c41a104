// The display command.
#include "kernel/data/show/display_cmd.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/strings/strval_fit.h"
#include "kernel/expr/vm/expr_record.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/data/store/strval.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr const char *DEFAULT_FORMAT = "%10.0g";
constexpr int64_t ARG_MAX = 400;
constexpr int64_t BLANK_RUN_MAX = 509;
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3, LEVEL_COMMAND = 4;
constexpr uint8_t MODE_PLAIN = 0, MODE_RESTYLE = 1, MODE_KMCL = 2;

// State of one run.
struct display_run_state {
    display_target *target;
    bool console;
    bool dyndoc;
    bool final_newline;
    int64_t column = 1;
    int64_t repeat = 1;
    std::string format = DEFAULT_FORMAT;
    bool style_used = false;

    void reset_item()
    {
        format = DEFAULT_FORMAT;
        repeat = 1;
    }
};

bool shows() { return interp.output_level >= interp.quiet_level; }

// A repeat count times a directive's number; _dup may be given again and
// again, so the product stops at the largest count instead of overflowing.
int64_t times(int64_t a, int64_t b)
{
    if (a <= 0 || b <= 0) return 0;
    return a > INT64_MAX / b ? INT64_MAX : a * b;
}

// The test of every loop that writes an item repeat-count times: a large
// count must give way to Break.
bool stopped() { return interp_poll_break(winpoll.pollrate[0]) != 0; }

// The padding a text of width w gets under the current format.
void layout_padding(const display_run_state &st, int64_t w, int64_t *before, int64_t *after)
{
    *before = *after = 0;
    if (st.format == DEFAULT_FORMAT) return;
    fmt_spec fmt_rec{};
    if (fmt_parse(st.format.c_str(), 0, &fmt_rec) || fmt_rec.type == 't') return;
    if (fmt_rec.width <= w) return;
    int64_t pad = fmt_rec.width - w;
    if (fmt_rec.justification < 0) *after = pad;
    else if (fmt_rec.justification > 0) *before = pad;
    else {
        *before = pad / 2;
        *after = pad - pad / 2;
    }
}

// Writes a text laid out in the current format, repeat-count times; the
// Break code when Break stopped it, else 0.
int write_laid_out(display_run_state &st, const char *text, int64_t len)
{
    int64_t w = ustr_display_width(text, len, 0);
    int64_t before, after;
    layout_padding(st, w, &before, &after);
    std::string t(text, static_cast<size_t>(len));
    for (int64_t i = 0; i < st.repeat; ++i) {
        if (stopped()) return interp.break_flag;
        display_blanks(st.target, before);
        display_write(st.target, t.c_str());
        display_blanks(st.target, after);
        st.column += before + w + after;
    }
    return 0;
}

// The quoted string at the token's start in the command text; the parse
// position moves past its closing quote(s).
int display_string_literal(parse_ctx *pc, display_run_state &st)
{
    const char *p = pc->token_start ? pc->token_start : pc->position;
    while (*p == ' ') ++p;
    const char *start, *end, *after;
    if (p[0] == '`' && p[1] == '"') {
        // An unclosed text runs to the end.
        const char *close = tok_quoted_end(p);
        start = p + 2;
        end = close ? close - 2 : p + std::strlen(p);
        after = close ? close : end;
    } else {
        start = p + 1;
        const char *q = std::strchr(start, '"');
        end = q ? q : start + std::strlen(start);
        after = q ? q + 1 : end;
    }
    pc->position = const_cast<char *>(after);
    pc->pushed_back = 0;
    return write_laid_out(st, start, end - start);
}

int display_string_value(display_run_state &st, strval v)
{
    // A binary value is shown in its printable form, each NUL byte as \0 (as
    // the listings show it): written as C text it would end at its first NUL.
    strval shown = nullptr;
    const int fit = strval_printable(&shown, v);
    if (!shown) return write_laid_out(st, strval_data(v), strval_length(v));
    const char *text = strval_data(shown);
    int rc = write_laid_out(st, text, static_cast<int64_t>(std::strlen(text)));
    strval_free(-1, shown);
    return fit ? strl_memory_error(fit) : rc;
}

void write_newlines(display_run_state &st, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        if (stopped()) break;
        if (st.console) {
            display_write(st.target, nullptr);  // keeps the style in mode 1
            disp_kmcl("\n");
        } else {
            display_write(st.target, "\n");
        }
    }
    st.column = 1;
}

// A directive word: (full word, shortest form, allowed into a buffer).
struct directive {
    const char *word;
    int min;
    bool buffer_ok;
};
enum { D_CONTINUE, D_PAGE, D_SKIP, D_CHAR, D_COLUMN, D_DUP, D_NEWLINE, D_QUOTE, D_REQUEST, D_REQUEST2, D_ASIS };
const directive directives[] = {
    {"_continue", 1, false}, {"_page", 2, false},    {"_skip", 2, true},      {"_char", 5, true},
    {"_column", 4, true},    {"_dup", 2, true},      {"_newline", 2, false},  {"_quote", 6, false},
    {"_request", 2, false},  {"_request2", 9, false}, {"_asis", 5, true},
};

int find_directive(const char *tok, bool console)
{
    for (int i = 0; i < static_cast<int>(sizeof directives / sizeof directives[0]); ++i) {
        const directive &d = directives[i];
        if ((console || d.buffer_ok) && cmd_abbrev_match(tok, d.word, d.min)) return i;
    }
    return -1;
}

// Style words after "as" or "in"; level -1 is kmcl.
struct style_word {
    const char *word;
    int min;
    int level;
};
const style_word styles[] = {
    {"yellow", 1, LEVEL_RESULT}, {"result", 3, LEVEL_RESULT}, {"green", 1, LEVEL_TEXT},
    {"text", 4, LEVEL_TEXT},     {"txt", 3, LEVEL_TEXT},      {"blue", 1, LEVEL_TEXT},
    {"red", 1, LEVEL_ERROR},     {"error", 3, LEVEL_ERROR},   {"white", 1, LEVEL_COMMAND},
    {"command", 3, LEVEL_COMMAND}, {"input", 3, LEVEL_COMMAND}, {"kmcl", 1, -1},
};

int apply_style(parse_ctx *pc, display_run_state &st)
{
    const char *w = tok_next(pc, SYNTAX_SEP_STD);
    for (const style_word &s : styles) {
        if (!cmd_abbrev_match(w, s.word, s.min)) continue;
        if (s.level < 0) {
            interp.display_mode = st.style_used ? MODE_RESTYLE : MODE_KMCL;
            return 0;
        }
        interp.output_level = static_cast<uint8_t>(s.level);
        st.style_used = true;
        if (interp.display_mode != MODE_PLAIN) interp.display_mode = MODE_RESTYLE;
        return 0;
    }
    return err_report(198);
}

// Latin-1 code 128..255 as UTF-8.
std::string latin1_to_utf8(int n)
{
    std::string s;
    s += static_cast<char>(0xC0 | (n >> 6));
    s += static_cast<char>(0x80 | (n & 0x3F));
    return s;
}

int do_request(parse_ctx *pc, display_run_state &st, bool in_file)
{
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_STD), "(") != 0) return err_report(198);
    std::string name = tok_next(pc, SYNTAX_SEP_STD);
    if (int rc = name_check(name.c_str(), true)) return rc;
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_STD), ")") != 0) return err_report(198);

    uint64_t size = mac_line_capacity();
    workbuf_scope saved(size);
    if (!saved.p) return 9710;
    char *line = interp.cmdline;
    size_t offset = line ? static_cast<size_t>(pc->position - line) : 0;
    if (line) std::memcpy(saved.p, line, std::strlen(line) + 1);

    std::string answer;
    int refused = 0;
    if (!in_file && ksettings.batch_mode) {
        uint8_t level = interp.output_level;
        interp.output_level = LEVEL_TEXT;
        disp_text("request ignored because of batch mode\n");
        interp.output_level = level;
    } else {
        disp_flush();
        host_read_line(static_cast<int64_t>(size), in_file ? 1 : 0, 0, 0);
        // An answer longer than the line buffer is refused whole, as a
        // typed command is: the macro keeps what it held and the command
        // fails with the refusal's code.
        refused = line_refusal_take();
        if (interp.cmdline && !refused) answer = interp.cmdline;
    }
    answer = text_trim(answer);

    if (line) {
        std::memcpy(interp.cmdline, saved.p, std::strlen(saved.p) + 1);
        parse_ctx_point(pc, interp.cmdline + offset);
    }
    if (refused) return err_report(refused);
    if (int rc = mac_store(name.c_str(), answer.c_str())) return rc;
    st.column = 1;
    return 0;
}

// An expression item at observation 1.
int display_expression(parse_ctx *pc, display_run_state &st, compiled_expr *rec)
{
    if (int rc = expr_compile(pc, rec, 3, 0, 0, nullptr, 0)) return rc;
    int rc = 0;
    if (rec->result_kind == 0) {
        double x = expr_eval_obs(&syntax_global, rec, 1);
        fmt_spec fmt_rec{};
        bool numeric = !fmt_parse(st.format.c_str(), 1, &fmt_rec);
        std::string text = dfmt_number(numeric ? st.format.c_str() : DEFAULT_FORMAT, x, 0);
        if (st.format == DEFAULT_FORMAT) {
            size_t b = text.find_first_not_of(' ');
            size_t e = text.find_last_not_of(' ');
            text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
        }
        int64_t w = ustr_display_width(text.c_str(), static_cast<int64_t>(text.size()), 0);
        for (int64_t i = 0; i < st.repeat; ++i) {
            if (stopped()) {
                rc = interp.break_flag;
                break;
            }
            display_write(st.target, text.c_str());
            st.column += w;
        }
    } else {
        strval v = nullptr;
        int code = expr_eval_value(rec, 1, &v);
        if (code) {
            rc = expr_stop_error(code);
        } else {
            rc = display_string_value(st, v);
        }
        if (v) strval_free(rec->pool_id, v);
    }
    expr_free_values(rec);
    return rc;
}

int run_items(parse_ctx *pc, display_run_state &st, compiled_expr *rec, bool *returned_early)
{
    for (;;) {
        const char *tok = tok_next(pc, SYNTAX_SEP_STD);
        if (!*tok) return 0;
        std::string t = tok;
        if (t[0] == '"') {
            if (int rc = display_string_literal(pc, st)) return rc;
            st.reset_item();
            continue;
        }
        if (st.console && (t == "in" || t == "as")) {
            if (int rc = apply_style(pc, st)) return rc;
            continue;
        }
        int d = t[0] == '_' ? find_directive(t.c_str(), st.console) : -1;
        if (d >= 0) {
            int64_t n = 0;
            switch (d) {
            case D_CONTINUE:
                st.final_newline = false;
                break;
            case D_PAGE:
                if (shows() && interp.current_stream) interp.current_stream->lines_since_pause = 0;
                break;
            case D_SKIP:
                if (int rc = display_arg(pc, &n, 1)) return rc;
                if (n < 0) n = 0;
                n = times(n, st.repeat);
                display_blanks(st.target, n);
                if (interp.break_flag) return interp.break_flag;
                st.column += n;
                st.repeat = 1;
                break;
            case D_CHAR: {
                if (int rc = display_arg(pc, &n, -1)) return rc;
                if (n < 1 || n > 255) return err_report(198);
                if (n < 128) {
                    std::string c(1, static_cast<char>(n));
                    for (int64_t i = 0; i < st.repeat; ++i) {
                        if (stopped()) return interp.break_flag;
                        display_write(st.target, c.c_str());
                    }
                    st.column += st.repeat;
                } else {
                    display_write(st.target, latin1_to_utf8(static_cast<int>(n)).c_str());
                    st.column += 1;
                }
                st.repeat = 1;
                break;
            }
            case D_COLUMN:
                if (int rc = display_arg(pc, &n, -1)) return rc;
                if (n == -1 && *pc->token != ')') return err_report(198);
                if (n < 0) n = 0;
                if (st.console && !st.dyndoc && interp.display_mode != MODE_PLAIN) {
                    display_write(st.target, nullptr);
                    disp_kmcl(("{col " + std::to_string(n) + "}").c_str());
                } else if (st.column < n) {
                    display_blanks(st.target, n - st.column);
                    st.column = n;
                }
                break;
            case D_DUP:
                if (int rc = display_arg(pc, &n, -1)) return rc;
                if (n < 0) return err_report(198);
                st.repeat = times(st.repeat, n);
                break;
            case D_NEWLINE:
                if (int rc = display_arg(pc, &n, 1)) return rc;
                if (n < 0) return err_report(198);
                write_newlines(st, times(n, st.repeat));
                if (interp.break_flag) return interp.break_flag;
                st.repeat = 1;
                break;
            case D_QUOTE:
                for (int64_t i = 0; i < st.repeat; ++i) {
                    if (stopped()) return interp.break_flag;
                    display_write(st.target, "\"");
                }
                st.column += st.repeat;
                st.repeat = 1;
                break;
            case D_REQUEST:
            case D_REQUEST2: {
                if (int rc = do_request(pc, st, d == D_REQUEST2)) return rc;
                const char *next = tok_next(pc, SYNTAX_SEP_STD);
                if (!*next) {
                    *returned_early = true;
                    return 0;
                }
                tok_push_back(pc);
                break;
            }
            case D_ASIS:
                interp.display_mode = MODE_PLAIN;
                break;
            }
            continue;
        }
        if (t[0] == '%') {
            char fmt[64];
            if (parse_format_token(pc, fmt, 3, nullptr) < 0) return err_report(120);
            st.format = fmt;
            continue;
        }
        if (t == ",") {
            const char *next = tok_next(pc, SYNTAX_SEP_STD);
            if (std::strcmp(next, ",") != 0) {
                tok_push_back(pc);
                display_blanks(st.target, 1);
                st.column += 1;
            }
            continue;
        }
        if (t != "=") tok_push_back(pc);
        if (int rc = display_expression(pc, st, rec)) return rc;
        st.reset_item();
    }
}

}  // namespace

// ---- public routines --------------------------------------------------------------

void display_observation_base()
{
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    syntax_global.first = 1;
    syntax_global.last = N;
    interp.obs_base_first = 1;
    interp.obs_base_last = N;
}

void display_write(display_target *target, const char *text)
{
    if (target && target->buf) {
        if (!text) return;
        size_t used = std::strlen(target->buf);
        size_t n = std::strlen(text);
        if (n < target->capacity - used) std::memcpy(target->buf + used, text, n + 1);
        return;
    }
    switch (interp.display_mode) {
    case MODE_PLAIN:
        if (text) disp_text(text);
        break;
    case MODE_RESTYLE:
        disp_set_style();
        if (text) disp_kmcl(text);
        break;
    default:
        if (text) disp_kmcl(text);
        break;
    }
}

void display_blanks(display_target *target, int64_t n)
{
    if (n <= 0) return;
    if (target && target->buf) {
        size_t used = std::strlen(target->buf);
        while (n-- > 0 && used + 1 < target->capacity) {
            target->buf[used++] = ' ';
            target->buf[used] = '\0';
        }
        return;
    }
    if (n <= BLANK_RUN_MAX) {
        display_write(target, nullptr);
        disp_kmcl(std::string(static_cast<size_t>(n), ' ').c_str());
        return;
    }
    for (int64_t i = 0; i < n && !stopped(); ++i) disp_text_nostyle(" ");
}

int display_arg(parse_ctx *pc, int64_t *out, int64_t dflt)
{
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_STD), "(") != 0) {
        tok_push_back(pc);
        *out = dflt;
        return 0;
    }
    std::string num = tok_next(pc, SYNTAX_SEP_NUM);
    if (num.empty() || int_text_check(num.c_str()) != 0) return err_report(198);
    int64_t v = 0;
    if (int_text_parse_signed(&v, num.c_str()) || v > ARG_MAX) return err_report(198);
    if (std::strcmp(tok_next(pc, SYNTAX_SEP_STD), ")") != 0) return err_report(198);
    *out = v;
    return 0;
}

int parse_format_token(parse_ctx *pc, char *out, int mode, fmt_spec *fmt_rec)
{
    std::string text = "%";
    text += tok_next(pc, " ");
    fmt_spec local{};
    fmt_spec *s = fmt_rec ? fmt_rec : &local;
    if (text.size() > 56 || fmt_parse(text.c_str(), mode, s)) return -1;
    std::strcpy(out, text.c_str());
    return s->fclass == 's' ? 2 : 1;
}

int display_run(display_target *target, int dyndoc)
{
    parse_ctx *pc = &interp.parse;
    display_run_state st;
    st.target = target;
    st.console = !(target && target->buf);
    st.dyndoc = dyndoc != 0;
    st.final_newline = st.console && !st.dyndoc;

    interp.output_level = LEVEL_RESULT;
    interp.display_mode = interp.version < 700 ? MODE_PLAIN : MODE_KMCL;
    if (st.console && interp.display_mode == MODE_KMCL) disp_set_style();

    expr_record_holder holder;
    if (!holder.rec) return err_report(950);
    bool early = false;
    int rc = run_items(pc, st, holder.rec, &early);
    if (rc || early || !st.console) return rc;
    if (st.final_newline) {
        display_write(target, nullptr);
        disp_kmcl("\n");
    }
    if (shows()) disp_flush();
    return interp_poll_break(winpoll.pollrate[0]);
}

int cmd_display(int arg)
{
    if (interp.by_phase != 0) return err_report(190);
    display_observation_base();
    uint8_t saved_quiet = interp.quiet_level;
    if (interp.version < 220) interp.quiet_level = 0;
    int rc;
    if (arg == 1) {
        uint64_t size = mac_capacity();
        workbuf_scope buf(size);
        if (!buf.p) {
            interp.quiet_level = saved_quiet;
            return 9710;
        }
        buf.p[0] = '\0';
        display_target target{buf.p, size};
        rc = display_run(&target, 1);
        if (shows()) disp_flush();
        // The text goes into the plain-text logs (a dynamic document's
        // output), without a line end: it stands inside a line.
        if (rc == 0) kmcl_text_log_write(buf.p, 0);
    } else {
        rc = display_run(nullptr, 0);
    }
    interp.quiet_level = saved_quiet;
    return rc;
}

int cmd_isexptrue(int arg)
{
    (void)arg;
    if (interp.by_phase != 0) return err_report(190);
    interp.last_truth = -1;
    display_observation_base();
    uint64_t size = mac_capacity();
    workbuf_scope buf(size);
    if (!buf.p) return 9710;
    buf.p[0] = '\0';
    display_target target{buf.p, size};
    int rc = display_run(&target, 1);
    interp.last_truth = std::strcmp(buf.p, "0") == 0 ? 0 : 1;
    return rc;
}
