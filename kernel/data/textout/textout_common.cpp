// The shared parts of the text writers.
#include "kernel/data/textout/textout_common.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/data/dta/save_cmd.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/names.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/alloc_refusal.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

constexpr size_t SINK_FLUSH_AT = 1 << 20;
constexpr size_t SINK_DIRECT_AT = 1 << 16;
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
    if (int rc = expr_eval_obs_range(sc, sc->if_expr, b->lo, b->hi, v.data(), threads)) return expr_stop_error(rc);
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
    // A large block goes to the file as it is, after what is pending.
    if (n >= SINK_DIRECT_AT || s->pending.size() + n > SINK_FLUSH_AT) {
        if (!s->pending.empty()) text_sink_flush(s);
    }
    if (n >= SINK_DIRECT_AT) {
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
    syntax_ctx *sc = &syntax_global;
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
            if (int rc = expr_eval_obs_range(sc, sc->if_expr, sc->first, sc->last, v.data(), 1))
                return expr_stop_error(rc);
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
            if (interp_poll_break(winpoll.pollrate[0])) rc = 1;
        }
        return rc;
    }
#if KORVA_PARALLEL
    // The if-condition of every observation first (on the threads, in
    // steps). Then one team formats the pieces in order of their number
    // into a ring of slots, each piece waiting for its slot to be written;
    // thread 0 writes the finished pieces in order and formats a piece
    // itself whenever the next one is not ready. No thread waits for the
    // others between pieces.
    std::vector<uint8_t> keep;
    const bool has_keep = sc->has_if && sc->if_expr;
    if (has_keep) {
        keep.resize(static_cast<size_t>(n));
        std::vector<double> v;
        const int64_t step = PIECE_OBS * 4 * threads;
        for (int64_t lo = first; lo <= last; lo += step) {
            const int64_t hi = std::min(last, lo + step - 1);
            v.resize(static_cast<size_t>(hi - lo + 1));
            rc = expr_eval_obs_range(sc, sc->if_expr, lo, hi, v.data(), threads);
            omp_set_num_threads(par_processors());
            if (rc) return expr_stop_error(rc);
            for (size_t i = 0; i < v.size(); ++i) keep[static_cast<size_t>(lo - first) + i] = v[i] != 0;
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
        }
    }
    const int64_t pieces = (n + PIECE_OBS - 1) / PIECE_OBS;
    const int64_t window = 4 * static_cast<int64_t>(threads);
    std::vector<std::string> text(static_cast<size_t>(window));
    std::vector<int> piece_rc(static_cast<size_t>(window), 0);
    std::vector<std::atomic<int64_t>> ready(static_cast<size_t>(window));
    for (auto &r : ready) r.store(-1, std::memory_order_relaxed);
    std::atomic<int64_t> grab{0};      // the next piece to format
    std::atomic<int64_t> written{0};   // the pieces written so far
    std::atomic<bool> stop{false};
    // Memory refused to a thread of the team fails its piece with 909 (an
    // exception may not leave the thread); the message follows the team.
    std::atomic<bool> refused{false};
    auto format_one = [&](int64_t k) {
        const size_t slot = static_cast<size_t>(k % window);
        const int64_t lo = first + k * PIECE_OBS;
        const int64_t hi = std::min(last, lo + PIECE_OBS - 1);
        std::string &out = text[slot];
        out.clear();
        try {
            piece_rc[slot] = fn(layout, lo, hi, has_keep ? keep.data() + (lo - first) : nullptr, &out);
        } catch (const std::bad_alloc &) {
            piece_rc[slot] = RC_NO_MEMORY;
            refused.store(true);
        } catch (const std::length_error &) {
            piece_rc[slot] = RC_NO_MEMORY;
            refused.store(true);
        }
        ready[slot].store(k, std::memory_order_release);
    };
#pragma omp parallel num_threads(threads)
    {
        if (omp_get_thread_num() == 0) {
            int64_t w = 0;
            while (w < pieces) {
                const size_t slot = static_cast<size_t>(w % window);
                if (ready[slot].load(std::memory_order_acquire) == w) {
                    // The first failing piece's code ends the writing: its
                    // lines and those after it are not written.
                    if (piece_rc[slot]) {
                        rc = piece_rc[slot];
                        break;
                    }
                    try {
                        text_sink_put(s, text[slot]);
                    } catch (const std::bad_alloc &) {
                        refused.store(true);
                        rc = RC_NO_MEMORY;
                        break;
                    }
                    if (s->failed) break;
                    written.store(++w, std::memory_order_release);
                    if (w % window == 0) {
                        if (interp_poll_break(winpoll.pollrate[0])) {
                            rc = 1;
                            break;
                        }
                    }
                    continue;
                }
                int64_t k = grab.load(std::memory_order_relaxed);
                if (k < pieces && k - window < w && grab.compare_exchange_weak(k, k + 1)) {
                    format_one(k);
                    continue;
                }
                std::this_thread::yield();
            }
            stop.store(true, std::memory_order_release);
        } else {
            for (;;) {
                const int64_t k = grab.fetch_add(1);
                if (k >= pieces) break;
                // The slot is free once the piece a window before is written.
                while (written.load(std::memory_order_acquire) <= k - window && !stop.load(std::memory_order_acquire))
                    std::this_thread::yield();
                if (stop.load(std::memory_order_acquire)) break;
                format_one(k);
            }
        }
    }
    omp_set_num_threads(par_processors());
    if (rc == RC_NO_MEMORY && refused.load()) err_report(RC_NO_MEMORY);
#endif
    return rc;
}

const char *textout_number(char *buf, const char *format, double x)
{
    dfmt_number_into(buf, format, x, 0);
    if (!(x > TEXTOUT_ROUNDS_UP) || double_is_missing(x)) return buf;
    const char *p = buf;
    while (*p == ' ') ++p;
    double back;
    if (!num_text_to_double_opt(p, &back, false) && !double_is_missing(back)) return buf;
    const std::to_chars_result r = std::to_chars(buf, buf + DISPLAY_BUFFER_SIZE - 1, x);
    *r.ptr = '\0';
    return buf;
}
