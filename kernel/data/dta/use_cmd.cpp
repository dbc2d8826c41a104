// The use command and the whole-file loader. The loader reads the file's
// sections in file order through the reader, builds the new dataset in the
// current store and finishes with the bookkeeping every load shares. A
// failure of the loader leaves an empty dataset, never a partial one; the
// command runs it on a new store while the dataset in memory is held aside,
// and puts that back when the load fails.
#include "kernel/data/dta/use_cmd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_swap.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/dta/dta_old.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/vars/rename_cmd.h"
#include "kernel/data/dta/save_cmd.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/data/data_hooks.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/alloc_refusal.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0;
constexpr uint8_t LEVEL_TEXT = 1;

// The line the loaders parse again (the whole-file form with "using" in
// front when the file name came first).
std::string g_line;

void text_out(const std::string &s)
{
    interp.output_level = LEVEL_TEXT;
    disp_text(s.c_str());
}

bool is_word(const char *t, const char *w) { return std::strcmp(t, w) == 0; }

// Parses text with the element settings of the loaders into syntax_global.
int parse_line(const std::string &text, int varlist, int compile_if)
{
    // The options the parser records point into the text, so it lives on
    // until the next parse.
    static std::vector<char> line;
    line.assign(text.begin(), text.end());
    line.push_back(0);
    parse_ctx local{};
    parse_ctx_point(&local, line.data());
    syntax_ctx &sx = syntax_global;
    syntax_ctx_reset(&sx);
    sx.varlist_setting = varlist ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    sx.if_setting = compile_if ? SYNTAX_ALLOWED : SYNTAX_IF_NOT_COMPILED;
    sx.in_setting = compile_if ? SYNTAX_ALLOWED : SYNTAX_IN_ALLOWED_WIDE;
    sx.weight_setting = SYNTAX_NOT_ALLOWED;
    sx.exp_setting = SYNTAX_NOT_ALLOWED;
    sx.using_setting = SYNTAX_REQUIRED;
    sx.options_setting = SYNTAX_ALLOWED;
    return syntax_parse(&local, &sx);
}


// Copies the label into the dataset label and shows it.
void take_label(const use_job *job)
{
    str_copy_n(interp.data_label, job->hdr.label, sizeof interp.data_label);
    if (job->hdr.label[0]) text_out(std::string("(") + job->hdr.label + ")\n");
}

// The observations must fit in what is left of the file before any memory
// is taken for them.
int check_data_room(use_job *job) { return dta_check_data_room(job->io, &job->hdr, job->reclen); }

// The strL key variables of the file (type 0x8000), ascending.
std::vector<int32_t> filepos_vars(const dsa_store *s)
{
    std::vector<int32_t> v;
    for (uint32_t i = 0; i < s->K; ++i)
        if (s->typ[i] == ST_FILEPOS) v.push_back((int32_t)i + 1);
    return v;
}

bool keep_record(use_job *job, int64_t b, uint64_t mem_obs)
{
    syntax_ctx &sx = syntax_global;
    if (b < sx.first || b > sx.last) return false;
    if (!sx.has_if) return true;
    return expr_eval_obs(&sx, sx.if_expr, (int64_t)mem_obs) != 0;
}

void switch_strl_types(dsa_store *s, const std::vector<int32_t> &vars)
{
    for (int32_t v : vars) {
        s->typ[v - 1] = ST_STRL;
        s->n_strl++;
    }
}

// Adds the observations that the loader then reads in whole: when a file
// record is exactly a memory record, each new record is overwritten byte
// for byte, so the missing values are not written first (a failed load
// leaves an empty dataset).
int add_loaded_obs(use_job *job, int64_t n)
{
    dsa_store *s = dsa_sys.cur;
    if (job->reclen > 0 && (uint64_t)job->reclen == s->lrec) return dsa_add_obs_unfilled(s, n);
    return dsa_add_obs(s, n, 0);
}

}  // namespace

// ---- records ------------------------------------------------------------------------

