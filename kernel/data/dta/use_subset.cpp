// use varlist using filename: only the chosen variables of the file are
// created, and from each fixed-width section only their entries are read;
// the others are skipped. The chosen variables stand in the file's order
// whatever order the varlist named them in.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/dta/use_cmd.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

struct subset_work {
    std::vector<storage_type> types;   // the file's K types
    std::vector<char> buf;             // names, then one record
    std::vector<int32_t> chosen;       // file variable numbers, ascending
    std::vector<syntax_var_ref> refs;  // the lent varlist records
    std::vector<int32_t> gap_bytes, gap_count;
    std::vector<storage_type> loaded_types;
    int n = 0;                         // chosen variables
    int64_t chosen_width = 0;
};

// Reads the parse line into syntax_global with the loaders' settings.
int parse_with(const char *line, int compile)
{
    // The options the parser records point into the text, so it lives on
    // until the next parse.
    static std::vector<char> copy;
    std::string text = line ? line : "";
    copy.assign(text.begin(), text.end());
    copy.push_back(0);
    parse_ctx local{};
    parse_ctx_point(&local, copy.data());
    syntax_ctx &sx = syntax_global;
    syntax_ctx_reset(&sx);
    sx.varlist_setting = SYNTAX_ALLOWED;
    sx.if_setting = compile ? SYNTAX_ALLOWED : SYNTAX_IF_NOT_COMPILED;
    sx.in_setting = compile ? SYNTAX_ALLOWED : SYNTAX_IN_ALLOWED_WIDE;
    sx.weight_setting = SYNTAX_NOT_ALLOWED;
    sx.exp_setting = SYNTAX_NOT_ALLOWED;
    sx.using_setting = SYNTAX_REQUIRED;
    sx.options_setting = SYNTAX_ALLOWED;
    return syntax_parse(&local, &sx);
}

// Reads one entry of width w for every chosen variable between the
// section's tags, skipping the others; each entry goes to put(k, field).
template <typename F>
int read_chosen(dtaio *io, dta_header *hdr, subset_work &w, int width, F put)
{
    std::vector<char> field((size_t)width + 1);
    for (int k = 0; k < w.n; ++k) {
        dta_skip_fields(io, w.gap_count[(size_t)k], width);
        if (int rc = dta_get_bytes(io, field.data(), width)) return rc;
        field[(size_t)width - 1] = 0;
        if (int rc = put(k, field.data())) return rc;
    }
    dta_skip_fields(io, w.gap_count[(size_t)w.n], width);
    return 0;
}

// Reads one file record and packs the chosen cells into observation obs.
int read_packed(use_job *job, subset_work &w, uint64_t obs)
{
    dtaio *io = job->io;
    const int64_t len = job->reclen;
    const char *src;
    if (io->err == 0 && !io->write_mode && io->fill - io->pos >= len) {
        src = reinterpret_cast<const char *>(io->buf + io->pos);
        io->pos += len;
    } else {
        if (int rc = dta_get_bytes(io, w.buf.data(), len)) return rc;
        src = w.buf.data();
    }
    dsa_store *s = dsa_sys.cur;
    char *dst = dsa_record(s, obs);
    char *p = dst;
    for (int k = 0; k < w.n; ++k) {
        src += w.gap_bytes[(size_t)k];
        const int cw = storage_type_width(w.loaded_types[(size_t)k]);
        std::memcpy(p, src, (size_t)cw);
        p += cw;
        src += cw;
    }
    if (dta_foreign(&job->hdr))
        dta_reverse_record(reinterpret_cast<uint8_t *>(dst), w.loaded_types.data(), w.n, job->hdr.release);
    win_poll(winpoll.pollrate[0]);
    return 0;
}

bool keep(int64_t i, uint64_t E)
{
    syntax_ctx &sx = syntax_global;
    if (i < sx.first || i > sx.last) return false;
    if (!sx.has_if) return true;
    return expr_eval_obs(&sx, sx.if_expr, (int64_t)E) != 0;
}

