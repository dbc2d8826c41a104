// The _dsasys command and the store's query listings.
#include "kernel/data/diag/dsa_sys_cmd.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_fsa.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/dsa_support.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"

static std::string llu(uint64_t v) { return dsa_fmt("%llu", (unsigned long long)v); }
static std::string lld(int64_t v) { return dsa_fmt("%lld", (long long)v); }

// Returns the Break flag and not the result of the print call. The listings below ignore it line
// by line and return the flag at their end, so a Break does not skip the r() results they set.
static int out(const std::string &t)
{
    dsa_txt_plain(t.c_str());
    return interp.break_flag;
}

// Besides the listing, leaves N_max, K_max, niceness and waitsecs in r().
int dsa_query_tune(dsa_store *s)
{
    out("  tune:\n");
    out("    memory_min=" + llu(s->memory_min) + "  memory_min_S=" + lld(s->memory_min_S) + "\n");
    // memory_max is kept in dsa_sys, while memory_max_S beside it belongs to this store.
    out("    memory_max=" + llu(dsa_sys.memory_max) + "  memory_max_S=" + lld(s->memory_max_S) + "\n");
    out(dsa_fmt("       K_max=%u", s->K_max) + "  _N_max=" + dsa_uint_text(s->_N_max) + "\n");
    out("    niceness=" + lld(static_cast<int64_t>(s->niceness)) + "  waitsecs=" + dsa_num_gc(s->waitsecs) + "\n");
    out("    up_trigger=" + lld(static_cast<int64_t>(s->up_trigger)) + "%  up_target=" +
        lld(static_cast<int64_t>(s->up_target)) + "%  dn_target=" + lld(static_cast<int64_t>(s->dn_target)) + "%\n");
    out("    seg_size_min=" + llu(s->seg_size_min) + "  suggested=" + llu(s->segment_size_sug) +
        dsa_fmt("  preallocate=%d", s->preallocate) + "\n");
    out("    width_max=" + llu(s->width_max) + "  suggested=" + llu(s->width_sug) + "  free_big=" +
        llu(s->free_big) + "\n");
    ret_set_scalar("N_max", static_cast<double>(s->_N_max), -1);
    ret_set_scalar("K_max", s->K_max, -1);
    ret_set_scalar("niceness", static_cast<double>(s->niceness), -1);
    ret_set_scalar("waitsecs", s->waitsecs, -1);
    return interp.break_flag;
}

int dsa_query_table(dsa_store *s)
{
    const dsa_growth &v = s->vartab, &g = s->segtab;
    // One formatter for both growth records, so the var and seg lines keep the same fields; lead
    // carries the indent and the name.
    auto growth = [](const char *lead, const dsa_growth &t) {
        return std::string(lead) + "min=" + llu(t.min) + "  init=" + llu(t.init) + "  max=" + llu(t.max) +
               "  incr_amt=" + llu(t.incr_amt) + "  decr_thresh=" + llu(t.decr_threshold) + "\n";
    };
    out("  table:\n");
    out(growth("    var ", v));
    out("        off n=" + llu(s->K) + "  na=" + llu(s->off_na) + "\n");
    out("        typ n=" + llu(s->K) + "  na=" + llu(s->typ_na) + "\n");
    out("        nam n=" + llu(s->K) + "  na=" + llu(s->nam.na) + "  elsize=" + llu(s->nam.size) + "\n");
    out("        fmt n=" + llu(s->K) + "  na=" + llu(s->fmt.na) + "  elsize=" + llu(s->fmt.size) + "\n");
    out("        lbl n=" + llu(s->K) + "  na=" + llu(s->lbl.na) + "  elsize=" + llu(s->lbl.size) + "\n");
    // The srt line counts one entry more than there are variables: K=3 shows n=4. K is widened
    // before the addition so that the sum cannot wrap at 32 bits.
    out("        srt n=" + llu(uint64_t(s->K) + 1) + "  na=" + llu(s->srt_na) + "\n");
    out(growth("    seg ", g));
    out("            S=" + llu(s->S) + "  na=" + llu(s->seg_na) + "\n");
    return interp.break_flag;
}

