// Reading the strL section of a dataset file: GSO record headers, the
// section walks, the values of whole-file loads, and the reader of partial
// loads, which keeps a second stream in the strL section and remembers where
// the values of each observation begin in the file and where loaded values
// went in memory.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

int dta_strl_corrupt(const std::string &lines)
{
    err_print(".dta file corrupt\n");
    err_print_kmcl("{p 4 4 2}\n"
                   "The strL component of the file is corrupt.\n"
                   "Either the file was incorrectly constructed or\n"
                   "it became corrupted since it was written.\n"
                   "In case the file was incorrectly constructed,\n"
                   "the technical description of the problem is that the\n" +
                   lines + "{p_end}\n");
    return 688;
}

int dta_strl_not_found(int64_t var, int64_t obs)
{
    return dta_strl_corrupt("strL for dataset observation\n" + std::to_string(obs) + "\nvariable " +
                            std::to_string(var) + "\nwas not found.\n");
}

namespace {

const char *strls_open_tag(const dta_header *hdr) { return hdr->release == 116 ? DTA_TAG_BLOBS : DTA_TAG_STRLS; }
const char *strls_close_tag(const dta_header *hdr)
{
    return hdr->release == 116 ? DTA_TAG_BLOBS_END : DTA_TAG_STRLS_END;
}

// At a record boundary: 0 for "GSO" (the marker consumed), 1 for the end
// tag, else 688 with the markers message.
int record_or_end(dtaio *io, const dta_header *hdr)
{
    char m[3];
    if (int rc = dta_get_bytes(io, m, 3)) return rc;
    if (std::memcmp(m, DTA_GSO_MARK, 3) == 0) return 0;
    const char *end = strls_close_tag(hdr);
    size_t len = std::strlen(end);
    std::string rest(len - 3, '\0');
    if (int rc = dta_get_bytes(io, rest.data(), (int64_t)rest.size())) return rc;
    if (std::memcmp(m, end, 3) == 0 && std::memcmp(rest.data(), end + 3, rest.size()) == 0) return 1;
    err_print(".dta file corrupt\n");
    err_print_kmcl(std::string("{p 4 4 2}\nOne of the markers\n{bf}GSO{rm} or {bf}") + end +
                   "{rm}\n"
                   "was not found in the file where it was expected to be.\n"
                   "This means that the file was written incorrectly or\n"
                   "that the file has subsequently become damaged.\n{p_end}\n");
    return 688;
}

// The value of the record whose header was just read, stored into cell
// (var, obs) of store s (the cell's old reference cleared first); with s
// null the bytes are read and dropped.
int read_value(dtaio *io, const dta_gso_header &rec, dsa_store *s, int var, uint64_t obs)
{
    // A text holds at least its NUL: a length of 0 is a corrupt record.
    if (rec.type == DTA_GSO_TEXT && rec.len == 0) {
        dta_strl_corrupt("length of a {bf:strL} text is recorded\nas 0.\n");
        return 9765;
    }
    if (int rc = dta_check_room(io, rec.len)) return rc;
    if (!s) return dta_seek_check(io, rec.len, 1);
    dsa_put_strl_ref(s, var, obs, nullptr);
    if (rec.type == DTA_GSO_TEXT && rec.len == 1) {
        char nul;
        return dta_get_bytes(io, &nul, 1);
    }
    GSO *g = gso_alloc(rec.type, rec.len, nullptr);
    if (!g) return strl_memory_error(STRL_NOMEM);
    // A text's stored length includes its NUL, which is read with it.
    if (int rc = dta_get_bytes(io, gso_data(g), rec.len)) {
        gso_free(g);
        return rc;
    }
    if (rec.type == DTA_GSO_TEXT) gso_data(g)[rec.len - 1] = 0;
    int st = strl_put(s, var, obs, g);
    if (st) return strl_memory_error(st);
    return 0;
}

}  // namespace

