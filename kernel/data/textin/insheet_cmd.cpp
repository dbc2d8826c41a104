// insheet.
#include "kernel/data/textin/insheet_cmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/textin/insheet_fields.h"
#include "kernel/data/load_hold.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/alloc_refusal.h"
#include "kernel/expr/unicode/uni_layer.h"

struct insheet_job {
    // options
    int delim = 0;
    bool tab = false, comma = false, has_delim = false, keep_case = false, dbl = false;
    int names = 3;              // 1 names, 0 nonames, 3 decide
    int limit = INSHEET_FIELD_MAX;
    // the file
    int fd = -1;
    textin_bytes in;
    size_t start = 0;           // the first data line
    int64_t start_line = 0;     // line ends before it
    // what the scans found
    int64_t columns = 0;
    int64_t data_lines = 0;
    bool header = false;
    insheet_types types;
    std::vector<std::string> given;   // names from the command line
    std::vector<size_t> chunks;       // starts of the chunks, then the end
    std::vector<int64_t> chunk_lines; // data lines per chunk (the first without its header)
    std::vector<int64_t> chunk_phys;  // line counter at the start of each chunk
    int threads = 1;
    int64_t line_no = 0;        // the line of a failure
    bool vars_made = false;
};

namespace {

dsa_store *store() { return dsa_sys.cur; }

void error_line(int64_t line) { err_print("error in line " + std::to_string(line) + " of file\n"); }

// ---- scanning on chunks ---------------------------------------------------------------------

struct scan_job {
    insheet_job *job;
    std::vector<insheet_scan> *out;
    insheet_scan *first;
    std::vector<int64_t> *phys;   // line counter at each chunk's end
    size_t max_cols;
    std::vector<uint8_t> broke;   // per chunk: stopped by Break
    std::vector<uint8_t> open;    // per chunk: its end was met inside quotes
};

void scan_body(int64_t k, void *arg)
{
    auto *sj = static_cast<scan_job *>(arg);
    insheet_job *job = sj->job;
    insheet_reader r;
    insheet_reader_init(&r, job->in.data, job->chunks[static_cast<size_t>(k)], job->chunks[static_cast<size_t>(k) + 1],
                        0);
    r.readable = job->in.size;
    r.in = &job->in;
    if (insheet_scan_lines(&r, job->delim, job->limit, job->dbl, sj->max_cols, &(*sj->out)[static_cast<size_t>(k)],
                           k == 0 ? sj->first : nullptr))
        sj->broke[static_cast<size_t>(k)] = 1;
    if (r.ended_in_quotes) sj->open[static_cast<size_t>(k)] = 1;
    (*sj->phys)[static_cast<size_t>(k)] = r.line;
}

// Counts fields and lines and scans the types of all lines, the first
// apart; the chunks are fixed here. The chunks are first cut as if no
// quoted text held a line end where a chunk is cut; when a chunk other
// than the last ends inside quotes, that was wrong, and the chunks are cut
// again after the quotes are counted and scanned again. 0 or 1 (Break).
int scan_all(insheet_job *job, insheet_scan *rest, insheet_scan *first)
{
    int nchunks = 1, threads = 1;
    textin_plan(job->in.size - job->start, &nchunks, &threads);
    job->threads = threads;
    std::vector<insheet_scan> parts;
    std::vector<int64_t> phys;
    for (const bool assume_closed : {true, false}) {
        job->chunks =
            textin_line_chunks(job->in.data, job->start, job->in.size, nchunks, threads, true, assume_closed);
        const size_t np = job->chunks.size() - 1;
        parts.assign(np, insheet_scan{});
        phys.assign(np, 0);
        *first = insheet_scan{};
        scan_job sj{job,
                    &parts,
                    first,
                    &phys,
                    static_cast<size_t>(std::max(ksettings.maxvar, 1)),
                    std::vector<uint8_t>(np, 0),
                    std::vector<uint8_t>(np, 0)};
        textin_run_chunks(static_cast<int64_t>(np), threads, scan_body, &sj);
        for (uint8_t b : sj.broke)
            if (b) return 1;
        if (interp.break_flag) return 1;
        bool cut_right = true;
        for (size_t k = 0; k + 1 < np; ++k)
            if (sj.open[k]) cut_right = false;
        if (cut_right) break;
    }
    const size_t np = job->chunks.size() - 1;
    job->chunk_lines.assign(np, 0);
    job->chunk_phys.assign(np, 0);
    int64_t line = job->start_line;
    for (size_t k = 0; k < np; ++k) {
        job->chunk_phys[k] = line;
        // The first line with a NUL byte in a field, counted in the file.
        for (const insheet_scan *part : {k == 0 ? first : nullptr, &parts[k]})
            if (part && part->nul_line > 0 && rest->nul_line == 0) rest->nul_line = line + part->nul_line;
        line += phys[k];
        rest->lines += parts[k].lines;
        rest->columns = std::max(rest->columns, parts[k].columns);
        rest->truncated = rest->truncated || parts[k].truncated;
        rest->types.merge(parts[k].types);
        job->chunk_lines[k] = parts[k].lines;
    }
    job->line_no = line;
    return 0;
}

// ---- storing on chunks --------------------------------------------------------------------

struct store_job {
    insheet_job *job;
    std::vector<int> vars;            // variable of each column
    std::vector<storage_type> types;
    std::vector<int64_t> base;        // observations before each chunk
    std::vector<int64_t> done;        // observations stored by each chunk
    std::vector<int64_t> stop_line;   // line counter where a chunk stopped
    std::vector<int> rc;
    int64_t cap = 0;                  // observations the store takes
};

// The text [p, p + len) (no NUL among its bytes) into a cell of type t:
// a string as far as it fits, a number as read (missing, dot, when it
// reads as none). The bytes up to safe may be looked at.
[[gnu::always_inline]] inline void store_cell(char *cell, storage_type t, const char *p, int32_t len, const char *safe,
                                              double dot)
{
    if (!storage_type_is_numeric(t)) {
        textin_put_str_span(cell, t, p, static_cast<size_t>(len));
        return;
    }
    if (len > 0 && textin_put_plain_integer(cell, t, p, static_cast<size_t>(len), safe)) return;
    double x = dot;
    if (len > 0 && textin_number_text(p, static_cast<size_t>(len), &x, true, safe)) x = dot;
    textin_put_number(cell, t, x);
}

void store_chunk(store_job *sj, size_t k)
{
    insheet_job *job = sj->job;
    dsa_store *s = store();
    insheet_reader r;
    insheet_reader_init(&r, job->in.data, job->chunks[k], job->chunks[k + 1], job->chunk_phys[k]);
    r.readable = job->in.size;
    r.in = &job->in;
    const char *safe = reinterpret_cast<const char *>(job->in.data + job->in.size);
    const double dot = missing_double(0);
    insheet_field f;
    insheet_line line;
    const int64_t ncol = job->columns;
    if (k == 0 && job->header) {
        do insheet_field_read(&r, job->delim, job->limit, &f);
        while (!f.eol);
    }
    std::vector<uint32_t> offs(static_cast<size_t>(ncol));
    for (int64_t c = 0; c < ncol; ++c) offs[static_cast<size_t>(c)] = s->off[sj->vars[static_cast<size_t>(c)] - 1];
    const storage_type *types = sj->types.data();
    const char *tpl = dsa_record(s, 0);
    const size_t lrec = s->lrec;
    int64_t obs = sj->base[k];
    for (int64_t n = 0;; ++n) {
        if ((n & 1023) == 0) {
            if (interp_poll_break(winpoll.pollrate[0])) break;   // nothing on a worker thread
        }
        if (insheet_line_fast(&r, job->delim, job->limit, &line)) {
            if (obs >= sj->cap) {
                sj->rc[k] = 901;
                sj->stop_line[k] = r.line;
                break;
            }
            ++obs;
            char *rec = dsa_record(s, static_cast<uint64_t>(obs));
            std::memcpy(rec, tpl, lrec);
            const size_t have = std::min(line.n, static_cast<size_t>(ncol));
            for (size_t c = 0; c < have; ++c)
                store_cell(rec + offs[c], types[c], line.fields[c].p, line.fields[c].len, safe, dot);
            for (size_t c = have; c < static_cast<size_t>(ncol); ++c)
                store_cell(rec + offs[c], types[c], "", 0, nullptr, dot);
            continue;
        }
        insheet_field_read(&r, job->delim, job->limit, &f);
        if (!f.any && f.eof) break;
        if (obs >= sj->cap) {
            sj->rc[k] = 901;
            sj->stop_line[k] = r.line;
            break;
        }
        ++obs;
        char *rec = dsa_record(s, static_cast<uint64_t>(obs));
        std::memcpy(rec, tpl, lrec);
        bool ended = false;
        for (int64_t c = 0; c < ncol; ++c) {
            if (c > 0) {
                if (ended) {
                    f.text[0] = '\0';
                    f.len = 0;
                } else {
                    insheet_field_read(&r, job->delim, job->limit, &f);
                }
            }
            ended = ended || f.eol;
            store_cell(rec + offs[static_cast<size_t>(c)], types[c], f.text, f.len, f.text + sizeof f.text, dot);
        }
    }
    sj->done[k] = obs - sj->base[k];
    textin_bytes_done(&job->in, job->chunks[k], job->chunks[k + 1]);
}

void store_body(int64_t k, void *arg) { store_chunk(static_cast<store_job *>(arg), static_cast<size_t>(k)); }

// ---- names ---------------------------------------------------------------------------

// The variables are made into a dataset without any: the names taken are
// kept in a set, so that each column costs the same whatever their number.
int make_names(insheet_job *job)
{
    std::unordered_set<std::string> taken;
    taken.reserve(static_cast<size_t>(job->columns) * 2);
    auto name_free = [&](const std::string &name) { return taken.count(name) == 0; };
    int next_v = 1;   // no v# below it is free (names are only ever added)
    // The store's variable tables and record grow once for all columns
    // rather than a little at a time, which would copy them over and over.
    auto column_type = [&](int64_t i) {
        const size_t col = static_cast<size_t>(i - 1);
        const uint8_t type = col < job->types.type.size() ? job->types.type[col] : static_cast<uint8_t>(IT_BYTE);
        const int32_t longest = col < job->types.longest.size() ? job->types.longest[col] : 0;
        return static_cast<storage_type>(insheet_storage_type(type, longest));
    };
    int64_t width = 0;
    for (int64_t i = 1; i <= job->columns; ++i) width += storage_type_width(column_type(i));
    if (job->columns > 0)
        if (int rc = dsa_reserve(store(), job->columns, width, 0)) return rc;
    insheet_reader r;
    insheet_reader_init(&r, job->in.data, job->start, job->in.size, job->start_line);
    r.in = &job->in;
    insheet_field f;
    bool first_ended = !job->header;
    for (int64_t i = 1; i <= job->columns; ++i) {
        const std::string def = "v" + std::to_string(i);
        std::string field;
        if (!first_ended) {
            insheet_field_read(&r, job->delim, job->limit, &f);
            first_ended = f.eol;
            field.assign(f.text, static_cast<size_t>(std::min(f.len, INSHEET_NAME_MAX)));
        }
        std::string cand = static_cast<size_t>(i) <= job->given.size() ? job->given[static_cast<size_t>(i) - 1]
                           : !field.empty()                           ? field
                                                                      : def;
        if (interp.version < 700 && cand.size() > 8) cand.resize(8);
        std::string name = cand;
        if (!insheet_clean_name(&name, job->keep_case)) name = def;
        if (!name_free(name)) {
            name = def;
            if (!name_free(name)) {
                int j = next_v;
                while (j <= ksettings.maxvar && !name_free("v" + std::to_string(j))) ++j;
                if (j > ksettings.maxvar) {
                    job->line_no = r.line;
                    return err_report(9263);
                }
                next_v = j;
                name = "v" + std::to_string(j);
            }
        }
        // The name is known to be usable and free: made without the
        // look-up of the names in the dataset.
        interp.varname_internal = 1;
        const int rc = varname_check_new(name.c_str(), column_type(i));
        interp.varname_internal = 0;
        if (rc) {
            job->line_no = r.line;
            return rc;
        }
        if (name[0] == '_' && name[1] == '_') interp.temp_vars_made = 1;
        taken.insert(name);
        if (name != cand) var_label_set(static_cast<int>(dsa_sys.mirror.K), cand.c_str(), nullptr);
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
    }
    return 0;
}

}  // namespace