int use_read_record(use_job *job, uint64_t obs)
{
    dsa_store *s = dsa_sys.cur;
    dtaio *io = job->io;
    char *dst = dsa_record(s, obs);
    const int64_t len = job->reclen;
    if (len > 0) {
        if (io->err == 0 && !io->write_mode && io->fill - io->pos >= len) {
            std::memcpy(dst, io->buf + io->pos, (size_t)len);
            io->pos += len;
        } else if (int rc = dta_get_bytes(io, dst, len)) {
            return rc;
        }
        if (dta_foreign(&job->hdr)) dta_reverse_record(reinterpret_cast<uint8_t *>(dst), s->typ, (int)s->K,
                                                       job->hdr.release);
    }
    win_poll(winpoll.pollrate[0]);
    return 0;
}

// Reads count records into observations first, first + 1, ...: whatever
// the stream's buffer holds is copied record by record straight into the
// observations, walking each segment by its record stride; a record that
// straddles the buffer's end goes through the checked read. The window
// system is polled once per buffer load.
int use_read_records(use_job *job, uint64_t first, int64_t count)
{
    dsa_store *s = dsa_sys.cur;
    dtaio *io = job->io;
    const int64_t len = job->reclen;
    const bool foreign = dta_foreign(&job->hdr);
    if (len <= 0) return 0;
    uint64_t r = first;
    const uint64_t end = first + (uint64_t)count;
    while (r < end) {
        if (io->err || io->write_mode || io->fill - io->pos < len) {
            if (int rc = use_read_record(job, r)) return rc;
            ++r;
            continue;
        }
        // The records left in the buffer, within the current segment.
        char *dst = dsa_record(s, r);
        // Segment r / n_per_S holds records up to the next multiple.
        const uint64_t in_seg = s->n_per_S - (r % s->n_per_S);
        uint64_t n = std::min<uint64_t>({(uint64_t)((io->fill - io->pos) / len), in_seg, end - r});
        const uint8_t *src = io->buf + io->pos;
        for (uint64_t k = 0; k < n; ++k) {
            std::memcpy(dst, src, (size_t)len);
            if (foreign) dta_reverse_record(reinterpret_cast<uint8_t *>(dst), s->typ, (int)s->K, job->hdr.release);
            dst += s->width;
            src += len;
        }
        io->pos += (int64_t)n * len;
        r += n;
        win_poll(winpoll.pollrate[0]);
    }
    return 0;
}

int use_parse_ifin(use_job *job, int varlist_allowed)
{
    // The parser sees the file's N and every loaded variable.
    dsa_store *s = dsa_sys.cur;
    uint64_t saved_n = dsa_sys.mirror.N;
    int32_t saved_committed = interp.committed_vars;
    dsa_sys.mirror.N = (uint64_t)job->hdr.N;
    interp.committed_vars = (int32_t)s->K;
    int rc = parse_line(job->line ? job->line : g_line, varlist_allowed, 1);
    dsa_sys.mirror.N = saved_n;
    interp.committed_vars = saved_committed;
    if (rc == 0 && !syntax_global.has_in) {
        syntax_global.first = 1;
        syntax_global.last = job->hdr.N;
    }
    return rc;
}

// ---- the data loaders ------------------------------------------------------------------

int use_load_data_all(use_job *job)
{
    if (int rc = dta_read_data_open(job->io, &job->hdr)) return rc;
    if (int rc = check_data_room(job)) return rc;
    if (int rc = add_loaded_obs(job, job->hdr.N)) return rc;
    if (int rc = use_read_records(job, 1, job->hdr.N)) return rc;
    if (int rc = dta_read_data_close(job->io, &job->hdr)) return rc;
    if (job->hdr.release > 116) return dta_read_strls_empty(job->io, &job->hdr);
    return 0;
}