int dta_read_gso_header(dta_gso_header *rec, dtaio *io, dta_header *hdr, int marker)
{
    if (marker) {
        char m[3];
        if (int rc = dta_get_bytes(io, m, 3)) return rc;
        if (std::memcmp(m, DTA_GSO_MARK, 3) != 0)
            return dta_strl_corrupt("marker for the start of a\n{bf:strL} was not found where\nit was expected to be.\n");
    }
    uint32_t v;
    if (int rc = dta_get_u32(io, hdr, &v)) return rc;
    uint64_t o;
    if (hdr->release >= 118) {
        if (int rc = dta_get_u64(io, hdr, &o)) return rc;
        if (o > DTA_N_LIMIT - 1) {
            err_print(".dta file corrupt\n");
            err_print_kmcl("{p 4 4 2}\nDataset contains observation cross reference.\n{p_end}\n");
            return 688;
        }
    } else {
        uint32_t o32;
        if (int rc = dta_get_u32(io, hdr, &o32)) return rc;
        o = o32;
    }
    uint8_t type;
    uint32_t len;
    if (int rc = dta_get_u8(io, &type)) return rc;
    if (int rc = dta_get_u32(io, hdr, &len)) return rc;
    if ((int64_t)o > hdr->N || (int64_t)v > hdr->K) {
        err_print(".dta file corrupt\n");
        err_print_kmcl("{p 4 4 2}\nGSO header invalid.\n{p_end}\n");
        return 612;
    }
    if ((int32_t)len < 0) return dta_strl_corrupt("length of a {bf:strL} is recorded\nas being negative.\n");
    if (type != DTA_GSO_BINARY && type != DTA_GSO_TEXT) return dta_strl_corrupt("type of the {bf:strL} is invalid.\n");
    rec->o = (int64_t)o;
    rec->v = (int32_t)v;
    rec->type = type;
    rec->len = (int32_t)len;
    return 0;
}

int dta_read_strls_open(dtaio *io, dta_header *hdr)
{
    if (hdr->release < 116) return 0;
    if (interp.debug) {
        disp_text(strls_open_tag(hdr));
        disp_newline();
    }
    if (hdr->release >= 117)
        if (int rc = dta_check_map_pos(io, hdr->map[DTA_MAP_STRLS], DTA_TAG_STRLS)) return rc;
    return dta_expect_tag(io, strls_open_tag(hdr));
}

int dta_read_strls_empty(dtaio *io, dta_header *hdr)
{
    if (hdr->release < 116) return 0;
    if (int rc = dta_read_strls_open(io, hdr)) return rc;
    return dta_expect_tag(io, strls_close_tag(hdr));
}

int dta_read_next_gso(dtaio *io, dta_header *hdr, dta_gso_header *rec)
{
    int r = record_or_end(io, hdr);
    if (r != 0) return r;
    return dta_read_gso_header(rec, io, hdr, 0);
}

int dta_read_strls_skip(dtaio *io, dta_header *hdr)
{
    if (int rc = dta_read_strls_open(io, hdr)) return rc;
    for (;;) {
        dta_gso_header rec;
        int r = dta_read_next_gso(io, hdr, &rec);
        if (r == 1) return 0;
        if (r) return r;
        if (int rc = dta_check_room(io, rec.len)) return rc;
        if (int rc = dta_seek_check(io, rec.len, 1)) return rc;
    }
}

int dta_read_strl_value(dtaio *io, dta_header *hdr, int var, int64_t obs)
{
    dta_gso_header rec;
    if (int rc = dta_read_gso_header(&rec, io, hdr, 1)) return rc;
    if (rec.v != var || rec.o != obs) return dta_strl_corrupt("obs/var contained unexpected values.\n");
    dsa_store *s = dsa_sys.cur;
    bool loading = s && var >= 1 && (uint32_t)var <= s->K && s->typ[var - 1] == ST_FILEPOS;
    return read_value(io, rec, loading ? s : nullptr, var, (uint64_t)obs);
}

int use_strl_crosslink_error(int kind)
{
    std::string end = kind == 1   ? "another {bf:strl}\nthat had not yet been defined.\n"
                      : kind == 2 ? "a non-strl variable.\n"
                                  : "observation or variable 0.\n";
    err_print(".dta file corrupt\n");
    err_print_kmcl("{p 4 4 2}\n"
                   "The strL component of the file is corrupt.\n"
                   "Either the file was incorrectly constructed or\n"
                   "it became corrupted since it was written.\n"
                   "In case the file was incorrectly constructed,\n"
                   "the technical description of the problem is that\n"
                   "there was an attempt to crosslink a {bf:strl} to\n" +
                   end + "{p_end}\n");
    return 688;
}

