// The shared parts of the text writers.
#include "kernel/data/textout/textout_common.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "kernel/data/save_cmd.h"
#include "kernel/expr/expr_eval.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/fmt_parse.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/parallel.h"
#include "kernel/interp/utilities.h"
#include "kernel/matrix/std_syntax.h"
#include "kernel/matrix/syntax_ctx.h"
#include "kernel/data/dsa_store.h"
#include "kernel/output/numfmt.h"
#include "kernel/winhost/win_poll.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

constexpr size_t SINK_FLUSH_AT = 1 << 20;
// Observations per piece of lines, and the least a thread must have for
// the writing to be split at all.
constexpr int64_t PIECE_OBS = 8192;
constexpr int64_t MIN_OBS_PER_THREAD = 20000;

bool write_bytes(text_sink *s, const char *p, size_t n)
{
    if (s->failed) return false;
    if (io_write_failed) {
        s->failed = true;
        return false;
    }
    while (n > 0) {
        const int64_t step = static_cast<int64_t>(std::min<size_t>(n, size_t{1} << 30));
        if (fd_write_all64(s->file.fd, p, step) != step) {
            s->failed = true;
            io_write_failed = 1;
            return false;
        }
        p += step;
        n -= static_cast<size_t>(step);
    }
    return true;
}

// A batch of pieces: their lines and their codes.
struct batch {
    int64_t lo = 0, hi = -1;      // observations
    int64_t pieces = 0;
    std::vector<std::string> text;
    std::vector<int> rc;
    std::vector<uint8_t> keep;    // the if-condition, one byte per observation
    bool has_keep = false;
};

// Evaluates the if-condition of sc over the batch's observations.
int batch_condition(syntax_ctx *sc, batch *b, int threads)
{
    b->has_keep = sc->has_if && sc->if_expr;
    if (!b->has_keep) return 0;
    const int64_t n = b->hi - b->lo + 1;
    std::vector<double> v(static_cast<size_t>(n));
    if (int rc = expr_eval_obs_range(sc, sc->if_expr, b->lo, b->hi, v.data(), threads)) return rc;
    b->keep.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) b->keep[static_cast<size_t>(i)] = v[static_cast<size_t>(i)] != 0;
    return 0;
}

void format_piece(const batch &b, int64_t k, const void *layout, textout_piece_fn fn, std::string *out, int *rc)
{
    const int64_t lo = b.lo + k * PIECE_OBS;
    const int64_t hi = std::min(b.hi, lo + PIECE_OBS - 1);
    out->clear();
    *rc = fn(layout, lo, hi, b.has_keep ? b.keep.data() + (lo - b.lo) : nullptr, out);
}

// Writes a formatted batch in piece order; the first failing piece's code
// ends it (its lines and those after it are not written).
int batch_write(text_sink *s, batch &b)
{
    for (int64_t k = 0; k < b.pieces; ++k) {
        if (b.rc[static_cast<size_t>(k)]) return b.rc[static_cast<size_t>(k)];
        text_sink_put(s, b.text[static_cast<size_t>(k)]);
        if (s->failed) return 0;
    }
    return 0;
}

}  // namespace

int text_sink_open(text_sink *s, const char *name, bool replace)
{
    s->pending.clear();
    s->failed = false;
    return file_out_open(&s->file, name, replace);
}

void text_sink_put(text_sink *s, const char *bytes, size_t n)
{
    if (s->failed) return;
    if (s->pending.size() + n > SINK_FLUSH_AT && !s->pending.empty()) text_sink_flush(s);
    if (n >= SINK_FLUSH_AT) {
        write_bytes(s, bytes, n);
        return;
    }
    s->pending.append(bytes, n);
}

bool text_sink_flush(text_sink *s)
{
    if (!s->pending.empty()) write_bytes(s, s->pending.data(), s->pending.size());
    s->pending.clear();
    return !s->failed;
}

int text_sink_finish(text_sink *s, int rc)
{
    if (rc == 0 && text_sink_flush(s)) {
        const int done = file_out_commit(&s->file);
        if (done == 0) return 0;
        err_print("insufficient disk space\n");
        return 699;
    }
    file_out_abandon(&s->file);
    if (rc == 0 || s->failed) {
        err_print("insufficient disk space\n");
        return 699;
    }
    return rc;
}

