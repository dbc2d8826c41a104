// Free-format infile on several threads. The file, mapped whole, is cut
// into chunks at line starts; since a quoted value ends at a line end at
// the latest, no value crosses a chunk's start, and each chunk can be read
// alone once two things are known: whether comma mode is on at its start,
// and the number of values before it. A first pass counts the values of
// every chunk; the second reads them again and stores each into the
// observation and variable its number gives. The notes of both kinds
// (unreadable numbers, truncated values) are kept per chunk and printed in
// file order afterwards, so the output, like the data, is that of the
// serial reading.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/label_bytes.h"
#include "kernel/data/textin/infile_free.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// How far the first chunk is searched for the comma that switches comma
// mode on before the other chunks are counted.
constexpr size_t COMMA_PROBE = 65536;

struct chunk {
    size_t lo = 0, hi = 0;
    bool comma_in = false;    // comma mode at the start
    bool switched = false;    // comma mode came on inside the chunk
    int64_t values = 0;       // values that begin in the chunk
    size_t resume = 0;        // where reading goes on after its last value
    int64_t base = 0;         // number of the first of them (from 0)
    int64_t stored = 0;       // values handled by the storing pass
    bool complete = false;    // the storing pass reached the chunk's end (or the range's)
    std::string notes;        // the notes of the storing pass, KMCL
    int rc = 0;
};

// What a list place stores into: its variable (0 or less for _skip), the
// cell's offset in the record, the storage type, the bytes of a value kept
// and the variable's name.
struct place {
    int var = 0;
    uint32_t off = 0;
    storage_type type = 0;
    int64_t keep = 0;
    const char *name = "";
};

struct chunks_job {
    const textin_bytes *in = nullptr;
    const uint8_t *data = nullptr;
    size_t size = 0;
    std::vector<chunk> *parts = nullptr;
    std::vector<char> redo;   // chunks the counting pass reads again
    const infile_job *job = nullptr;
    free_state st0{};
    int64_t entries = 0;
    int64_t first = 1, last = 1;   // records kept
    std::vector<place> places;
};

// Counts the values of one chunk under its starting comma mode.
void count_chunk(chunks_job *pj, chunk &p)
{
    free_state st = pj->st0;
    st.comma_mode = p.comma_in;
    free_span_src src{pj->data + p.lo, pj->data + pj->size};
    const uint8_t *end = pj->data + p.hi;
    const textin_stops &bare = free_bare_stops();
    free_value v;
    int64_t n = 0;
    p.resume = p.lo;
    for (;;) {
        const int c = free_value_start(src, st);
        if (c < 0 || src.at() >= end) break;
        const char *text;
        int64_t len;
        if (!free_value_in_place(src, st, c, bare, &text, &len)) free_value_take(src, st, c, v, 0);
        p.resume = static_cast<size_t>(src.p - pj->data);
        ++n;
        if ((n & 4095) == 0) {
            if (interp_poll_break(1)) break;   // nothing on a worker thread
        }
    }
    p.values = n;
    p.switched = !p.comma_in && st.comma_mode;
}

void count_body(int64_t k, void *arg)
{
    auto *pj = static_cast<chunks_job *>(arg);
    if (pj->redo.empty() || pj->redo[static_cast<size_t>(k)]) count_chunk(pj, (*pj->parts)[static_cast<size_t>(k)]);
}

// The text that is no number in its common form: the full reading, a
// value label, or the note.
[[gnu::noinline]] double number_of_rest(chunks_job *pj, int j, const char *p, size_t len, const char *name, int64_t obs,
                                        std::string *notes)
{
    double x;
    if (!textin_number_text_full(p, len, &x, true)) return x;
    const std::string text(p, len);
    if (input_number_value(text.c_str(), (*pj->job->labels)[static_cast<size_t>(j)], &x)) return x;
    *notes += input_number_note(text.c_str(), name, obs);
    return missing_double(0);
}

// The number of the text [p, p + len) (no NUL among its bytes) for list
// place j, or a missing value and the note of a text that is no number.
[[gnu::always_inline]] inline double number_of(chunks_job *pj, int j, const char *p, size_t len, const char *name,
                                               int64_t obs, std::string *notes)
{
    double x;
    if (textin_plain_number(p, len, &x, reinterpret_cast<const char *>(pj->data + pj->size))) return x;
    return number_of_rest(pj, j, p, len, name, obs, notes);
}