int dsa_query_data(dsa_store *s)
{
    out("  data:\n");
    out("    _N_=" + llu(s->_No_) + "  K=" + llu(s->K) + "  lrec=" + llu(s->lrec) + "\n");
    out("    width=" + llu(s->width) + "  n_per_S=" + llu(s->n_per_S) + "\n");
    // Segments' worth of observations in use: 2500 observations at 1000 per segment show 2.50.
    // With no observations per segment it shows 0 instead of dividing by zero.
    double used = s->n_per_S ? static_cast<double>(s->_No_) / static_cast<double>(s->n_per_S) : 0;
    out("    S=" + llu(s->S) + dsa_fmt("  (S_used=%9.2f", used) + ")  segment_size=" + llu(s->segment_size) + "\n");
    out("    fsa blocks=" + llu(s->fsa.nblocks) + "\n");
    // The r() names and their values, stored by one loop. They go in as doubles, which hold whole
    // numbers exactly up to 2^53. n_repart is the sum of the two counters before it.
    const struct { const char *n; double v; } sc[] = {
        {"segment_size", static_cast<double>(s->segment_size)},
        {"memory_max", static_cast<double>(dsa_sys.memory_max)},
        {"S", static_cast<double>(s->S)},
        {"width", static_cast<double>(s->width)},
        {"lrec", static_cast<double>(s->lrec)},
        {"n_per_seg", static_cast<double>(s->n_per_S)},
        {"_N_", static_cast<double>(s->_No_)},
        {"n_repart_wide", static_cast<double>(s->stats.repart_wider_s)},
        {"n_repart_long", static_cast<double>(s->stats.repart_longer_s)},
        {"n_repart", static_cast<double>(s->stats.repart_wider_s + s->stats.repart_longer_s)},
        {"fsa_blocks", static_cast<double>(s->fsa.nblocks)},
    };
    for (const auto &x : sc) ret_set_scalar(x.n, x.v, -1);
    return interp.break_flag;
}

int dsa_query_downsize(dsa_store *s)
{
    std::string t = "  downsize:\n" + dsa_fmt("    pending=%d", s->down_pending);
    if (s->down_pending) {
        // The difference is cut to 32 bits so that it stays right when a 32-bit millisecond count
        // wraps: from 4294967000 to 500 is 796 ms, shown as 0.796. It holds for waits under about
        // 49 days.
        double secs = static_cast<uint32_t>(dsa_clock_ms() - s->down_clock) / 1000.0;
        t += "  secs=" + dsa_num_gc(secs);
    }
    return out(t + "\n");
}

// What cmd_dsasys prints, before returning 198, for a word it does not know.
static void syntax_listing()
{
    static const char *lines[] = {
        "\n", "Syntax:\n", "    _dsasys query   [ tune | table | data ]\n", "    _dsasys history [ detail ]\n",
        "    _dsasys fsa\n", "    _dsasys fsaswitch {on|off}\n", "    _dsasys fsarebuild\n",
        "    _dsasys fsaspeed <rpt>\n", "\n", "    _dsasys downsize\n", "\n", "    _dsasys S #\n",
        "    _dsasys width #\n", "    _dsasys memory_max #\n", "    _dsays probe\n", "    _dsasys niceness #\n",
        "    _dsasys Kmax #\n", "    _dsasys Nmax #\n", "\n", "    _dsasys restart [#_segment_size]\n",
    };
    for (const char *l : lines) dsa_txt_plain(l);
}

// A word is accepted when it is a prefix of name of length lo to hi.
static bool word_is(const char *w, const char *name, size_t lo, size_t hi)
{
    // strncmp compares just the n letters typed, so the length bounds decide how short a word may
    // be. With 1 to 7, "hist" matches history; with 5 to 5, "widt" does not match width. Case
    // counts.
    size_t n = std::strlen(w);
    return n >= lo && n <= hi && std::strncmp(w, name, n) == 0;
}

// The next word as an integer; false when it is missing or not an integer.
static bool next_int(int64_t *out_value)
{
    const char *t = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (!t[0] || int_text_check(t) != 0) return false;
    // The parser returns nonzero on failure, so its result is turned round here.
    return !int_text_parse_signed(out_value, t);
}

// Releases the store and starts it again, with a new suggested segment size when one is given. If
// the new size does not start, the old one is tried once more; without a new size there is nothing
// to fall back on.
static int restart_store(dsa_store *s, bool with_size, uint64_t size)
{
    const uint64_t old = s->segment_size_sug;
    // Settings that refuse a start refuse the restart with the old size as
    // well: the store is not released then, it keeps running as it is.
    if (int rc = dsa_check_tuning(s)) {
        dsa_err_plain("COULD NOT RESTART!\n");
        return rc;
    }
    dsa_release(s);
    if (with_size) s->segment_size_sug = size;
    int rc = dsa_start(s);
    if (rc == 0) return 0;
    if (!with_size) {
        dsa_err_plain("COULD NOT RESTART!\n");
        return rc;
    }
    // The old suggestion goes back before the second try. rc still holds the code of the first
    // failure and is returned even when this start works, so the caller learns that the requested
    // size was not taken.
    s->segment_size_sug = old;
    if (dsa_start(s) == 0)
        dsa_txt_plain("(restarted with original value)\n");
    else
        dsa_err_plain("COULD NOT RESTART!\n");
    return rc;
}