// ---- the reader of partial loads ------------------------------------------------------

struct dta_strl_reader {
    dtaio *io2 = nullptr;
    dta_header hdr;
    int64_t first_rec = 0;   // offset of the first GSO record
    int64_t furthest = 0;    // furthest record boundary reached
    int n_fs = 0;            // strL variables of the file (when active)
    int n_file = 0;          // strL variables of the file
    std::vector<int32_t> kpos;        // file variable -> position 1..n_fs (0: not strL)
    std::vector<int32_t> file_var;    // loaded variable -> file variable
    std::vector<int32_t> loaded;      // loaded strL variables (memory numbers)
    // Where the value of (strL k, file observation o) went: variable and
    // observation in memory, 0 while not loaded; index (o - 1) * n_fs + k - 1.
    std::vector<int32_t> at_var;
    std::vector<int64_t> at_obs;
    std::vector<int64_t> filepos;     // observation -> offset of its first record
    int64_t known = 0;                // largest observation with a known offset
    int64_t first = 1, last = 0, reclen = 0;
    int64_t current = 0;              // file observation being processed
    int64_t current_mem = 0;          // its observation in memory
    bool active = false;
};

namespace {

void reader_free(dta_strl_reader *r)
{
    if (!r) return;
    if (r->io2) dtaio_close(r->io2);
    delete r;
}

bool key_after(int64_t o1, int64_t v1, int64_t o2, int64_t v2) { return o1 > o2 || (o1 == o2 && v1 > v2); }

// On the second stream: the record (v, o), with the stream left at its
// data. Offsets of observations met on the way are remembered.
int scan_for(dta_strl_reader *r, int64_t v, int64_t o, dta_gso_header *rec)
{
    for (;;) {
        int64_t at = 0;
        if (int rc = dta_tell(&at, r->io2)) return rc;
        int e = record_or_end(r->io2, &r->hdr);
        if (e == 1) return dta_strl_not_found(v, o);
        if (e) return e;
        if (int rc = dta_read_gso_header(rec, r->io2, &r->hdr, 0)) return rc;
        if (key_after(rec->o, rec->v, o, v)) return dta_strl_not_found(v, o);
        if (rec->o > r->known && rec->o <= r->last) {
            r->filepos[(size_t)rec->o] = at;
            r->known = rec->o;
        }
        if (rec->o == o && rec->v == v) return 0;
        if (int rc = dta_check_room(r->io2, rec->len)) return rc;
        if (int rc = dta_seek_check(r->io2, rec->len, 1)) return rc;
    }
}

int read_into(dta_strl_reader *r, const dta_gso_header &rec, int d, int64_t mem_obs)
{
    if (int rc = read_value(r->io2, rec, dsa_sys.cur, d, (uint64_t)mem_obs)) return rc;
    int64_t here = dtaio_tell(r->io2);
    if (here > r->furthest) r->furthest = here;
    return 0;
}

}  // namespace