// Reads the values of one chunk again and stores those of the records
// kept.
void store_chunk(chunks_job *pj, chunk &p)
{
    dsa_store *s = dsa_sys.cur;
    free_state st = pj->st0;
    st.comma_mode = p.comma_in;
    free_span_src src{pj->data + p.lo, pj->data + pj->size};
    const uint8_t *end = pj->data + p.hi;
    const textin_stops &bare = free_bare_stops();
    free_value v;
    const int64_t n = pj->entries;
    const std::vector<place> &places = pj->places;
    int64_t rec = p.base / n + 1;
    int64_t j = p.base % n;
    char *record = nullptr;   // of rec, once looked up
    const char *tpl = dsa_record(s, 0);
    const char *safe = reinterpret_cast<const char *>(pj->data + pj->size);
    for (int64_t i = 0; i < p.values; ++i) {
        if (rec > pj->last) break;
        // A record whose values all lie in the chunk starts here as the
        // template of missing values; the others were filled beforehand.
        if (j == 0 && rec >= pj->first) {
            record = dsa_record(s, static_cast<uint64_t>(rec - pj->first + 1));
            if (i + n <= p.values) std::memcpy(record, tpl, s->lrec);
        }
        const place &at = places[static_cast<size_t>(j)];
        const int c = free_value_start(src, st);
        if (c < 0 || src.at() >= end) break;
        const bool kept = rec >= pj->first && at.var > 0;
        const uint64_t obs = static_cast<uint64_t>(rec - pj->first + 1);
        const char *text;
        int64_t len;
        if (free_value_in_place(src, st, c, bare, &text, &len)) {
            if (st.limit > 0 && len > st.limit)
                p.notes += "{bf:Data over " + std::to_string(st.limit) + " characters truncated}\n";
            if (kept) {
                if (!record) record = dsa_record(s, obs);
                const int64_t lim = std::min(len, st.limit > 0 ? std::min<int64_t>(at.keep, st.limit) : at.keep);
                char *cell = record + at.off;
                if (!storage_type_is_numeric(at.type))
                    textin_put_str_span(cell, at.type, text, static_cast<size_t>(lim));
                else if (!textin_put_plain_integer(cell, at.type, text, static_cast<size_t>(lim), safe))
                    textin_put_number(cell, at.type,
                                      number_of(pj, static_cast<int>(j), text, static_cast<size_t>(lim), at.name,
                                                static_cast<int64_t>(obs), &p.notes));
            }
        } else {
            free_value_take(src, st, c, v, rec < pj->first ? 0 : at.keep);
            if (v.failed) {
                p.rc = 909;
                return;
            }
            if (st.limit > 0 && v.full > st.limit)
                p.notes += "{bf:Data over " + std::to_string(st.limit) + " characters truncated}\n";
            if (kept) {
                if (!record) record = dsa_record(s, obs);
                char *cell = record + at.off;
                if (!storage_type_is_numeric(at.type)) {
                    dsa_put_str_at(cell, at.type, v.raw(), std::strlen(v.raw()));
                } else {
                    char *vt = const_cast<char *>(v.text());
                    size_t vl = v.nul ? std::strlen(vt) : static_cast<size_t>(v.len) + (v.quoted ? 1 : 0);
                    while (vl > 0 && vt[vl - 1] == ' ') vt[--vl] = '\0';
                    double x;
                    if (vl == 0) {
                        x = missing_double(0);
                    } else if (!input_number_value(vt, (*pj->job->labels)[static_cast<size_t>(j)], &x)) {
                        p.notes += input_number_note(vt, at.name, static_cast<int64_t>(obs));
                        x = missing_double(0);
                    }
                    dsa_put_number_at(cell, at.type, x);
                }
            }
        }
        p.stored = i + 1;
        if (++j == n) {
            j = 0;
            ++rec;
            record = nullptr;
        }
        if ((i & 4095) == 4095) {
            if (interp_poll_break(1)) return;   // nothing on a worker thread
        }
    }
    p.complete = true;
}

void store_body(int64_t k, void *arg)
{
    auto *pj = static_cast<chunks_job *>(arg);
    chunk &p = (*pj->parts)[static_cast<size_t>(k)];
    store_chunk(pj, p);
    textin_bytes_done(pj->in, p.lo, p.hi);
}

// Fills with the template of missing values the records kept that hold
// the first or the last value of a chunk: those a chunk shares with its
// neighbours, and the last record when it is unfinished.
void fill_shared_records(const chunks_job &pj)
{
    dsa_store *s = dsa_sys.cur;
    const char *tpl = dsa_record(s, 0);
    const int64_t n = pj.entries;
    for (const chunk &p : *pj.parts) {
        if (p.values == 0) continue;
        for (const int64_t value : {p.base, p.base + p.values - 1}) {
            const int64_t rec = value / n + 1;
            if (rec >= pj.first && rec <= pj.last)
                std::memcpy(dsa_record(s, static_cast<uint64_t>(rec - pj.first + 1)), tpl, s->lrec);
        }
    }
}

// Whether comma mode comes on near the start of the file.
bool comma_soon(const chunks_job &pj, size_t hi)
{
    free_state st = pj.st0;
    const size_t lo = pj.parts->front().lo;
    free_span_src src{pj.data + lo, pj.data + std::max(lo, std::min(hi, COMMA_PROBE))};
    free_value v;
    for (;;) {
        const int c = free_value_start(src, st);
        if (c < 0) return false;
        free_value_take(src, st, c, v, 0);
        if (st.comma_mode) return true;
    }
}

}  // namespace