int use_load_data_ifin(use_job *job)
{
    dsa_store *s = dsa_sys.cur;
    if (int rc = use_parse_ifin(job, 0)) return rc;
    syntax_ctx &sx = syntax_global;
    const int64_t N = job->hdr.N;
    if (int rc = dta_read_data_open(job->io, &job->hdr)) return rc;
    if (int rc = check_data_room(job)) return rc;
    if (!sx.has_if) {
        // The range is known: its records are read straight into their
        // observations and the others passed over by moving the stream.
        const int64_t n = sx.last - sx.first + 1;
        if (sx.first > 1)
            if (int rc = dta_seek_check(job->io, (sx.first - 1) * job->reclen, 1)) return rc;
        if (int rc = add_loaded_obs(job, n)) return rc;
        if (int rc = use_read_records(job, 1, n)) return rc;
        if (sx.last < N)
            if (int rc = dta_seek_check(job->io, (N - sx.last) * job->reclen, 1)) return rc;
    } else {
        // Each record goes to a scratch observation, which stays when the
        // record is kept; the next record overwrites it otherwise.
        if (int rc = dsa_add_obs(s, 1, 0)) return rc;
        uint64_t E = 1;
        for (int64_t b = 1; b <= N; ++b) {
            if (int rc = use_read_record(job, E)) return rc;
            if (keep_record(job, b, E)) {
                if (int rc = dsa_add_obs(s, 1, 0)) return rc;
                ++E;
            }
        }
        data_truncate_obs(dsa_nobs(s) - 1);
    }
    if (int rc = dta_read_data_close(job->io, &job->hdr)) return rc;
    if (job->hdr.release > 116) return dta_read_strls_empty(job->io, &job->hdr);
    return 0;
}

int use_load_data_strl(use_job *job, const int32_t *strl_vars, int n_strl)
{
    dsa_store *s = dsa_sys.cur;
    const dta_header &h = job->hdr;
    if (int rc = dta_read_data_open(job->io, &job->hdr)) return rc;
    if (int rc = check_data_room(job)) return rc;
    if (int rc = add_loaded_obs(job, h.N)) return rc;
    if (int rc = use_read_records(job, 1, h.N)) return rc;
    if (int rc = dta_read_data_close(job->io, &job->hdr)) return rc;
    // Release 116 holds no keys, and its empty strL section follows the
    // value labels.
    const bool keyed = h.release >= 117;
    if (keyed)
        if (int rc = dta_read_strls_open(job->io, &job->hdr)) return rc;
    for (int64_t j = 1; keyed && j <= h.N; ++j) {
        for (int k = 0; k < n_strl; ++k) {
            const int b = strl_vars[k];
            uint8_t cell[8];
            std::memcpy(cell, dsa_cell_at(s, b, (uint64_t)j), 8);
            uint32_t v;
            uint64_t o;
            dta_strl_key(cell, h.release, &v, &o);
            if (v == 0 && o == 0) continue;
            if (v == 0 || o == 0) return use_strl_crosslink_error(3);
            if ((int64_t)v == b && (int64_t)o == j) {
                if (int rc = dta_read_strl_value(job->io, &job->hdr, b, j)) return rc;
                continue;
            }
            // Unsigned comparisons: a key the reader took for out of range
            // (a negative number in the file) is the largest value, never
            // an earlier cell.
            const bool earlier = o < (uint64_t)j || (o == (uint64_t)j && (int64_t)v < b);
            if (!earlier) return use_strl_crosslink_error(1);
            if ((int64_t)v > h.K || s->typ[v - 1] != ST_FILEPOS) return use_strl_crosslink_error(2);
            // The source cell was resolved before this one (observation-major
            // order), so it holds a reference or nothing.
            Dsablob *src = dsa_get_strl_cell(s, (int)v, o);
            dsa_put_strl_ref(s, b, (uint64_t)j, nullptr);
            Dsablob *res = strl_node_share(s->strl_head, nullptr, src);
            if (strl_is_status(res)) return strl_memory_error((int)reinterpret_cast<uintptr_t>(res));
            dsa_put_strl_ref(s, b, (uint64_t)j, res);
        }
    }
    if (keyed)
        if (int rc = dta_expect_tag(job->io, DTA_TAG_STRLS_END)) return rc;
    for (int k = 0; k < n_strl; ++k) {
        const int b = strl_vars[k];
        if (!keyed)
            for (int64_t j = 1; j <= h.N; ++j) dsa_put_strl_ref(s, b, (uint64_t)j, nullptr);
        s->typ[b - 1] = ST_STRL;
        s->n_strl++;
    }
    return 0;
}

