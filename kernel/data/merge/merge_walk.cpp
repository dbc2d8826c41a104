// The matching side of _merge: the checks of the key variables, the
// record window over the using records, the three-way comparison of two
// observations on the keys and the walk that pairs master observations
// with using records in one forward pass.
//
// Where the walk asks whether the next record (or the next master
// observation) differs, a side that has no next one counts as differing:
// the last record of a using group then still serves every later master
// observation of the group, and the last master observation of a group
// still takes every later record of it.
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_read.h"
#include "kernel/data/merge/merge_ctx.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

const char *master_name(const merge_ctx *job, const merge_key &k)
{
    return dsa_slot(job->master->nam, (uint32_t)k.mvar - 1);
}

// Whether the master sort list begins with the keys in the order typed.
bool master_sorted(const merge_ctx *job)
{
    const int32_t *srt = job->master->srt;
    for (size_t i = 0; i < job->keys.size(); ++i)
        if (!srt || srt[i] != job->keys[i].mvar) return false;
    return true;
}

int not_sorted(const char *side)
{
    err_print(side);
    return err_report(5);
}

int strl_key_closing()
{
    err_print_kmcl("{p 4 4 2}\nThe key variables -- the variables on\nwhich observations are\n"
                   "matched -- can be {bf:str}{it:#}, but\nthey cannot be {bf:strL}s.\n{p_end}\n");
    return 106;
}

// Whether master observation r has the same keys as observation r - 1.
bool same_as_prev(merge_ctx *job, int64_t r) { return merge_key_compare(job, r - 1, r) == 0; }

// The first observation whose keys equal its predecessor's, or 0.
int64_t first_duplicate(merge_ctx *job)
{
    for (int64_t r = 2; r <= job->N0; ++r)
        if (same_as_prev(job, r)) return r;
    return 0;
}

// The text of a key cell: its bytes up to the first NUL within the width.
inline void key_text(const char *p, storage_type t, const char **out, size_t *len)
{
    *out = p;
    *len = strnlen(p, t);
}

// -1, 0 or 1 for two cells of one numeric type.
template <typename T>
inline int cmp_as(const char *pa, const char *pb)
{
    T x, y;
    std::memcpy(&x, pa, sizeof x);
    std::memcpy(&y, pb, sizeof y);
    return x < y ? -1 : y < x ? 1 : 0;
}

}  // namespace

// ---- master-side checks ----------------------------------------------------------------

int merge_check_keys(merge_ctx *job)
{
    dsa_store *s = job->master;
    if (s->K == 0) return err_report(3);
    if (!job->match_name[0]) std::strcpy(job->match_name, "_merge");
    int r = varname_lookup(job->match_name, 0, true, dsa_sys.mirror.nam, (int)s->K);
    if (r < 0) return -r;
    if (job->tab_name[0]) {
        char stored[NAME_LOCAL_STORED_SIZE];
        if (int rc = name_check_local(stored, job->tab_name)) return rc;
        std::memcpy(job->tab_name, stored, sizeof stored);
    }
    if (job->keys.empty()) return 0;
    if (!master_sorted(job)) return not_sorted("master data ");
    if (job->uniqmaster) {
        bool any = false;
        for (const merge_key &k : job->keys) {
            if (k.mtype != ST_STRL) continue;
            any = true;
            err_print_kmcl(std::string("{p 0 2 2}\nkey variable\n") + master_name(job, k) +
                           "\n is {bf:strL}\nin master data.\n{p_end}\n");
        }
        if (any) return strl_key_closing();
        if (first_duplicate(job)) return merge_not_unique_err(job, true);
    } else if (job->warn && job->msginit && job->N0 >= 2) {
        if (first_duplicate(job)) merge_not_unique_msg(job, true);
    }
    return 0;
}

// ---- using keys, sort orders, key types ------------------------------------------------

int merge_find_using_keys(merge_ctx *job)
{
    dsa_make_current(job->using_);
    bool missing = false;
    for (merge_key &k : job->keys) {
        const char *name = master_name(job, k);
        int u = varname_find_exact(name);
        if (u <= 0) {
            err_print(std::string("variable ") + name + " not found in using data\n");
            missing = true;
            continue;
        }
        k.uvar = u;
        k.utype = job->using_->typ[u - 1];
        job->keep_mark[(size_t)u - 1] = 1;
    }
    dsa_make_current(job->master);
    return missing ? 111 : 0;
}

int merge_check_sorted(merge_ctx *job)
{
    if (job->keys.empty()) return 0;
    if (!master_sorted(job)) return not_sorted("master data ");
    const int32_t *srt = job->using_->srt;
    for (size_t i = 0; i < job->keys.size(); ++i)
        if (!srt || srt[i] != job->keys[i].uvar) return not_sorted("using data ");
    return 0;
}

