// The save command and the writing of the data and strL sections.
#include "kernel/data/dta/save_cmd.h"


#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_write.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/data/data_hooks.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/alloc_refusal.h"

int32_t save_internal_marker = 0;
uint8_t io_write_failed = 0;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int FN_MAX = 5285;   // longest S_FN that names the file

void print_text(const std::string &text) { disp_text_at(LEVEL_TEXT, text); }

int default_release(const dsa_store *s) { return s && s->K > (uint32_t)DTA_K_MAX_OLD ? DTA_REL_119 : DTA_REL_118; }

// Where the file is written: straight to the target when it does not exist
// yet, else to a temporary file in the target's folder that replaces the
// target only once it is complete.
struct save_target {
    std::string name;       // as typed (with the extension)
    std::string path;       // the local path of the target
    std::string temp;       // the temporary file, empty when writing in place
};

// The local path of a typed name ("~" expanded); false when it does not fit.
bool local_path(const std::string &name, std::string &out)
{
    if (name.size() + 1 > PATH_BUF_SIZE) return false;
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    if (path_expand_home(buf, 1, sizeof buf) == 2) return false;
    out = buf;
    return true;
}

// Opens the stream for a save. An existing file (with replace) must be
// writable; the new bytes go to a temporary file beside it.
dtaio *open_target(save_target &t, int replace, int *rc)
{
    // A file, or a link (replaced as a link, what it names not looked at),
    // is replaced by the file made beside it; anything else goes to the
    // file layer's rules.
    const file_entry_kind kind = local_path(t.name, t.path) ? file_entry_at(t.path.c_str()) : ENTRY_NONE;
    if (!replace || (kind != ENTRY_REGULAR && kind != ENTRY_LINK)) {
        uint32_t flags = FOPEN_WRITE | (replace ? FOPEN_REPLACE : 0);
        dtaio *io = dtaio_open(t.name.c_str(), flags, DTAIO_DEFAULT_CAP, 1, rc);
        if (io) io->delete_on_failure = 1;
        return io;
    }
    if (kind == ENTRY_REGULAR) {
        int probe = file_open_flags(t.path.c_str(), O_WRONLY | O_NOFOLLOW);
        if (probe < 0) {
            *rc = file_check_replace(t.path.c_str(), 1);
            if (*rc == 0) *rc = 608;
            return nullptr;
        }
        ::close(probe);
    }
    int fd = file_temp_beside(t.path.c_str(), &t.temp);
    if (fd < 0 || t.temp.size() + 1 > DTAIO_NAME_ROOM) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(t.temp.c_str());
        }
        *rc = file_error_rc(603, t.name.c_str());
        return nullptr;
    }
    dtaio *io = dtaio_create(DTAIO_DEFAULT_CAP);
    if (!io) {
        ::close(fd);
        ::unlink(t.temp.c_str());
        *rc = err_report(909);
        return nullptr;
    }
    io->fd = fd;
    io->flags = FOPEN_WRITE | FOPEN_NO_EXIST_RULES;
    str_copy_n(io->name, t.temp.c_str(), DTAIO_NAME_ROOM);
    str_copy_n(io->name_opened, t.temp.c_str(), DTAIO_NAME_ROOM);
    io->delete_on_failure = 1;
    *rc = 0;
    return io;
}

// Closes the stream; after a failure (failed set) the partial file goes.
// A completed temporary file then replaces the target.
int close_target(dtaio *io, save_target &t, bool failed)
{
    if (failed) {
        io->delete_now = 1;
        io->noisy = 0;
        dtaio_close(io);
        return 0;
    }
    int rc = dtaio_close(io);
    if (rc) return rc;
    if (!t.temp.empty() && file_rename_over(t.temp, t.path.c_str()) != 0) return file_error_rc(603, t.name.c_str());
    return 0;
}

// Writes the first W bytes of every record, straight into the stream's
// buffer when they fit.
int write_records(dtaio *io, const dsa_store *s, uint64_t W)
{
    uint64_t N = dsa_nobs(s);
    for (uint64_t o = 1; o <= N; ++o) {
        const char *rec = dsa_record(s, o);
        if (dtaio_put_record(io, rec, (int64_t)W) != (int64_t)W) return dta_put_bytes(io, rec, (int64_t)W);
        win_poll(winpoll.pollrate[0]);
    }
    return 0;
}

uint64_t record_width(const dsa_store *s, int K)
{
    if (K <= 0) return 0;
    return s->off[K - 1] + (uint64_t)storage_type_width(s->typ[K - 1]);
}