int use_load_data_range(use_job *job, dta_strl_reader *reader)
{
    dsa_store *s = dsa_sys.cur;
    syntax_ctx &sx = syntax_global;
    if (int rc = dsa_add_obs(s, 1, 0)) return rc;
    uint64_t a = 1;
    for (int64_t b = sx.first; b <= sx.last; ++b) {
        if (int rc = use_read_record(job, a)) return rc;
        if (int rc = dta_strl_reader_record(reader, b, (int64_t)a)) return rc;
        if (keep_record(job, b, a)) {
            if (int rc = dsa_add_obs(s, 1, 0)) return rc;
            ++a;
        } else {
            dta_strl_reader_discard(reader);
        }
    }
    data_set_nobs_lower(dsa_nobs(s) - 1);
    return 0;
}

int use_load_data(use_job *job)
{
    dsa_store *s = dsa_sys.cur;
    std::vector<int32_t> strls = filepos_vars(s);
    if (strls.empty()) return job->ifin ? use_load_data_ifin(job) : use_load_data_all(job);
    if (!job->ifin) return use_load_data_strl(job, strls.data(), (int)strls.size());
    // The if condition is compiled against the variables' types, so the
    // strL variables are strL (not file keys) before it is parsed; their
    // cells are resolved record by record before the condition is tested.
    switch_strl_types(s, strls);
    int rc = use_parse_ifin(job, 0);
    syntax_ctx &sx = syntax_global;
    if (!rc) rc = check_data_room(job);
    if (!rc && !sx.has_if && sx.last >= sx.first) rc = dsa_reserve(s, 0, 0, sx.last - sx.first + 2);
    if (rc) {
        dataset_clear(1);
        return rc;
    }
    dta_strl_reader *reader =
        dta_strl_reader_open(job->io, &job->hdr, nullptr, (int)s->K, strls.data(), (int)strls.size(),
                             strls.data(), (int)strls.size(), sx.first, sx.last, job->reclen, &rc);
    if (!reader) {
        dataset_clear(1);
        return rc;
    }
    rc = use_load_data_range(job, reader);
    int crc = dta_strl_reader_close(rc ? nullptr : job->io, reader);
    if (!rc) rc = crc;
    if (rc) dataset_clear(1);
    return rc;
}

// ---- repairs of old releases ----------------------------------------------------------

void use_rename_invalid()
{
    static const char CAND[] = "_1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    dsa_store *s = dsa_sys.cur;
    bool any = false;
    for (uint32_t i = 0; i < s->K; ++i) {
        std::string name = dsa_slot(s->nam, i);
        if (name.find('.') == std::string::npos) continue;
        for (const char *c = CAND; *c; ++c) {
            std::string cand = name;
            for (char &ch : cand)
                if (ch == '.') ch = *c;
            if (name_check(cand.c_str(), false) != 0 || varname_find_exact(cand.c_str()) != 0) continue;
            text_out("Warning:  renamed ");
            interp.output_level = LEVEL_RESULT;
            disp_text(name.c_str());
            text_out(" to ");
            interp.output_level = LEVEL_RESULT;
            disp_text(cand.c_str());
            disp_newline();
            var_rename((int)i + 1, cand.c_str());
            any = true;
            break;
        }
    }
    if (any) {
        data_change_new_dataset();
        data_changed_count() = 0;
    }
}

void use_old_sort_warning(use_job *)
{
    dsa_store *s = dsa_sys.cur;
    const double old_missing = std::ldexp(1.0, 333);
    bool sort_hit = false;
    for (uint32_t i = 0; i < s->K; ++i) {
        if (s->typ[i] != ST_OLD_DOUBLE) continue;
        bool changed = false;
        for (uint64_t r = 1; r <= dsa_nobs(s); ++r) {
            if (dsa_get_double(s, (int)i + 1, r) == old_missing) {
                dsa_put_double(s, (int)i + 1, r, missing_double(0));
                changed = true;
            }
        }
        if (!changed || !s->srt) continue;
        for (int k = 0; s->srt[k]; ++k)
            if (s->srt[k] == (int32_t)i + 1) sort_hit = true;
    }
    if (!sort_hit) return;
    std::string keys;
    for (int k = 0; s->srt[k]; ++k) keys += std::string(dsa_slot(s->nam, (uint32_t)s->srt[k] - 1)) + " ";
    text_out("Warning:  old-format data was sorted by " + keys + "\n");
    text_out("          because of changes in Korva, the sort information had to be cleared\n");
    text_out("          in this case; you must reissue the sort command if you care\n");
    s->srt[0] = 0;
}