int infile_read_chunks(infile_job *job, int fd)
{
    struct stat sb;
    if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) return -1;
    const size_t size = static_cast<size_t>(sb.st_size);
    int nchunks = 1, threads = 1;
    textin_plan(size, &nchunks, &threads);
    // A large file is read from memory in chunks also on one thread.
    if (nchunks < 2 && static_cast<int64_t>(size) <= textin_sys.chunk_min) return -1;
    textin_bytes in;
    if (textin_bytes_load(fd, &in) != 0 || !in.mapped) {
        textin_bytes_release(&in);
        return -1;
    }
    syntax_ctx *sc = job->sc;
    const size_t mark = text_mark_length(in.data, in.size);
    const std::vector<size_t> starts = textin_line_chunks(in.data, mark, in.size, nchunks, threads, false);
    std::vector<chunk> parts(starts.size() - 1);
    for (size_t k = 0; k < parts.size(); ++k) {
        parts[k].lo = starts[k];
        parts[k].hi = starts[k + 1];
    }
    chunks_job pj;
    pj.in = &in;
    pj.data = in.data;
    pj.size = in.size;
    pj.parts = &parts;
    pj.job = job;
    pj.st0 = job->st;
    pj.st0.comma_mode = false;
    pj.entries = sc->var_count;
    const int np = static_cast<int>(parts.size());

    // Counting. When comma mode comes on in the first chunk every other
    // chunk starts in it; otherwise all start out of it, and those after
    // the first chunk that switched it on are counted again.
    const bool soon = comma_soon(pj, parts[0].hi);
    for (int k = 1; k < np; ++k) parts[static_cast<size_t>(k)].comma_in = soon;
    textin_run_chunks(np, threads, count_body, &pj);
    if (!soon) {
        int k = 0;
        while (k < np && !parts[static_cast<size_t>(k)].switched) ++k;
        if (k < np - 1) {
            pj.redo.assign(static_cast<size_t>(np), 0);
            for (int m = k + 1; m < np; ++m) {
                parts[static_cast<size_t>(m)].comma_in = true;
                pj.redo[static_cast<size_t>(m)] = 1;
            }
            textin_run_chunks(np, threads, count_body, &pj);
        }
    }
    // A value that ends at a line end without its closing quote goes on to
    // take the blanks (and a comma or a line end) at the start of the next
    // line, which may be the next chunk's: that chunk then begins where the
    // value left off, as the serial reading goes on there.
    size_t carry = 0;
    for (chunk &p : parts) {
        if (carry > p.lo) {
            p.lo = std::min(carry, p.hi);
            count_chunk(&pj, p);
        }
        carry = p.values > 0 ? p.resume : std::max(carry, p.lo);
    }
    int64_t total = 0;
    for (chunk &p : parts) {
        p.base = total;
        total += p.values;
    }
    if (interp.break_flag) {
        textin_bytes_release(&in);
        file_close(fd);
        job->rd->fd = -1;
        textin_finish(false);
        note_obs_read();
        return 1;
    }

    // The records kept: from the start of the in range to its end or the
    // last record that has a value.
    const int64_t n = sc->var_count;
    const int64_t records = (total + n - 1) / n;
    pj.first = sc->first;
    pj.last = std::min<int64_t>(sc->last, records);
    const int64_t nobs = pj.last >= pj.first ? pj.last - pj.first + 1 : 0;
    const bool unfinished = total % n != 0 && records >= pj.first && records <= pj.last;
    dsa_store *s = dsa_sys.cur;
    if (nobs > 0 && static_cast<uint64_t>(nobs) + 1 > s->_N_max) {
        // More than the store takes: the serial reading stops where it is
        // full, with its message.
        textin_bytes_release(&in);
        return -1;
    }
    if (nobs > 0) {
        if (int rc = dsa_add_obs_unfilled(s, nobs)) {
            textin_bytes_release(&in);
            file_close(fd);
            job->rd->fd = -1;
            return rc;
        }
        fill_shared_records(pj);
    }
    for (int j = 0; j < sc->var_count; ++j) {
        place at;
        at.var = sc->varlist[j];
        if (at.var > 0) {
            at.off = s->off[at.var - 1];
            at.type = s->typ[at.var - 1];
            at.keep = infile_keep_for(at.var);
            at.name = dsa_slot(s->nam, static_cast<uint32_t>(at.var - 1));
        }
        pj.places.push_back(at);
    }
    textin_run_chunks(np, threads, store_body, &pj);
    textin_bytes_release(&in);
    file_close(fd);
    job->rd->fd = -1;

    // The notes in file order, up to a chunk that stopped.
    int64_t done = 0;
    int rc = 0;
    for (chunk &p : parts) {
        if (!p.notes.empty()) textin_kmcl(p.notes);
        done = p.base + p.stored;
        if (p.rc) {
            rc = p.rc;
            break;
        }
        if (!p.complete) break;
    }
    if (rc || interp.break_flag) {
        const int64_t whole = done / n - (pj.first - 1);
        data_truncate_obs(static_cast<uint64_t>(std::clamp<int64_t>(whole, 0, nobs)));
        if (rc) return err_report(rc);
        textin_finish(false);
        note_obs_read();
        return 1;
    }
    if (unfinished) textin_text("(eof not at end of obs)\n");
    textin_finish(false);
    note_obs_read();
    return 0;
}