// The value record of a strL cell, null when the cell is empty.
Dsaigso *strl_value(const dsa_store *s, int v, uint64_t o)
{
    Dsablob *node = dsa_get_strl_cell(s, v, o);
    if (!node || strl_is_status(node) || !node->rec) return nullptr;
    Dsaigso *rec = node->rec;
    const GSO *g = rec->gso;
    if (!g) return nullptr;
    if (g->type != GSO_BINARY && g->storlen <= 1) return nullptr;
    return rec;
}

}  // namespace

int save_write_data(dtaio *io, dta_header *hdr, int K)
{
    dsa_store *s = dsa_sys.cur;
    if (int rc = dta_write_data_open(io, hdr)) return rc;
    if (int rc = write_records(io, s, record_width(s, K))) return rc;
    if (int rc = dta_write_data_close(io, hdr)) return rc;
    return dta_write_strls_empty(io, hdr);
}

int save_write_strls(dtaio *io, dta_header *hdr, int K)
{
    dsa_store *s = dsa_sys.cur;
    uint64_t W = record_width(s, K);
    uint64_t N = dsa_nobs(s);
    int rel = hdr->release;
    std::vector<int> vars;
    std::vector<char> scratch;
    try {
        for (int v = 1; v <= K; ++v)
            if (s->typ[v - 1] == ST_STRL) vars.push_back(v);
        scratch.resize(W ? W : 1);
    } catch (...) {
        return err_report(909);
    }
    // Marks of first occurrence: (0, 0) until a value is met.
    for (int v : vars)
        for (uint64_t o = 1; o <= N; ++o)
            if (Dsaigso *r = strl_value(s, v, o)) {
                r->gsono_var = 0;
                r->gsono_obs = 0;
            }
    if (int rc = dta_write_data_open(io, hdr)) return rc;
    for (uint64_t o = 1; o <= N; ++o) {
        std::memcpy(scratch.data(), dsa_record(s, o), W);
        for (int v : vars) {
            uint32_t kv = 0;
            uint64_t ko = 0;
            if (Dsaigso *r = strl_value(s, v, o)) {
                if (r->gsono_var == 0 && r->gsono_obs == 0) {
                    r->gsono_var = v;
                    r->gsono_obs = o;
                }
                kv = (uint32_t)r->gsono_var;
                ko = r->gsono_obs;
            }
            uint8_t key[8];
            dta_strl_key_bytes(key, rel, kv, ko);
            std::memcpy(scratch.data() + s->off[v - 1], key, 8);
        }
        if (dtaio_put_record(io, scratch.data(), (int64_t)W) != (int64_t)W)
            if (int rc = dta_put_bytes(io, scratch.data(), (int64_t)W)) return rc;
        win_poll(winpoll.pollrate[0]);
    }
    if (int rc = dta_write_data_close(io, hdr)) return rc;
    if (int rc = dta_write_strls_open(io, hdr)) return rc;
    if (rel >= DTA_REL_117) {
        for (uint64_t o = 1; o <= N; ++o)
            for (int v : vars) {
                Dsaigso *r = strl_value(s, v, o);
                if (!r || r->gsono_var != v || r->gsono_obs != o) continue;
                int rc = rel >= DTA_REL_118 ? dta_write_gso(io, (uint32_t)v, o, r)
                                            : dta_write_gso_117(io, (uint32_t)v, o, r);
                if (rc) return rc;
                win_poll(winpoll.pollrate[0]);
            }
    }
    return dta_write_strls_close(io, hdr);
}

int save_write_sections(dtaio *io, dta_header *hdr, int K, int label, int orphans)
{
    dsa_store *s = dsa_sys.cur;
    if (int rc = dta_write_vartypes(io, hdr, K, s->typ)) return rc;
    if (int rc = dta_write_varnames(io, hdr, s->nam.data, K)) return rc;
    if (int rc = dta_write_sortlist(io, hdr, s->srt, K)) return rc;
    if (int rc = dta_write_formats(io, hdr, K)) return rc;
    if (int rc = dta_write_vlnames(io, hdr, s->lbl.data, K)) return rc;
    if (int rc = dta_write_varlabels(io, hdr, K, 0)) return rc;
    if (int rc = dta_write_chars(io, hdr, 0)) return rc;
    if (K > 0 && dsa_nobs(s) > 0) {
        bool any_strl = false;
        for (int v = 0; v < K; ++v)
            if (s->typ[v] == ST_STRL) any_strl = true;
        int rc = any_strl ? save_write_strls(io, hdr, K) : save_write_data(io, hdr, K);
        if (rc) return rc;
    } else if (hdr->release >= DTA_REL_116) {
        if (int rc = dta_write_data_open(io, hdr)) return rc;
        if (int rc = dta_write_data_close(io, hdr)) return rc;
        if (int rc = dta_write_strls_empty(io, hdr)) return rc;
    }
    if (int rc = dta_write_vlabs(io, hdr, orphans, !label)) return rc;
    return dta_write_close(io, hdr);
}