dta_strl_reader *dta_strl_reader_open(dtaio *io, dta_header *hdr, const int32_t *vars, int nvars,
                                      const int32_t *file_strls, int n_file_strls,
                                      const int32_t *loaded_strls, int n_loaded_strls, int64_t first,
                                      int64_t last, int64_t reclen, int *rc)
{
    auto *r = new (std::nothrow) dta_strl_reader;
    if (!r) {
        *rc = err_report(909);
        return nullptr;
    }
    auto fail = [&](int code) -> dta_strl_reader * {
        *rc = code;
        reader_free(r);
        return nullptr;
    };
    r->hdr = *hdr;
    if (last < first || last > hdr->N || first < 1) {
        // An empty range of an empty file is no range at all.
        if (!(hdr->N == 0 && last == 0)) return fail(err_report(9767));
    }
    r->first = first;
    r->last = last;
    r->reclen = reclen;
    r->n_file = n_file_strls;
    r->active = hdr->release >= 117 && n_loaded_strls > 0 && last >= first;
    // The loaded strL cells of a file without keys (release 116) hold
    // whatever the file put there; each record's are cleared (below).
    try {
        if (n_loaded_strls > 0) r->loaded.assign(loaded_strls, loaded_strls + n_loaded_strls);
    } catch (const std::bad_alloc &) {
        return fail(err_report(909));
    }
    if (r->active) {
        if (n_file_strls <= 0 || !file_strls) return fail(err_report(9766));
        try {
            r->kpos.assign((size_t)hdr->K + 1, 0);
            for (int k = 0; k < n_file_strls; ++k) {
                int32_t j = file_strls[k];
                if (j >= 1 && j <= hdr->K) r->kpos[(size_t)j] = k + 1;
            }
            r->n_fs = n_file_strls;
            r->file_var.assign((size_t)nvars + 1, 0);
            for (int d = 1; d <= nvars; ++d) r->file_var[(size_t)d] = vars ? vars[d] : d;
            size_t cells = (size_t)last * (size_t)r->n_fs;
            r->at_var.assign(cells, 0);
            r->at_obs.assign(cells, 0);
            r->filepos.assign((size_t)last + 1, 0);
        } catch (const std::bad_alloc &) {
            err_report(909);
            interp.output_level = 3;
            disp_kmcl("\n{p 4 4 2}\n"
                      "The error occurred while Korva was building\n"
                      "a mapping to extract the relevant {bf:strL}s.\n"
                      "You might be able to fit the data into memory\n"
                      "if you specified the {bf:nostrLs} option.\n"
                      "If the error occurred during {bf:use}, you\n"
                      "could also try specifying an {bf:in} {it:range}.\n{p_end}\n");
            return fail(909);
        }
        int orc = 0;
        r->io2 = dtaio_reopen(io, &orc);
        if (!r->io2) return fail(orc);
        if (int e = dta_seek_check(r->io2, hdr->map[DTA_MAP_STRLS], 0)) return fail(e);
        if (int e = dta_expect_tag(r->io2, DTA_TAG_STRLS)) return fail(e);
        if (int e = dta_tell(&r->first_rec, r->io2)) return fail(e);
        r->furthest = r->first_rec;
        // Pre-scan: where do the records of the observations before the
        // range begin?
        if (first > 1) {
            for (;;) {
                int64_t at = 0;
                if (int e = dta_tell(&at, r->io2)) return fail(e);
                dta_gso_header rec;
                int e = dta_read_next_gso(r->io2, &r->hdr, &rec);
                if (e == 1) {
                    r->furthest = at;
                    if (int e2 = dta_seek_check(r->io2, at, 0)) return fail(e2);
                    break;
                }
                if (e) return fail(e);
                if (rec.o >= first) {
                    if (int e2 = dta_seek_check(r->io2, at, 0)) return fail(e2);
                    r->furthest = at;
                    break;
                }
                if (rec.o > r->known) {
                    r->filepos[(size_t)rec.o] = at;
                    r->known = rec.o;
                }
                if (int e2 = dta_check_room(r->io2, rec.len)) return fail(e2);
                if (int e2 = dta_seek_check(r->io2, rec.len, 1)) return fail(e2);
            }
        }
    }
    if (int e = dta_read_data_open(io, hdr)) return fail(e);
    if (first > 1)
        if (int e = dta_seek_check(io, (first - 1) * reclen, 1)) return fail(e);
    *rc = 0;
    return r;
}