int sections(use_job *job, subset_work &w, const std::vector<int32_t> &file_strls,
             const std::vector<int32_t> &loaded_strls)
{
    dtaio *io = job->io;
    dta_header *h = &job->hdr;
    dsa_store *s = dsa_sys.cur;
    const int rel = h->release;

    // Sort list: the leading run of the file's keys that were all chosen.
    std::vector<int32_t> srt((size_t)h->K + 1, 0);
    if (int rc = dta_read_sortlist(io, h, srt.data())) return rc;
    std::vector<int32_t> pos_of((size_t)h->K + 1, 0);
    for (int k = 0; k < w.n; ++k) pos_of[(size_t)w.chosen[(size_t)k]] = k + 1;
    if (s->srt_na < (uint32_t)w.n + 1)
        if (int rc = dsa_grow_srt(s, 0)) return rc;
    int ns = 0;
    for (int64_t i = 0; i < h->K && srt[(size_t)i] && pos_of[(size_t)srt[(size_t)i]]; ++i)
        s->srt[ns++] = pos_of[(size_t)srt[(size_t)i]];
    s->srt[ns] = 0;

    // Third parse: varlist and if against the loaded variables, in
    // against the file's N.
    {
        uint64_t saved_n = dsa_sys.mirror.N;
        int32_t saved_c = interp.committed_vars;
        dsa_sys.mirror.N = (uint64_t)h->N;
        interp.committed_vars = (int32_t)s->K;
        // The if condition is compiled against the variables' types: the
        // strL variables, still file keys here, are shown as strL (their
        // cells are resolved before the condition is tested).
        std::vector<uint32_t> keyed;
        for (uint32_t v = 0; v < s->K; ++v)
            if (s->typ[v] == ST_FILEPOS) {
                s->typ[v] = ST_STRL;
                keyed.push_back(v);
            }
        int rc = parse_with(job->line, 1);
        for (uint32_t v : keyed) s->typ[v] = ST_FILEPOS;
        dsa_sys.mirror.N = saved_n;
        interp.committed_vars = saved_c;
        if (rc) return rc;
        if (!syntax_global.has_in) {
            syntax_global.first = 1;
            syntax_global.last = h->N;
        }
    }
    syntax_ctx &sx = syntax_global;

    if (int rc = dta_read_formats_open(io, h)) return rc;
    int rc = read_chosen(io, h, w, dta_format_width(rel), [&](int k, char *f) {
        char *slot = dsa_slot(s->fmt, (uint32_t)k);
        std::memset(slot, 0, DSA_FMT_SLOT);
        std::strncpy(slot, f, DSA_FMT_SLOT - 1);
        fmt_keep_or_default(slot, s->typ[k]);
        return 0;
    });
    if (rc) return rc;
    if (int e = dta_read_section_close(io, h, DTA_TAG_FORMATS_END)) return e;

    if (int e = dta_read_vlnames_open(io, h)) return e;
    rc = read_chosen(io, h, w, dta_name_width(rel), [&](int k, char *f) {
        if (f[0] && name_rule_label(f) != NAME_OK) return dta_bad_name("value-label name", f);
        char *slot = dsa_slot(s->lbl, (uint32_t)k);
        std::memset(slot, 0, DSA_LBL_SLOT);
        std::strncpy(slot, f, DSA_LBL_SLOT - 1);
        return 0;
    });
    if (rc) return rc;
    if (int e = dta_read_section_close(io, h, DTA_TAG_VLNAMES_END)) return e;

    if (int e = dta_read_varlabels_open(io, h)) return e;
    {
        const int width = dta_varlabel_width(rel);
        char label[DSA_NAME_SLOT * 3];
        for (int k = 0; k < w.n; ++k) {
            dta_skip_fields(io, w.gap_count[(size_t)k], width);
            if (int e = dta_read_varlabel_one(io, h, label)) return e;
            if (label[0]) var_label_set(k + 1, label, nullptr);
        }
        dta_skip_fields(io, w.gap_count[(size_t)w.n], width);
    }
    if (int e = dta_read_section_close(io, h, DTA_TAG_VARLABELS_END)) return e;

    if (int e = dta_read_chars(io, h, 1, 0)) return e;
    // The file must hold the header's N records before N sizes the
    // observations or the strL reader's maps.
    if (int e = dta_check_data_room(io, h, job->reclen)) return e;
    if (!sx.has_if && sx.last >= sx.first)
        if (int e = dsa_reserve(s, 0, 0, sx.last - sx.first + 2)) return e;

    if (loaded_strls.empty()) {
        if (int e = dta_read_data_open(io, h)) return e;
        if (int e = dta_check_data_room(io, h, job->reclen)) return e;
        if (!sx.has_if) {
            // Only the records of the range are read; the others are passed
            // over by moving the stream.
            const int64_t n = sx.last >= sx.first ? sx.last - sx.first + 1 : 0;
            if (sx.first > 1)
                if (int e = dta_seek_check(io, (sx.first - 1) * job->reclen, 1)) return e;
            if (int e = dsa_add_obs(s, n, 0)) return e;
            for (int64_t i = 1; i <= n; ++i)
                if (int e = read_packed(job, w, (uint64_t)i)) return e;
            if (sx.last < h->N && n > 0)
                if (int e = dta_seek_check(io, (h->N - sx.last) * job->reclen, 1)) return e;
            if (n == 0)
                if (int e = dta_seek_check(io, h->N * job->reclen, 1)) return e;
        } else {
            // Each record goes to a scratch observation, which stays when
            // the record is kept.
            if (int e = dsa_add_obs(s, 1, 0)) return e;
            uint64_t E = 1;
            for (int64_t i = 1; i <= h->N; ++i) {
                if (int e = read_packed(job, w, E)) return e;
                if (keep(i, E)) {
                    if (int e = dsa_add_obs(s, 1, 0)) return e;
                    ++E;
                }
            }
            data_truncate_obs(dsa_nobs(s) - 1);
        }
        if (int e = dta_read_data_close(io, h)) return e;
        if (rel < 117) {
            if (int e = dta_read_vlabs(io, h, 1, !job->label)) return e;
            if (int e = dta_read_strls_empty(io, h)) return e;
        } else {
            if (int e = dta_read_strls_skip(io, h)) return e;
            if (int e = dta_read_vlabs(io, h, 1, !job->label)) return e;
        }
    } else {
        for (int32_t v : loaded_strls) {
            s->typ[v - 1] = ST_STRL;
            s->n_strl++;
        }
        std::vector<int32_t> vars((size_t)w.n + 1, 0);
        for (int k = 0; k < w.n; ++k) vars[(size_t)k + 1] = w.chosen[(size_t)k];
        int orc = 0;
        dta_strl_reader *r =
            dta_strl_reader_open(io, h, vars.data(), w.n, file_strls.data(), (int)file_strls.size(),
                                 loaded_strls.data(), (int)loaded_strls.size(), sx.first, sx.last, job->reclen,
                                 &orc);
        if (!r) return orc;
        int e = dsa_add_obs(s, 1, 0);
        uint64_t E = 1;
        for (int64_t i = sx.first; !e && i <= sx.last; ++i) {
            e = read_packed(job, w, E);
            if (!e) e = dta_strl_reader_record(r, i, (int64_t)E);
            if (e) break;
            if (keep(i, E)) {
                e = dsa_add_obs(s, 1, 0);
                ++E;
            } else {
                dta_strl_reader_discard(r);
            }
        }
        if (!e) data_set_nobs_lower(dsa_nobs(s) - 1);
        int c = dta_strl_reader_close(e ? nullptr : io, r);
        if (e) return e;
        if (c) return c;
        if (int e2 = dta_read_vlabs(io, h, 1, !job->label)) return e2;
        if (rel == 116)
            if (int e2 = dta_read_strls_empty(io, h)) return e2;
    }
    if (int e = dta_read_close(io, h)) return e;
    return use_finish(job);
}

