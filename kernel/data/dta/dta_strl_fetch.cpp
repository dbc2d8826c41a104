// The strL reader of merge and append: values of the using file fetched on
// demand through a second stream, and the cross-link map that lets a value
// several cells share be read once.
//
// Values are found in one forward pass while the keys go forward: the
// reader remembers the furthest record header it has read and the offset
// of the first record of every observation it has passed, so a key of an
// earlier observation costs one move and a short scan.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/dta/dta_read.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

struct dta_strl_fetcher {
    dtaio *io2 = nullptr;
    dta_header hdr;
    int n_strl = 0;
    std::vector<int32_t> column;     // using variable -> column 1..n_strl, 0 when not strL
    std::vector<int64_t> filepos;    // observation -> offset of its first record, 0 unknown
    int64_t first_off = 0;           // the first record
    int64_t far_off = -1, far_v = 0, far_o = 0;   // the furthest header read
    bool end = false;                // the section holds no record
    bool failed = false;
    // The cross-link map, (column - 1) * (N + 1) + o: master variable << 40
    // | master observation, 0 while the value has not been placed.
    std::vector<uint64_t> placed;
};

namespace {

constexpr int OBS_BITS = 40;
constexpr uint64_t OBS_MASK = (uint64_t(1) << OBS_BITS) - 1;

int64_t header_bytes(const dta_header &h) { return h.release >= 118 ? 20 : 16; }

size_t map_index(const dta_strl_fetcher *f, int column, int64_t o)
{
    return (size_t)(column - 1) * (size_t)(f->hdr.N + 1) + (size_t)o;
}

int mapping_failed()
{
    err_report(909);
    err_print_kmcl("{p 4 4 2}\n"
                   "The error occurred while Korva was building\n"
                   "a mapping to extract the relevant {bf:strL}s\n"
                   "from the using data.\n"
                   "You might be able to fit the data into memory\n"
                   "if you excluded the {bf:strL}s using\n"
                   "{bf:merge}'s or {bf:append}'s {bf:keep()} option.\n{p_end}\n");
    return 909;
}

// The value of the record whose header was just read, as a new object.
int read_gso(dta_strl_fetcher *f, const dta_gso_header &rec, gso_header **value)
{
    *value = nullptr;
    // A text holds at least its NUL: a length of 0 is a corrupt record.
    if (rec.type == DTA_GSO_TEXT && rec.len == 0) {
        dta_strl_corrupt("length of a {bf:strL} text is recorded\nas 0.\n");
        return 9765;
    }
    if (int rc = dta_check_room(f->io2, rec.len)) return rc;
    if (rec.type == DTA_GSO_TEXT && rec.len == 1) {
        char nul;
        return dta_get_bytes(f->io2, &nul, 1);
    }
    GSO *g = gso_alloc(rec.type, rec.len, nullptr);
    if (!g) return strl_memory_error(STRL_NOMEM);
    if (int rc = dta_get_bytes(f->io2, gso_data(g), rec.len)) {
        gso_free(g);
        return rc;
    }
    if (rec.type == DTA_GSO_TEXT) gso_data(g)[rec.len - 1] = 0;
    *value = g;
    return 0;
}

}  // namespace