bool insheet_clean_name(std::string *name, bool keep_case)
{
    // Of a text of single bytes, whatever comes before the first letter or
    // underscore goes (so that a name never begins with a digit that
    // followed other characters); a text with multi-byte characters goes
    // to lower case by the Unicode case rules.
    bool ascii = true;
    for (const char c : *name)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) {
        size_t p = 0;
        while (p < name->size()) {
            const char c = (*name)[p];
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') break;
            ++p;
        }
        name->erase(0, p);
    } else if (!keep_case) {
        int32_t n = 0;
        char *lower = uni_case_map(name->c_str(), static_cast<int32_t>(name->size()), "", &n, 0);
        if (lower && n >= 0) name->assign(lower, static_cast<size_t>(n));
        delete[] lower;
    }
    std::vector<char> text(name->size() + 1);
    std::memcpy(text.data(), name->c_str(), name->size() + 1);
    const bool usable = name_check_strict(text.data(), keep_case);
    name->assign(text.data());
    if (!usable) return false;
    // A reserved word or a type word cannot name a variable.
    return name_rule_var(name->c_str()) == NAME_OK;
}

int insheet_read(syntax_ctx *sc, insheet_job *job)
{
    (void)sc;
    // 1. The delimiter.
    if (job->tab) job->delim = '\t';
    else if (job->comma) job->delim = ',';
    else if (!job->has_delim) {
        insheet_reader r;
        insheet_reader_init(&r, job->in.data, job->start, job->in.size, job->start_line);
        r.in = &job->in;
        const int rc = insheet_detect_delim(&r, &job->delim);
        if (rc) {
            job->line_no = r.line;
            return rc == 1 ? 1 : err_report(rc);
        }
    }
    // 2. Lines, columns and types in one scan, the first line apart.
    insheet_scan rest, first;
    if (scan_all(job, &rest, &first)) return 1;
    if (rest.truncated || first.truncated) textin_truncation_note(job->limit);
    // A NUL byte ends the text of a field (what follows it in the field is
    // not read): said once, with the first line where it happens.
    if (rest.nul_line > 0)
        textin_text("(note: NUL byte in line " + std::to_string(rest.nul_line) + " of file; the field's text ends at it)\n");
    job->columns = std::max(rest.columns, first.columns);
    const int64_t lines = rest.lines + first.lines;
    // 3. Limits.
    if (job->columns >= ksettings.maxvar) return err_report(103);
    if (!job->given.empty() && static_cast<int64_t>(job->given.size()) != job->columns)
        return err_report(static_cast<int64_t>(job->given.size()) < job->columns ? 102 : 103);
    // 4. Names and types.
    insheet_types all = rest.types;
    all.merge(first.types);
    all.widen(static_cast<size_t>(job->columns));
    rest.types.widen(static_cast<size_t>(job->columns));
    if (job->names == 3) {
        job->header = false;
        for (int64_t c = 0; c < job->columns; ++c)
            if (rest.types.type[static_cast<size_t>(c)] != IT_STRING && all.type[static_cast<size_t>(c)] == IT_STRING)
                job->header = true;
        if (job->header && !job->given.empty()) textin_text("(note: variable names in file ignored)\n");
    } else {
        job->header = job->names == 1;
    }
    job->types = job->header ? rest.types : all;
    job->data_lines = lines - (job->header && first.lines > 0 ? 1 : 0);
    // 5. The variables.
    if (int rc = make_names(job)) return rc;
    job->vars_made = true;

    // 6. The data.
    dsa_store *s = store();
    store_job sj;
    sj.job = job;
    const size_t np = job->chunks.size() - 1;
    for (int64_t c = 0; c < job->columns; ++c) {
        sj.vars.push_back(static_cast<int>(c + 1));
        sj.types.push_back(s->typ[c]);
    }
    sj.base.assign(np, 0);
    sj.done.assign(np, 0);
    sj.stop_line.assign(np, 0);
    sj.rc.assign(np, 0);
    // The first chunk's lines were counted without the file's first line,
    // which is data unless it holds the names.
    int64_t obs = 0;
    for (size_t k = 0; k < np; ++k) {
        sj.base[k] = obs;
        obs += job->chunk_lines[k] + (k == 0 && !job->header ? first.lines : 0);
    }
    const int64_t cap = static_cast<int64_t>(s->_N_max) - 1;
    sj.cap = std::min(cap, job->data_lines);
    int threads = job->threads;
    if (job->data_lines > cap) threads = 1;   // the store fills: read in order to where it stops
    if (sj.cap > 0)
        if (int rc = dsa_add_obs_unfilled(s, sj.cap)) return rc;
    if (job->data_lines > cap) sj.cap = cap;
    textin_run_chunks(static_cast<int64_t>(np), threads, store_body, &sj);
    // What was stored in order: every chunk up to one that stopped.
    int64_t kept = 0;
    int rc = 0;
    for (size_t k = 0; k < np; ++k) {
        kept = sj.base[k] + sj.done[k];
        const int64_t want = k + 1 < np ? sj.base[k + 1] - sj.base[k] : job->data_lines - sj.base[k];
        if (sj.rc[k]) {
            rc = sj.rc[k];
            job->line_no = sj.stop_line[k];
            break;
        }
        if (sj.done[k] < want) break;
    }
    if (static_cast<int64_t>(dsa_sys.mirror.N) > kept) data_truncate_obs(static_cast<uint64_t>(kept));
    if (rc) return err_report(rc);
    if (interp.break_flag) return 1;
    return 0;
}