int subset_load(use_job *job, subset_work &w, dsa_store *target)
{
    dta_header *h = &job->hdr;
    syntax_ctx &sx = syntax_global;
    const int64_t K = h->K;

    // The file's descriptors stand in for the current dataset while the
    // varlist is resolved against the file's names.
    dsa_mirror &m = dsa_sys.mirror;
    int32_t *own_list = sx.varlist;
    syntax_var_ref *own_refs = sx.var_refs;
    int32_t own_cap = sx.var_capacity;
    int32_t saved_committed = interp.committed_vars;

    if (int rc = dta_read_varnames(job->io, h, w.buf.data())) return rc;
    std::vector<int32_t> file_strls;
    for (int64_t i = 0; i < K; ++i)
        if (w.types[(size_t)i] == ST_FILEPOS) file_strls.push_back((int32_t)i + 1);

    m.K = (uint32_t)K;
    m.N = (uint64_t)h->N;
    m.nam = w.buf.data();
    m.typ = w.types.data();
    interp.committed_vars = (int32_t)K;
    sx.varlist = w.chosen.data();
    sx.var_refs = w.refs.data();
    sx.var_capacity = (int32_t)w.chosen.size();
    int rc = parse_with(job->line, 0);
    int count = sx.var_count;
    sx.varlist = own_list;
    sx.var_refs = own_refs;
    sx.var_capacity = own_cap;
    interp.committed_vars = saved_committed;
    dsa_mirror_clear();
    if (rc) return rc;

    // Ascending, each variable once.
    std::vector<int32_t> chosen(w.chosen.begin(), w.chosen.begin() + count);
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    w.n = (int)chosen.size();
    std::copy(chosen.begin(), chosen.end(), w.chosen.begin());
    for (int k = 0; k < w.n && k < own_cap; ++k) sx.varlist[k] = chosen[(size_t)k];
    sx.var_count = std::min<int32_t>(w.n, own_cap);

    for (int k = 0; k < w.n; ++k) {
        const int32_t j = chosen[(size_t)k];
        if (int e = dsa_add_var(target, w.types[(size_t)j - 1], w.buf.data() + (size_t)(j - 1) * DSA_NAME_SLOT, ""))
            return e;
    }
    dsa_make_current(target);
    std::vector<int32_t> loaded_strls;
    for (int k = 0; k < w.n; ++k)
        if (target->typ[k] == ST_FILEPOS) loaded_strls.push_back(k + 1);

    // Gaps: the unchosen variables before each chosen one and after the last.
    w.gap_bytes.assign((size_t)w.n + 1, 0);
    w.gap_count.assign((size_t)w.n + 1, 0);
    w.loaded_types.assign((size_t)w.n + 1, 0);
    int k = 0;
    for (int64_t j = 1; j <= K; ++j) {
        const int cw = storage_type_width(w.types[(size_t)j - 1]);
        if (k < w.n && chosen[(size_t)k] == j) {
            w.loaded_types[(size_t)k] = w.types[(size_t)j - 1];
            w.chosen_width += cw;
            ++k;
        } else {
            w.gap_bytes[(size_t)k] += cw;
            w.gap_count[(size_t)k] += 1;
        }
    }
    return sections(job, w, file_strls, loaded_strls);
}

}  // namespace