int dta_strl_reader_sdsr(dta_strl_fetcher **out, const int32_t *strls, int n, dtaio *io, const dta_header *hdr)
{
    *out = nullptr;
    if (n <= 0 || hdr->N <= 0 || hdr->release < 117) return 0;
    auto *f = new (std::nothrow) dta_strl_fetcher;
    if (!f) return err_report(909);
    auto fail = [&](int rc) {
        merge_using_free(f);
        return rc;
    };
    f->hdr = *hdr;
    f->n_strl = n;
    // Every record holds n strL cells of 8 bytes, so the data section bounds
    // the observation count: a header that claims more is a file cut short,
    // not a request for memory in proportion to the claim.
    int64_t span = hdr->map[DTA_MAP_STRLS] - hdr->map[DTA_MAP_DATA];
    if (span < 0 || hdr->N > span / (8 * (int64_t)n)) return fail(dta_file_ended());
    try {
        f->column.assign((size_t)hdr->K + 1, 0);
        for (int k = 0; k < n; ++k)
            if (strls[k] >= 1 && strls[k] <= hdr->K) f->column[(size_t)strls[k]] = k + 1;
        f->filepos.assign((size_t)hdr->N + 1, 0);
        f->placed.assign((size_t)n * (size_t)(hdr->N + 1), 0);
    } catch (const std::bad_alloc &) {
        return fail(mapping_failed());
    }
    int rc = 0;
    f->io2 = dtaio_reopen(io, &rc);
    if (!f->io2) return fail(rc);
    if ((rc = dta_seek_check(f->io2, hdr->map[DTA_MAP_STRLS], 0))) return fail(rc);
    if ((rc = dta_expect_tag(f->io2, DTA_TAG_STRLS))) return fail(rc);
    if ((rc = dta_tell(&f->first_off, f->io2))) return fail(rc);
    dta_gso_header rec{};
    int r = dta_read_next_gso(f->io2, &f->hdr, &rec);
    if (r == 1) {
        f->end = true;
    } else if (r) {
        return fail(r);
    } else {
        f->far_off = f->first_off;
        f->far_v = rec.v;
        f->far_o = rec.o;
        if (rec.o >= 1) f->filepos[(size_t)rec.o] = f->first_off;
    }
    *out = f;
    return 0;
}

int merge_strl_fetch(gso_header **value, dta_strl_fetcher *f, int64_t v, int64_t o)
{
    *value = nullptr;
    if (f->failed || f->end || o < 1 || o > f->hdr.N || v < 1 || v > f->hdr.K) return dta_strl_not_found(v, o);
    int64_t start;
    if (o > f->far_o || (o == f->far_o && v >= f->far_v)) {
        if (f->far_off < 0) return err_report(9299);
        start = f->far_off;
    } else {
        start = f->filepos[(size_t)o];
        if (start == 0) return dta_strl_not_found(v, o);
    }
    int rc = dta_seek_check(f->io2, start, 0);
    dta_gso_header rec{};
    while (!rc) {
        int r = dta_read_next_gso(f->io2, &f->hdr, &rec);
        if (r == 1) {
            rc = dta_strl_not_found(v, o);
            break;
        }
        if (r) {
            rc = r;
            break;
        }
        const int64_t at = dtaio_tell(f->io2) - header_bytes(f->hdr);
        if (rec.o > f->far_o || (rec.o == f->far_o && rec.v > f->far_v)) {
            f->far_off = at;
            f->far_o = rec.o;
            f->far_v = rec.v;
        }
        if (rec.o >= 1 && f->filepos[(size_t)rec.o] == 0) f->filepos[(size_t)rec.o] = at;
        if (rec.o == o && rec.v == v) break;
        if (rec.o > o || (rec.o == o && rec.v > v)) {
            rc = dta_strl_not_found(v, o);
            break;
        }
        if ((rc = dta_check_room(f->io2, rec.len))) break;
        rc = dta_seek_check(f->io2, rec.len, 1);
    }
    if (!rc) rc = read_gso(f, rec, value);
    if (rc) f->failed = true;
    return rc;
}

void merge_using_free(dta_strl_fetcher *f)
{
    if (!f) return;
    if (f->io2) {
        f->io2->noisy = 0;
        dtaio_close(f->io2);
    }
    delete f;
}

int dta_strl_column(const dta_strl_fetcher *f, int64_t v)
{
    if (!f || v < 1 || v >= (int64_t)f->column.size()) return 0;
    return f->column[(size_t)v];
}

bool dta_strl_map_get(const dta_strl_fetcher *f, int column, int64_t o, int32_t *var, int64_t *obs)
{
    if (column < 1 || column > f->n_strl || o < 1 || o > f->hdr.N) return false;
    const uint64_t e = f->placed[map_index(f, column, o)];
    if (e == 0) return false;
    *var = (int32_t)(e >> OBS_BITS);
    *obs = (int64_t)(e & OBS_MASK);
    return true;
}

void dta_strl_map_put(dta_strl_fetcher *f, int column, int64_t o, int32_t var, int64_t obs)
{
    if (column < 1 || column > f->n_strl || o < 1 || o > f->hdr.N) return;
    f->placed[map_index(f, column, o)] = ((uint64_t)var << OBS_BITS) | ((uint64_t)obs & OBS_MASK);
}

bool dta_strl_failed(const dta_strl_fetcher *f) { return f && f->failed; }