// Turns the store's fsa off or on for the user. user_off records that the user switched it off,
// and "on" clears it before trying to resume.
static int fsaswitch(dsa_store *s, const char *word)
{
    dsa_fsa &f = s->fsa;
    if (std::strcmp(word, "off") == 0) {
        // The message reads f.on, so it has to come before fsa_suspend.
        dsa_txt_plain(f.on ? "(switching form on to off ...)\n" : "(switching from off to off)\n");
        fsa_suspend(s);
        dsa_txt_plain("FSA now off\n");
        f.user_off = 1;
        dsa_txt_plain("only you can turn it back on.\n");
        return 0;
    }
    if (std::strcmp(word, "on") != 0) return err_report(198);
    if (f.on) {
        dsa_txt_plain("(switching from on to on)\n");
    } else {
        dsa_txt_plain("(switching form off to on ...)\n");
        f.user_off = 0;
    }
    // Called even when the fsa is on already. A failure returns 9, after showing the state f.on
    // has at that point.
    if (dsa_fsa_resume(s) != 0) {
        dsa_txt_plain("dsa_fsa_resume() returned FAILURE\nThis may not be failure. _N?\n");
        dsa_txt_plain(f.on ? "FSA now on\n" : "FSA now off\n");
        return err_report(9);
    }
    dsa_txt_plain("dsa_fsa_resume() returned SUCCESS\n");
    // A successful return is not taken as proof: f.on is read again, and if it is still off the
    // command fails with 9.
    if (!f.on) {
        dsa_txt_plain("FSA now ");
        dsa_err_plain("OFF!\n");
        return err_report(9);
    }
    dsa_txt_plain("FSA now on\n");
    return 0;
}