int use_finish(use_job *job)
{
    data_change_new_dataset();
    data_changed_count() = 0;
    mac_store("S_FN", job->path);
    mac_store("S_FNDATE", job->hdr.timestamp);
    const int rel = job->hdr.release;
    if (rel < 107) use_rename_invalid();
    if (rel < 108) use_old_sort_warning(job);
    if (rel <= 111) {
        dsa_store *s = dsa_sys.cur;
        for (uint32_t i = 0; i < s->K; ++i) {
            const int v = (int)i + 1;
            int rc = 0;
            switch (s->typ[i]) {
            case ST_OLD_DOUBLE: rc = dsa_var_recode_missing(v, ST_DOUBLE, std::nextafter(0x1p1023, 0.0)); break;
            case ST_OLD_FLOAT: rc = dsa_var_recode_missing(v, ST_FLOAT, std::nextafter(0x1p127f, 0.0f)); break;
            case ST_OLD_LONG: rc = dsa_var_to_double_check(v, ST_LONG, ST_DOUBLE, 2147483620); break;
            case ST_OLD_INT: rc = dsa_var_to_double_check(v, ST_INT, ST_LONG, 32740); break;
            case ST_OLD_BYTE: rc = dsa_var_to_double_check(v, ST_BYTE, ST_INT, 100); break;
            default: break;
            }
            if (rc) return rc;
        }
    }
    return 0;
}

// ---- reading the file ----------------------------------------------------------------------

int use_load_descriptors(use_job *job)
{
    dsa_store *s = dsa_sys.cur;
    dtaio *io = job->io;
    dta_header *h = &job->hdr;
    if ((int64_t)h->K > (int64_t)s->K_max) return err_report(900);
    if (int rc = dta_read_vartypes_create(io, h, &job->reclen)) return rc;
    take_label(job);
    if (h->K > 0) {
        if (int rc = dta_read_varnames(io, h, s->nam.data)) return rc;
    } else if (int rc = dta_read_varnames(io, h, nullptr)) {
        return rc;
    }
    std::vector<int32_t> srt((size_t)h->K + 1, 0);
    if (int rc = dta_read_sortlist(io, h, srt.data())) return rc;
    if (s->srt_na < (uint32_t)h->K + 1)
        if (int rc = dsa_grow_srt(s, 0)) return rc;
    if (s->srt) std::memcpy(s->srt, srt.data(), srt.size() * sizeof(int32_t));
    if (int rc = dta_read_formats(io, h)) return rc;
    if (int rc = dta_read_vlnames(io, h)) return rc;
    if (int rc = dta_read_varlabels(io, h)) return rc;
    if (int rc = dta_read_chars(io, h, 0, 0)) return rc;
    if (int rc = use_load_data(job)) return rc;
    if (int rc = dta_read_vlabs(io, h, 0, !job->label)) return rc;
    if (h->release < 117)
        if (int rc = dta_read_strls_empty(io, h)) return rc;
    if (int rc = dta_read_close(io, h)) return rc;
    return use_finish(job);
}

int data_load_dta(int clear, int label, int ifin)
{
    if (!clear && data_changed_count()) return err_report(4);
    use_job job;
    job.clear = (uint8_t)clear;
    job.label = (uint8_t)label;
    job.ifin = (uint8_t)ifin;
    if (int rc = use_open_file(&job)) return rc;
    dataset_clear(1);
    int rc = use_load_descriptors(&job);
    if (rc == 0) {
        rc = dtaio_close(job.io);
    } else {
        job.io->noisy = 0;
        dtaio_close(job.io);
    }
    if (rc) dataset_clear(1);
    return rc;
}