int use_subset(use_job *job)
{
    int rc = use_open_file(job);
    if (rc) return rc;
    dataset_clear(1);
    const int64_t K = job->hdr.K;
    subset_work w;
    // The file's K sizes the work buffers below (names, the chosen list,
    // a record of all K variables): its sections must be in the file.
    rc = dta_check_sections_room(job->io, &job->hdr);
    if (!rc) {
        try {
            w.types.assign((size_t)K + 1, 0);
        } catch (const std::bad_alloc &) {
            rc = err_report(909);
        }
    }
    if (!rc) rc = dta_read_vartypes(job->io, &job->hdr, 1, w.types.data(), &job->reclen);
    if (!rc) {
        try {
            size_t size = std::max<size_t>({(size_t)K * DSA_NAME_SLOT, 68046, (size_t)job->reclen});
            w.buf.assign(size, 0);
            // The parser keeps arrays of at least maxvar + 1 entries; smaller
            // ones it would replace.
            size_t cap = std::max<size_t>((size_t)K + 1, (size_t)ksettings.maxvar + 1);
            w.chosen.assign(cap, 0);
            w.refs.assign(cap, syntax_var_ref{nullptr, 0});
        } catch (const std::bad_alloc &) {
            rc = err_report(909);
        }
    }
    if (!rc) {
        str_copy_n(interp.data_label, job->hdr.label, sizeof interp.data_label);
        if (job->hdr.label[0]) {
            interp.output_level = 1;   // the text style
            disp_text((std::string("(") + job->hdr.label + ")\n").c_str());
        }
        dsa_store *target = dsa_make_current(nullptr);
        rc = subset_load(job, w, target);
        dsa_make_current(target);
        str_copy_n(interp.data_label, job->hdr.label, sizeof interp.data_label);
    }
    if (rc) {
        job->io->noisy = 0;
        dtaio_close(job->io);
    } else {
        rc = dtaio_close(job->io);
    }
    if (rc) dataset_clear(1);
    return rc;
}