int textout_parse(bool using_rule)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &interp.syntax;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (!using_rule) return syntax_parse(pc, sc);
    if (int rc = syntax_parse_using_rule(pc, sc)) return rc;
    if (sc->var_count == 0) return err_report(111);
    if (dsa_sys.mirror.N == 0) {
        err_report(2000);
        return 2000;
    }
    return 0;
}

bool textout_format_ready(const char *format)
{
    if (fmt_kind(format) == FMT_KIND_TB) return false;
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_into(buf, format, 0.0, 0);
    return true;
}

int textout_sample(syntax_ctx *sc, std::vector<uint8_t> *keep, int64_t *count)
{
    const int64_t n = sc->last >= sc->first ? sc->last - sc->first + 1 : 0;
    *count = 0;
    try {
        keep->assign(static_cast<size_t>(n), 1);
        if (sc->has_if && sc->if_expr && n > 0) {
            std::vector<double> v(static_cast<size_t>(n));
            if (int rc = expr_eval_obs_range(sc, sc->if_expr, sc->first, sc->last, v.data(), 1)) return rc;
            for (int64_t i = 0; i < n; ++i) (*keep)[static_cast<size_t>(i)] = v[static_cast<size_t>(i)] != 0;
        }
    } catch (...) {
        return err_report(909);
    }
    for (uint8_t k : *keep) *count += k;
    return 0;
}

dp_period_scope::dp_period_scope() : saved(numfmt.dp_comma) { numfmt.dp_comma = 0; }
dp_period_scope::~dp_period_scope() { numfmt.dp_comma = saved; }

int textout_write_rows(text_sink *s, syntax_ctx *sc, const void *layout, textout_piece_fn fn, bool parallel)
{
    const int64_t first = sc->first, last = sc->last;
    if (last < first) return 0;
    const int64_t n = last - first + 1;
    int threads = 1;
    if (parallel) {
        int64_t chunk = 0;
        bool par_ok = false;
        par_partition(n, MIN_OBS_PER_THREAD, &chunk, &par_ok);
        if (par_ok) threads = std::max(1, static_cast<int>(par.threads));
    }
    // A batch holds a few pieces per thread; while the lines of one batch
    // are written, the next one is formatted.
    const int64_t batch_obs = PIECE_OBS * (threads > 1 ? 4 * threads : 1);
    batch b[2];
    int rc = 0;
    int64_t next = first;
    auto prepare = [&](batch &x) -> int {
        x.lo = next;
        x.hi = std::min(last, next + batch_obs - 1);
        next = x.hi + 1;
        x.pieces = (x.hi - x.lo + PIECE_OBS) / PIECE_OBS;
        x.text.resize(static_cast<size_t>(x.pieces));
        x.rc.assign(static_cast<size_t>(x.pieces), 0);
        return batch_condition(sc, &x, threads);
    };
    if (threads <= 1) {
        while (next <= last && rc == 0) {
            if ((rc = prepare(b[0]))) break;
            for (int64_t k = 0; k < b[0].pieces; ++k)
                format_piece(b[0], k, layout, fn, &b[0].text[static_cast<size_t>(k)], &b[0].rc[static_cast<size_t>(k)]);
            rc = batch_write(s, b[0]);
            if (s->failed) break;
            win_poll(winpoll.pollrate[0]);
            if (interp.break_flag) rc = 1;
        }
        return rc;
    }
#if KORVA_PARALLEL
    // Batch i is formatted while batch i - 1 is written by thread 0, which
    // then helps with the pieces left.
    int cur = 0;
    bool have_prev = false;
    while (rc == 0 && (next <= last || have_prev)) {
        batch &now = b[cur];
        batch &prev = b[1 - cur];
        const bool have_now = next <= last;
        if (have_now && (rc = prepare(now))) break;
        if (!have_now) now.pieces = 0;
        std::atomic<int64_t> grab{0};
        int write_rc = 0;
#pragma omp parallel num_threads(threads)
        {
            if (omp_get_thread_num() == 0 && have_prev) write_rc = batch_write(s, prev);
            for (int64_t k; (k = grab.fetch_add(1)) < now.pieces;)
                format_piece(now, k, layout, fn, &now.text[static_cast<size_t>(k)], &now.rc[static_cast<size_t>(k)]);
        }
        omp_set_num_threads(par_processors());
        rc = write_rc;
        if (s->failed) break;
        have_prev = have_now;
        cur = 1 - cur;
        win_poll(winpoll.pollrate[0]);
        if (rc == 0 && interp.break_flag) rc = 1;
    }
#endif
    return rc;
}