int merge_key_types_keys(merge_ctx *job)
{
    bool any = false;
    for (merge_key &k : job->keys) {
        k.mtype = job->master->typ[k.mvar - 1];
        const storage_type u = merge_normal_type(k.utype);
        const bool ms = k.mtype == ST_STRL, us = u == ST_STRL;
        if (!ms && !us) continue;
        any = true;
        std::string text = std::string("{p 0 2 2}\nkey variable\n") + master_name(job, k) + "\n is {bf:strL}\n";
        if (ms != us) text += std::string("in\n") + (ms ? "master" : "using") + "\n data.\n";
        err_print_kmcl(text + "{p_end}\n");
    }
    if (any) return strl_key_closing();
    for (const merge_key &k : job->keys) {
        if (merge_promote_type(k.mtype, merge_normal_type(k.utype)) != 2) continue;
        any = true;
        err_print_kmcl(std::string("{p 0 2 2}\nkey variable\n") + master_name(job, k) + "\n is\n" +
                       merge_type_name(k.mtype) + "\n in master but\n" + merge_type_name(merge_normal_type(k.utype)) +
                       "\n in using data\n{p_end}\n");
    }
    if (!any) return 0;
    err_print_kmcl("{p 4 4 2}\nEach key variable -- the variables on\nwhich observations are\n"
                   "matched -- must be of the same generic\ntype in the master and using datasets.\n"
                   "Same generic type means both numeric or\nboth string.\n{p_end}\n");
    return 106;
}

// ---- uniqueness messages --------------------------------------------------------------------

namespace {

std::string not_unique_opening(merge_ctx *job)
{
    std::string t = "{p 0 4 2}\nvariable";
    if (job->keys.size() > 1) t += "s";
    t += " ";
    for (const merge_key &k : job->keys) t += std::string(master_name(job, k)) + "\n";
    t += job->keys.size() > 1 ? "do" : "does";
    return t;
}

}  // namespace

int merge_not_unique_err(merge_ctx *job, bool master_side)
{
    err_print_kmcl(not_unique_opening(job) + " not uniquely identify observations in the\n" +
                   (master_side ? "master data" : "using data") + "\n{p_end}\n");
    return 459;
}

void merge_not_unique_msg(merge_ctx *job, bool master_side)
{
    if (!job->warn) return;
    disp_kmcl_at(1, not_unique_opening(job) + " not uniquely identify observations in\n" +
                        (master_side ? std::string("the master data") : std::string(job->path)) + "\n{p_end}\n");
}

// ---- the record window -----------------------------------------------------------------------

int merge_read_using_obs(merge_ctx *job)
{
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    std::swap(job->slot_cur, job->slot_next);
    std::swap(job->rec_cur, job->rec_next);
    if (job->next_past_end) {
        job->cur_past_end = true;
        return MERGE_READ_NONE;
    }
    ++job->nread;
    if (job->nread > job->UN) {
        if (int rc = dta_read_data_close(job->io, &job->hdr)) return rc;
        job->next_past_end = true;
        return MERGE_READ_RECORD;
    }
    const int64_t len = job->urec;
    if (len > 0) {
        char *dst = job->rec_next;
        if (dtaio_get_record(job->io, dst, len) != len)
            if (int rc = dta_get_bytes(job->io, dst, len)) return rc;
        if (dta_foreign(&job->hdr))
            dta_reverse_record(reinterpret_cast<uint8_t *>(dst), job->using_->typ, (int)job->using_->K,
                               job->hdr.release);
    }
    return MERGE_READ_RECORD;
}

// ---- the comparison ---------------------------------------------------------------------------