int insheet_parse(parse_ctx *pc, syntax_ctx *sc, insheet_job *job)
{
    opt_clear_precheck(pc);
    if (dsa_sys.mirror.K != 0 || dsa_sys.mirror.N != 0) return err_report(18);
    if (interp.by_phase != 0) return err_report(190);
    sc->varlist_existing = 0;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    dsa_store *s = store();
    const storage_type dflt = storage_type_is_numeric(static_cast<storage_type>(perm_settings.type))
                                  ? static_cast<storage_type>(perm_settings.type)
                                  : static_cast<storage_type>(ST_FLOAT);
    for (int j = 0; j < sc->var_count; ++j) {
        const int v = sc->varlist[j];
        if (v > 0 && s->typ[v - 1] != dflt) {
            err_print("may not specify variable types\n");
            return 198;
        }
    }

    parse_ctx tok{};
    job->tab = opt_switch(&tok, sc, "tab", 1, 0) != 0;
    job->comma = opt_switch(&tok, sc, "comma", 1, 0) != 0;
    job->keep_case = opt_switch(&tok, sc, "case", 1, 0) != 0;
    char raw[PARSE_TOKEN_SIZE] = {};
    interp.opt_last_matched = 0;
    opt_string_arg_raw(&tok, sc, "delimiter", 5, raw, sizeof raw);
    if (const int at = interp.opt_last_matched; at > 0) {
        job->delim = text_delimiter_char(raw);
        job->has_delim = job->delim != 0;
        if (!job->has_delim) sc->option_flags[at - 1] = OPT_SEEN;
    }
    job->names = opt_switch(&tok, sc, "names", 1, 3);
    job->dbl = opt_switch(&tok, sc, "double", 1, perm_settings.type == static_cast<int16_t>(ST_DOUBLE)) != 0;
    opt_switch(&tok, sc, "clear", 5, 0);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    const char *conflict = job->tab && job->comma         ? "both tab and comma not allowed\n"
                           : job->tab && job->has_delim   ? "both tab and delimiter() not allowed\n"
                           : job->comma && job->has_delim ? "both comma and delimiter() not allowed\n"
                           : job->names == 0 && job->keep_case ? "both nonames and case not allowed\n"
                                                              : nullptr;
    if (conflict) {
        err_print(conflict);
        return 198;
    }
    job->limit = interp.version < 1300 ? 244 : INSHEET_FIELD_MAX;

    // 5. The file, and the start of its data.
    if (path_default_ext(sc, "raw")) return err_report(7197);
    // Opened by the name as typed, which the messages then show.
    char typed[SYNTAX_USING_SIZE];
    str_copy_n(typed, path_typed_name(sc), sizeof typed);
    const int fd = textin_open(typed, FOPEN_TEXT, "insheet");
    if (fd < 0) return -fd;
    job->fd = fd;
    // Of a stream only what a field can keep is held in memory.
    const int delim = job->tab ? '\t' : job->comma ? ',' : job->has_delim ? job->delim : 0;
    if (int rc = textin_bytes_load(fd, &job->in, job->limit + 2, delim)) {
        textin_bytes_release(&job->in);
        file_close(fd);
        job->fd = -1;
        return rc == 1 ? 1 : err_report(rc);
    }
    if (int rc = insheet_rewind(job->in.data, job->in.size, &job->start, &job->start_line)) {
        textin_bytes_release(&job->in);
        file_close(fd);
        return err_report(rc);
    }
    // 6. The names of the command line are kept; their variables go.
    for (int j = 0; j < sc->var_count; ++j)
        if (sc->varlist[j] > 0) job->given.emplace_back(dsa_slot(s->nam, static_cast<uint32_t>(sc->varlist[j] - 1)));
    dsa_drop_vars_after(s, 0, 1);
    interp.committed_vars = 0;

    // 7. and 8.
    const int rc = insheet_read(sc, job);
    textin_bytes_release(&job->in);
    file_close(fd);
    job->fd = -1;
    if (rc) {
        if (rc != 1) error_line(job->line_no);
        if (job->vars_made && dsa_sys.mirror.N > 0) {
            interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
            data_changed_advance();
        } else {
            dataset_clear(0);
        }
        return rc;
    }
    // 9.
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    data_changed_advance();
    const uint32_t K = dsa_sys.mirror.K;
    textin_text("(" + std::to_string(K) + " var" + (K > 1 ? "s" : "") + ", " + std::to_string(dsa_sys.mirror.N) +
                " obs)\n");
    return 0;
}

int cmd_insheet(int)
{
    syntax_ctx sc;
    if (int rc = syntax_ctx_init(&sc)) return rc;
    insheet_job job;
    load_hold hold;
    if (int rc = load_hold_begin(&interp.parse, &hold)) {
        syntax_ctx_free(&sc);
        return rc;
    }
    // A refused allocation ends the reading with 909 here, so that the file
    // is closed and the held data come back.
    const int rc =
        load_hold_end(&hold, alloc_guarded([&sc, &job] { return insheet_parse(&interp.parse, &sc, &job); }));
    if (job.fd >= 0) {
        textin_bytes_release(&job.in);
        file_close(job.fd);
    }
    syntax_ctx_free(&sc);
    return rc;
}