// ---- the command ----------------------------------------------------------------------------

bool use_is_using_syntax()
{
    const char *t = interp.parse.token;
    return is_word(t, "using") || is_word(t, "if") || is_word(t, "in");
}

int cmd_use(int)
{
    parse_ctx &pc = interp.parse;
    parse_save at;
    parse_ctx_save(&pc, &at);
    const std::string rest = pc.position ? pc.position : "";

    bool subset = false, name_first = false;
    tok_next(&pc, SYNTAX_SEP_STD);
    if (!use_is_using_syntax()) {
        name_first = true;
        for (const char *t = pc.token; *t; t = tok_next(&pc, SYNTAX_SEP_STD)) {
            if (is_word(t, "using")) {
                subset = true;
                name_first = false;
                break;
            }
        }
    }
    parse_ctx_restore(&pc, &at);

    // The subset form: the varlist is skipped for the first parse.
    std::string parse_text = name_first ? "using " + rest : rest;
    if (subset) {
        parse_ctx scan = pc;
        for (;;) {
            const char *start = scan.position;
            const char *t = tok_next(&scan, SYNTAX_SEP_STD);
            if (!*t || is_word(t, "using") || is_word(t, "if") || is_word(t, "in") || t[0] == ',') {
                parse_text = start ? start : "";
                break;
            }
        }
    }

    int rc = parse_line(parse_text, 0, 0);
    if (rc) {
        interp.committed_vars = (int32_t)dsa_sys.mirror.K;
        return rc;
    }
    syntax_ctx &sx = syntax_global;
    parse_ctx opt{};
    int clear = opt_switch(&opt, &sx, "clear", 5, 0);
    if (!clear) clear = opt_switch(&opt, &sx, "replace", 7, 0);
    int label = opt_switch(&opt, &sx, "label", 1, 1);
    rc = opt_report_leftover(&opt, &sx);
    if (rc == 0) {
        g_line = subset ? rest : parse_text;
        const int ifin = sx.has_if || sx.has_in;
        // The file is read into a new dataset; the one in memory comes
        // back as it was when the load fails.
        dsa_held_dataset held;
        if (!clear && data_changed_count()) {
            rc = err_report(4);
        } else if ((rc = dsa_hold_begin(&held, DSA_HOLD_EMPTY)) == 0) {
            if (subset) {
                use_job job;
                job.clear = 1;
                job.label = (uint8_t)label;
                job.ifin = (uint8_t)ifin;
                job.line = g_line.c_str();
                rc = use_subset(&job);
            } else {
                rc = data_load_dta(1, label, ifin);
            }
            if (rc)
                dsa_hold_restore(&held);
            else
                dsa_hold_commit(&held);
        }
        if (rc == 0) {
            char shown[PATH_BUF_SIZE];
            char given[PATH_BUF_SIZE];
            str_copy_n(given, syntax_global.using_name, sizeof given);
            // The data are loaded: a note that finds no memory is left out.
            alloc_optional([&shown, &given] {
                path_display_form(shown, given);
                data_note_recent_file(shown, save_internal_marker);
            });
        }
    }
    interp.committed_vars = (int32_t)dsa_sys.mirror.K;
    return rc;
}

int use_open_file(use_job *job)
{
    if (path_default_ext(&syntax_global, "dta")) return err_report(198);
    str_copy_n(job->path, syntax_global.using_name, sizeof job->path);
    // The stream opens the name as typed, so that its messages show it;
    // S_FN gets the absolute path.
    int rc = 0;
    job->io = dtaio_open(path_typed_name(&syntax_global), FOPEN_UNUSED400, DTAIO_DEFAULT_CAP, 1, &rc);
    if (!job->io) return rc;
    job->hdr = dta_header{};
    job->hdr.filetype = 1;
    job->hdr.N_pos = job->hdr.data_end_pos = 0;
    rc = dta_read_open(job->io, &job->hdr);
    if (rc) {
        job->io->noisy = 0;
        dtaio_close(job->io);
        job->io = nullptr;
    }
    return rc;
}