int merge_key_compare(merge_ctx *job, int64_t a, int64_t b)
{
    if (job->keys.empty()) {
        auto pos = [job](int64_t x) { return x == MERGE_CURRENT ? job->nread - 1 : x == MERGE_LOOKAHEAD ? job->nread : x; };
        const int64_t d = pos(a) - pos(b);
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    auto gone = [job](int64_t x) {
        return (x == MERGE_LOOKAHEAD && job->next_past_end) || (x == MERGE_CURRENT && job->cur_past_end);
    };
    if (gone(a) || gone(b)) return 0;
    const char *ra = a > 0 ? dsa_record(job->master, (uint64_t)a) : merge_using_record(job, a == MERGE_LOOKAHEAD);
    const char *rb = b > 0 ? dsa_record(job->master, (uint64_t)b) : merge_using_record(job, b == MERGE_LOOKAHEAD);
    for (const merge_key &k : job->keys) {
        const char *pa = ra + (a > 0 ? k.moff : k.uoff);
        const char *pb = rb + (b > 0 ? k.moff : k.uoff);
        const storage_type ta = a > 0 ? k.mtype : k.utype, tb = b > 0 ? k.mtype : k.utype;
        if (ta == tb && k.numeric) {
            // One numeric type on both sides: its missing codes sort as the
            // numbers themselves do.
            int c = 2;
            switch (ta) {
            case ST_LONG: c = cmp_as<int32_t>(pa, pb); break;
            case ST_DOUBLE: c = cmp_as<double>(pa, pb); break;
            case ST_INT: c = cmp_as<int16_t>(pa, pb); break;
            case ST_BYTE: c = cmp_as<int8_t>(pa, pb); break;
            case ST_FLOAT: c = cmp_as<float>(pa, pb); break;
            default: break;
            }
            if (c == 0) continue;
            if (c != 2) return c;
        }
        if (k.numeric) {
            const double x = dsa_cell_number(ta, pa), y = dsa_cell_number(tb, pb);
            if (x == y) continue;
            return x < y ? -1 : 1;
        }
        const char *sa, *sb;
        size_t la, lb;
        key_text(pa, ta, &sa, &la);
        key_text(pb, tb, &sb, &lb);
        const int c = std::memcmp(sa, sb, la < lb ? la : lb);
        if (c != 0) return c < 0 ? -1 : 1;
        if (la != lb) return la < lb ? -1 : 1;
    }
    return 0;
}

// ---- the walk -----------------------------------------------------------------------------------

int merge_walk(merge_ctx *job)
{
    const int64_t N0 = job->N0;
    int64_t i = 1, c = N0;
    int rc = 0;
    job->dup_check = job->uniqusing || job->warn;

    // Whether the current record equals the look-ahead: an error under
    // uniqusing, else one warning and no further checks.
    auto check_duplicate = [&]() -> int {
        if (job->dup_check && !job->next_past_end && merge_key_compare(job, MERGE_CURRENT, MERGE_LOOKAHEAD) == 0) {
            if (job->uniqusing) return merge_not_unique_err(job, false);
            merge_not_unique_msg(job, false);
            job->dup_check = 0;
        }
        return 0;
    };
    auto read_next = [&]() -> int {
        int r = merge_read_using_obs(job);
        return r == MERGE_READ_NONE ? 0 : r;
    };

    int r = merge_read_using_obs(job);
    if (r > 0) return r;
    if (r == MERGE_READ_RECORD) {
        while (i <= N0 && !job->cur_past_end) {
            if ((rc = check_duplicate())) return rc;
            const int cmp = merge_key_compare(job, MERGE_CURRENT, i);
            if (cmp < 0) {
                if (job->keep) {
                    ++c;
                    if ((rc = merge_append_obs(job, c, MERGE_SRC_USING, MERGE_NO_UPDATE, MATCH_USING))) return rc;
                } else if (interp.version >= 1510) {
                    ++job->counts[MATCH_USING];
                }
                if ((rc = read_next())) return rc;
                continue;
            }
            if (cmp > 0) {
                if ((rc = merge_put_obs(job, i, i, MERGE_NO_UPDATE, MERGE_FILL_MISSING, MATCH_MASTER))) return rc;
                ++i;
                continue;
            }
            // A match.
            if (job->update && !job->uniqusing && job->K0 > 0) {
                std::memcpy(job->saved.data(), dsa_record(job->master, (uint64_t)i), job->width0);
                job->have_saved = true;
            }
            if ((rc = merge_put_obs(job, i, i, MERGE_UPDATE, MERGE_FILL_USING, MATCH_BOTH))) return rc;
            const bool using_same =
                !job->next_past_end && !job->dup_check && merge_key_compare(job, MERGE_LOOKAHEAD, i) == 0;
            const bool master_same = i < N0 && !job->uniqmaster && merge_key_compare(job, i, i + 1) == 0;
            if (using_same && !master_same) {
                // One to many: the following records of the group become new
                // observations that repeat master observation i as it was
                // before any update.
                const int64_t source = job->update ? MERGE_SRC_SAVED : i;
                do {
                    if ((rc = read_next())) return rc;
                    ++c;
                    if ((rc = merge_append_obs(job, c, source, MERGE_UPDATE, MATCH_BOTH))) return rc;
                } while (!job->next_past_end && merge_key_compare(job, MERGE_LOOKAHEAD, i) == 0);
            } else if (!using_same && master_same) {
                // Many to one: the record serves the rest of the master group.
                int64_t k = i + 1;
                for (;; ++k) {
                    if ((rc = merge_put_obs(job, k, k, MERGE_UPDATE, MERGE_FILL_USING, MATCH_BOTH))) return rc;
                    if (k >= N0 || merge_key_compare(job, k, k + 1) != 0) break;
                }
                i = k;
            }
            if ((rc = read_next())) return rc;
            ++i;
        }
    }
    for (; i <= N0; ++i)
        if ((rc = merge_put_obs(job, i, i, MERGE_NO_UPDATE, MERGE_FILL_MISSING, MATCH_MASTER))) return rc;
    while (!job->cur_past_end) {
        if ((rc = check_duplicate())) return rc;
        if (job->keep) {
            ++c;
            if ((rc = merge_append_obs(job, c, MERGE_SRC_USING, MERGE_NO_UPDATE, MATCH_USING))) return rc;
        } else {
            ++job->counts[MATCH_USING];
        }
        if ((rc = read_next())) return rc;
    }
    return merge_finish(job);
}