int save_write_file(int replace, int label, int orphans, int release, int all)
{
    dsa_store *s = dsa_sys.cur;
    int K = s ? (int)s->K : 0;
    if (s && !all) K = data_esample_var_drop();
    save_target t;
    t.name = path_typed_name(&syntax_global);
    // The absolute form names the dataset's file from now on, so that a
    // later save, replace finds it from any folder.
    const std::string file = syntax_global.using_name;
    int rc = 0;
    dtaio *io = open_target(t, replace, &rc);
    if (!io) return rc;
    io_write_failed = 0;
    dta_header hdr{};
    hdr.release = (uint8_t)release;
    hdr.byteorder = DTA_LSF;
    hdr.filetype = 1;
    hdr.K = K;
    hdr.N = s ? (int64_t)dsa_nobs(s) : 0;
    dta_timestamp_text(hdr.timestamp);
    rc = dta_write_header(io, &hdr, 1);
    if (!rc && s) rc = save_write_sections(io, &hdr, K, label, orphans);
    if (rc) {
        close_target(io, t, true);
        return rc;
    }
    if ((rc = close_target(io, t, false)) != 0) return rc;
    // A typed save (not in batch mode, not preserve's) joins the recent files.
    alloc_optional([&file] { data_note_recent_file(file.c_str(), save_internal_marker); });

    print_text("file " + t.name + " saved\n");
    data_changed_count() = 0;
    data_change_counters.saved = 1;
    mac_store("S_FN", file.c_str());
    mac_store("S_FNDATE", hdr.timestamp);
    str_copy_n(dataset_file_name, file.c_str(), sizeof dataset_file_name);
    window_title_update(1);
    return 0;
}

int save_data_to(int replace, int label, int orphans, int release, int all)
{
    if (release == 0) release = default_release(dsa_sys.cur);
    return save_write_file(replace, label, orphans, release, all);
}

int cmd_save(int)
{
    // The file name: S_FN when the line starts with a comma, else the
    // first token read as the using file.
    parse_ctx &pc = interp.parse;
    parse_save at;
    parse_ctx_save(&pc, &at);
    const char *first = tok_next(&pc, SYNTAX_SEP_STD);
    bool from_fn = false;
    const char *fn = mac_value("S_FN");
    if (std::strcmp(first, ",") == 0 && fn && fn[0] && std::strlen(fn) <= (size_t)FN_MAX) from_fn = true;
    parse_ctx_restore(&pc, &at);

    std::string text = from_fn ? std::string(pc.position) : "using " + std::string(pc.position);
    std::vector<char> line(text.begin(), text.end());
    line.push_back(0);
    parse_ctx local{};
    parse_ctx_point(&local, line.data());

    syntax_ctx &sx = syntax_global;
    sx.varlist_setting = SYNTAX_NOT_ALLOWED;
    sx.if_setting = SYNTAX_NOT_ALLOWED;
    sx.in_setting = SYNTAX_NOT_ALLOWED;
    sx.weight_setting = SYNTAX_NOT_ALLOWED;
    sx.exp_setting = SYNTAX_NOT_ALLOWED;
    sx.using_setting = from_fn ? SYNTAX_NOT_ALLOWED : SYNTAX_REQUIRED;
    sx.options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(&local, &sx)) return rc;
    if (from_fn) str_copy_n(sx.using_name, fn, SYNTAX_USING_SIZE);

    parse_ctx opt{};
    int replace = opt_switch(&opt, &sx, "replace", 7, 0);
    int label = opt_switch(&opt, &sx, "label", 1, 1);
    int orphans = label ? opt_switch(&opt, &sx, "orphans", 1, 0) : 0;
    int release = opt_int_arg(&opt, &sx, "dtaformat", 9, 0);
    int all = opt_switch(&opt, &sx, "all", 3, 0);
    int emptyok = opt_switch(&opt, &sx, "emptyok", 5, 0);
    if (int rc = opt_report_leftover(&opt, &sx)) return rc;
    if (release == 0) release = default_release(dsa_sys.cur);
    if (int rc = dta_check_write_release(release)) return rc;
    if (path_default_ext(&sx, "dta")) return err_report(7197);

    dsa_store *s = dsa_sys.cur;
    if ((!s || s->K == 0) && !emptyok) {
        err_print("no variables defined\n");
        return 111;
    }
    if (!s || dsa_nobs(s) == 0) print_text("(note: dataset contains 0 observations)\n");
    return save_data_to(replace, label, orphans, release, all);
}