int dta_strl_reader_record(dta_strl_reader *r, int64_t file_obs, int64_t mem_obs)
{
    if (!r) return 0;
    dsa_store *s = dsa_sys.cur;
    if (!r->active) {
        // No keys to resolve: the cells are empty strLs, never the bytes
        // the file holds in them.
        for (int32_t d : r->loaded) std::memset(dsa_cell_at(s, d, (uint64_t)mem_obs), 0, 8);
        return 0;
    }
    r->current = file_obs;
    r->current_mem = mem_obs;
    const int rel = r->hdr.release;
    for (int32_t d : r->loaded) {
        const int32_t j = r->file_var[(size_t)d];
        uint32_t kv;
        uint64_t ko;
        uint8_t cell[8];
        std::memcpy(cell, dsa_cell_at(s, d, (uint64_t)mem_obs), 8);
        dta_strl_key(cell, rel, &kv, &ko);
        // The cell's bytes are a key, not a reference: clear them before
        // anything can take them for one.
        std::memset(dsa_cell_at(s, d, (uint64_t)mem_obs), 0, 8);
        if (kv == 0 && ko == 0) continue;
        if (kv == 0 || ko == 0) return use_strl_crosslink_error(3);
        if ((int64_t)kv > r->hdr.K || ko > (uint64_t)r->hdr.N)
            return use_strl_crosslink_error((int64_t)kv > r->hdr.K ? 2 : 1);
        const int64_t v = kv, o = (int64_t)ko;
        const size_t here = (size_t)(file_obs - 1) * r->n_fs + (size_t)(r->kpos[(size_t)j] - 1);
        if (v == j && o == file_obs) {
            dta_gso_header rec;
            if (int rc = dta_seek_check(r->io2, r->furthest, 0)) return rc;
            if (int rc = scan_for(r, v, o, &rec)) return rc;
            if (int rc = read_into(r, rec, d, mem_obs)) return rc;
            r->at_var[here] = d;
            r->at_obs[here] = mem_obs;
            continue;
        }
        if (key_after(o, v, file_obs, j)) return dta_strl_corrupt("{bf:strL} is a forward reference.\n");
        if (r->kpos[(size_t)v] == 0) return dta_strl_corrupt("{bf:strL} is cross-linked to a\nnon-{bf:strL} variable.\n");
        const size_t src = (size_t)(o - 1) * r->n_fs + (size_t)(r->kpos[(size_t)v] - 1);
        if (r->at_var[src] != 0) {
            int st = strl_share(s, d, (uint64_t)mem_obs, r->at_var[src], (uint64_t)r->at_obs[src]);
            if (st) return strl_memory_error(st);
            continue;
        }
        // The records of observation o start at its remembered offset; when
        // no record of o or later has been passed yet (a value of a variable
        // that is not loaded, in an observation whose own cells needed
        // nothing from the file), they lie ahead of the furthest boundary.
        const bool ahead = o > r->known;
        if (ahead || r->filepos[(size_t)o] != 0) {
            dta_gso_header rec;
            if (int rc = dta_seek_check(r->io2, ahead ? r->furthest : r->filepos[(size_t)o], 0)) return rc;
            if (int rc = scan_for(r, v, o, &rec)) return rc;
            if (int rc = read_into(r, rec, d, mem_obs)) return rc;
            r->at_var[here] = d;
            r->at_obs[here] = mem_obs;
            continue;
        }
        return dta_strl_corrupt("{bf:strL} is cross-linked to a\n{bf:strL} containing null.\n");
    }
    return 0;
}

void dta_strl_reader_discard(dta_strl_reader *r)
{
    if (!r || !r->active || r->current == 0) return;
    for (int k = 0; k < r->n_fs; ++k) {
        size_t i = (size_t)(r->current - 1) * r->n_fs + (size_t)k;
        r->at_var[i] = 0;
        r->at_obs[i] = 0;
    }
    // The record's values are released now: the next record overwrites the
    // cells, which would otherwise leave the values behind in the store.
    dsa_store *s = dsa_sys.cur;
    for (int32_t d : r->loaded) {
        Dsablob *node = dsa_get_strl_cell(s, d, (uint64_t)r->current_mem);
        if (node) strl_list_unlink_free(node);
        dsa_put_strl_ref(s, d, (uint64_t)r->current_mem, nullptr);
    }
    r->current = 0;
}

int dta_strl_reader_close(dtaio *io, dta_strl_reader *r)
{
    int rc = 0;
    if (io && r) {
        const dta_header &h = r->hdr;
        if (h.N > r->last) rc = dta_seek_check(io, (h.N - r->last) * r->reclen, 1);
        dta_header hh = h;
        if (!rc) rc = dta_read_data_close(io, &hh);
        if (!rc && h.release >= 117) rc = r->n_file == 0 ? dta_read_strls_empty(io, &hh) : dta_read_strls_skip(io, &hh);
    }
    reader_free(r);
    return rc;
}