// Reads the first word and runs the matching subcommand; the accepted lengths are set so that no
// abbreviation fits two of them. r() is cleared before anything is checked, so old results are
// gone even when the command ends in an error.
int cmd_dsasys(int)
{
    dsa_store *s = dsa_sys.cur;
    ret_clear();
    if (!s) return err_report(198);
    // Copied into a string, so that word stays valid while the subcommands read further words.
    std::string w = tok_next(&interp.parse, TOK_SEP_COMMAND);
    const char *word = w.c_str();
    int64_t n = 0;
    if (w.empty()) return err_report(198);

    if (word_is(word, "downsize", 1, 8)) return dsa_trim(s);
    if (word_is(word, "history", 1, 7)) {
        std::string next = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (next == "clear") {
            dsa_history_reset(s);
            return 0;
        }
        if (next == "detail") {
            // A Break in the summary stops the command before the detail listing.
            if (dsa_history_summary(&s->stats, 1)) return interp.break_flag;
            return dsa_history_detail(s);
        }
        // Reached with no second word, and also with one that is neither clear nor detail.
        return dsa_history_summary(&s->stats, 0);
    }
    if (word_is(word, "Kmax", 4, 4)) {
        if (!next_int(&n)) return err_report(198);
        s->K_max = static_cast<uint32_t>(static_cast<int32_t>(n));
        // The mirror's limit has to follow the store's, but just when this store is the current
        // one.
        if (s->current) dsa_sys.mirror.K_max = s->K_max;
        return 0;
    }
    if (word_is(word, "memory_max", 4, 10)) {
        // Negative values are refused before the cast, which would turn -1 into the largest
        // unsigned number.
        if (!next_int(&n) || n < 0) return err_report(198);
        return dsa_set_memory_max(s, static_cast<uint64_t>(n));
    }
    if (word_is(word, "Nmax", 4, 4)) {
        // The limit can change just while the store has no variables and no observations. This is
        // tested before the number is read, so a store in use gives 4 even when the number is bad.
        if (s->K != 0 || s->_No_ != 0) return err_report(4);
        if (!next_int(&n)) return err_report(198);
        // Accepts 1 to 2^40, which is 1099511627776.
        if (n <= 0 || static_cast<uint64_t>(n) > (1ull << 40)) return err_report(198);
        s->_N_max = static_cast<uint64_t>(n);
        return 0;
    }
    if (word_is(word, "niceness", 4, 8)) {
        if (!next_int(&n) || n < 0) return err_report(198);
        return dsa_set_niceness(s, static_cast<uint64_t>(n));
    }
    if (word_is(word, "probe", 5, 5)) {
        // Finds how many segments can be had by adding them until no more are granted, then cuts
        // back to the count noted here. Starting from 3 and gaining 5, it reports 8.
        const uint32_t S0 = s->S;
        uint64_t added = dsa_add_segments_up_to(s, UINT64_MAX);
        dsa_truncate_segments(s, S0);
        out(lld(static_cast<int64_t>(added + S0)) + "\n");
        ret_set_scalar("segment_size", static_cast<double>(s->segment_size), -1);
        ret_set_scalar("S_max", static_cast<double>(added + S0), -1);
        return 0;
    }
    if (word_is(word, "query", 1, 5)) {
        std::string sub = tok_next(&interp.parse, TOK_SEP_COMMAND);
        const char *q = sub.c_str();
        if (sub.empty()) {
            // The || chain stops at the first listing that returns the Break flag; the downsize
            // part comes last.
            if (dsa_query_tune(s) || dsa_query_table(s) || dsa_query_data(s)) return interp.break_flag;
            return dsa_query_downsize(s);
        }
        if (word_is(q, "data", 2, 4)) return dsa_query_data(s);
        if (word_is(q, "down", 2, 4)) return dsa_query_downsize(s);
        if (word_is(q, "table", 2, 5)) return dsa_query_table(s);
        if (word_is(q, "tune", 2, 4)) return dsa_query_tune(s);
        return err_report(198);
    }
    if (word_is(word, "restart", 3, 7)) {
        std::string arg = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (arg.empty()) return restart_store(s, false, 0);
        // Order matters: n is compared after the text has passed the check and been parsed into
        // it.
        if (int_text_check(arg.c_str()) != 0 || int_text_parse_signed(&n, arg.c_str()) || n <= 0)
            return err_report(198);
        return restart_store(s, true, static_cast<uint64_t>(n));
    }
    if (word_is(word, "S", 1, 1)) {
        if (!next_int(&n) || n < 0) return err_report(198);
        if (n == 0) {
            dsa_err_plain("_dsasys: S=0 not allowed\n");
            return 198;
        }
        // Observations per segment if rows were packed to lrec, not at the present width. An lrec
        // of 0 counts as 1 to avoid dividing by zero.
        uint64_t per = s->segment_size / std::max<uint64_t>(s->lrec, 1);
        // A segment_size of 1000 and an lrec of 30 give 33 per segment, so S=2 holds 66 and 67
        // observations are refused. The 128-bit product cannot wrap for a large n, and an empty
        // store still needs room for one.
        if (static_cast<unsigned __int128>(n) * per < std::max<uint64_t>(s->_No_, 1)) {
            dsa_err_plain("_dsasys: data will not fit\n");
            return 198;
        }
        int rc = dsa_set_segment_count(s, n);
        if (rc) return rc;
        // Runs once the new segment count is in place; a failed change has returned already.
        return dsa_fsa_follow(s, 3);
    }
    if (word_is(word, "width", 5, 5)) {
        if (!next_int(&n) || n < 0) return err_report(198);
        // Zero has to be turned away here because n is a divisor in the next test.
        if (n == 0 || static_cast<uint64_t>(n) > s->segment_size) {
            dsa_err_plain("_dsasys: width out of range\n");
            return 198;
        }
        // Two conditions: a row must hold lrec bytes, and the present segments must hold the
        // observations at the new width. With a segment_size of 1000, width 40 gives 25 per
        // segment, so 3 segments take 75.
        if (static_cast<uint64_t>(n) < std::max<uint64_t>(s->lrec, 1) ||
            uint64_t(s->S) * (s->segment_size / static_cast<uint64_t>(n)) < std::max<uint64_t>(s->_No_, 1)) {
            dsa_err_plain("_dsasys: data will not fit\n");
            return 198;
        }
        int rc = dsa_adjust_width(s, static_cast<uint64_t>(n));
        if (rc) return rc;
        return dsa_fsa_follow(s, 3);
    }
    if (word_is(word, "fsaswitch", 8, 9)) {
        std::string onoff = tok_next(&interp.parse, TOK_SEP_COMMAND);
        return fsaswitch(s, onoff.c_str());
    }
    if (word_is(word, "fsa", 3, 3)) return fsa_report(s);
    if (word_is(word, "fsarebuild", 4, 10)) {
        // Without observations _No_ - 1 would wrap to the largest number, so an empty store is
        // left alone, as is a suspended fsa.
        if (s->fsa.on && s->_No_) fsa_fill(s, 0, s->_No_ - 1);
        return 0;
    }
    if (word_is(word, "fsaspeed", 5, 8)) {
        if (!next_int(&n)) return err_report(198);
        if (!s->fsa.on) {
            dsa_txt_plain("FSA suspended\n");
            return 0;
        }
        // The last index the present blocks cover. The count is widened to 64 bits before the
        // shift so that high bits are not lost.
        uint64_t last = (static_cast<uint64_t>(s->fsa.nblocks) << FSA_BLOCK_SHIFT) - 1;
        dsa_txt_plain(dsa_fmt("[0, %u]\n", static_cast<unsigned>(last)).c_str());
        // Refills the whole range n times as the work to be timed; no time is printed here. Zero
        // or a negative n does nothing.
        for (int64_t i = 0; i < n; ++i) fsa_fill(s, 0, last);
        return 0;
    }
    syntax_listing();
    return 198;
}
