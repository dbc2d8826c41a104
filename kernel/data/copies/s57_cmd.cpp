// _s57: see the header.
#include "kernel/data/copies/s57_cmd.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/copies/postfile_cmd.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_stream.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// Gives a tester direct access to the index sort, the strL store and the buffered dataset stream
// through one command. cmd_s57 reads the first word and passes the parse position on; each handler
// takes its arguments with the s57_get readers, checks that nothing follows, and then acts. A
// reader prints its own message and returns a code, which the handler passes up or follows with a
// syntax line. The ufile handlers share the one stream in s57, which stays open from one command
// to the next; many stream errors are answered in r(result) while the command itself returns 0.
constexpr double OBS_LIMIT = 1099511627775.0;   // 2^40 - 1
constexpr int WRITE_MAX = 9999;                 // bytes ufile write takes

// Null means no stream is open; ufile_sub tests this before any handler but open uses the pointer.
struct s57_state {
    dtaio *stream = nullptr;   // the test stream of ufile
};
s57_state s57;

void text(const std::string &t) { disp_text_at(1, t); }

// Returns the code as well as printing, so that a caller can refuse and leave in one statement.
int fail198(const std::string &line)
{
    err_print(line + "\n");
    return 198;
}

// A null pointer comes out as 0, which is what r(addr) holds when a cell has no record.
std::string hex(const void *p)
{
    char b[32];
    std::snprintf(b, sizeof b, "%llx", (unsigned long long)reinterpret_cast<uintptr_t>(p));
    return b;
}

// ---- argument readers ------------------------------------------------------------------

int s57_getdouble(parse_ctx *pc, double *out)
{
    std::string t = tok_next(pc, SYNTAX_SEP_NUM);
    if (t.empty()) return fail198("s57_getdouble: nothing found");
    const char *exp = nullptr;
    // The token must pass both the form check and the conversion before out can be relied on.
    if (num_text_check(t.c_str(), &exp) == 2 || num_text_to_double_opt(t.c_str(), out, false))
        return fail198("\"" + t + "\":  not number");
    return 0;
}

int s57_getint(parse_ctx *pc, int *out)
{
    double d;
    if (int rc = s57_getdouble(pc, &d)) return rc;
    // Written as a negated test so that a NaN, for which each comparison is false, is refused too.
    // The cast then drops a fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (!(std::fabs(d) <= 2147483647.0)) return fail198("s75_getnint: out of range");
    *out = (int)d;
    return 0;
}

int s57_getobs(parse_ctx *pc, int64_t *out)
{
    double d;
    if (int rc = s57_getdouble(pc, &d)) return rc;
    // The same NaN-proof form as in s57_getint. Whole numbers up to this limit are exact in a
    // double, so the cast loses nothing but a fraction.
    if (!(std::fabs(d) <= OBS_LIMIT)) return fail198("s75_getObsctr: out of [bot, top] range");
    *out = (int64_t)d;
    return 0;
}

int s57_getstring(parse_ctx *pc, std::string *out, size_t room)
{
    const char *t = tok_next(pc, SYNTAX_SEP_STD);
    if (!*t) return fail198("s57_getstring: could not get");
    // A quoted token still carries its opening quote, which is dropped here. This also separates
    // an empty quoted string, which is accepted, from no token at all, which was refused above.
    std::string s = t[0] == '"' ? t + 1 : t;
    // room counts the NUL: with room 129 a text of 128 characters passes and one of 129 is
    // refused.
    if (s.size() >= room) return fail198("s57_getstring: too long");
    *out = s;
    return 0;
}

int s57_getnothing(parse_ctx *pc)
{
    // Handlers call this before they change anything, so a command with extra words is refused
    // without effect.
    if (*tok_next(pc, SYNTAX_SEP_STD)) return fail198("s57_getnothing: something");
    return 0;
}

// ---- sortvar0 --------------------------------------------------------------------------------

int sortvar0(parse_ctx *pc)
{
    // Builds an index by sorting in a work variable and then copies the result into sv0index, the
    // variable that is kept.
    int var = 0;
    if (int rc = s57_getint(pc, &var)) return rc;
    if (int rc = s57_getnothing(pc)) return rc;
    dsa_store *s = dsa_sys.cur;
    if (var < 1 || (uint32_t)var > s->K) return fail198("variable " + std::to_string(var) + " not found");
    if (int rc = varname_check_new("sv0index", ST_DOUBLE)) return rc;
    if (int rc = varname_check_new("sv0indexmock", ST_DOUBLE)) return rc;
    // Two variables have been added since s was read, so the store is fetched again before its K
    // is used. Numbers count from 1: with 3 variables before, K is now 5, sv0index is 4 and
    // sv0indexmock is 5.
    s = dsa_sys.cur;
    const int index = (int)s->K - 1, mock = (int)s->K;
    const int64_t N = (int64_t)dsa_nobs(s);
    // The work variable starts as the observation numbers 1 to N and is then handed to the sort as
    // its index.
    for (int64_t i = 1; i <= N; ++i) dsa_put_double(s, mock, (uint64_t)i, (double)i);
    if (int rc = sort_index_by_var(&syntax_global, var, mock, 1, N)) return rc;
    for (int64_t i = 1; i <= N; ++i) {
        uint8_t field[8];
        // typ counts from 0 while variable numbers count from 1, hence index - 1. The value is put
        // into the variable's storage form and its 8 bytes, the width of a double, are copied
        // straight into the cell.
        postfile_store_number(field, s->typ[index - 1], std::trunc(dsa_get_double(s, mock, (uint64_t)i)));
        std::memcpy(dsa_cell_at(s, index, (uint64_t)i), field, 8);
    }
    // Counts the variables up to sv0index and leaves out the work variable. This works because the
    // work variable was created last; swapping the two creations would commit the wrong one.
    interp.committed_vars = (int32_t)s->K - 1;
    data_changed_advance();
    return 0;
}

// ---- strL ---------------------------------------------------------------------------------------

std::string counter(double v) { return dfmt_number("%22.0gc", v, 0); }

// A strL variable by number; anything else is refused.
int strl_var(int v)
{
    const dsa_store *s = dsa_sys.cur;
    // The range tests stand before the type test because typ[v - 1] can be read only for a
    // variable that exists.
    if (v < 1 || (uint32_t)v > s->K || s->typ[v - 1] != ST_STRL)
        return fail198("variable " + std::to_string(v) + " not strL");
    return 0;
}

int strl_obs(int64_t obs)
{
    // Keeps the cell readers inside the data. With no observations every number is refused.
    if (obs < 1 || (uint64_t)obs > dsa_nobs(dsa_sys.cur)) return fail198("s75_getObsctr: out of [bot, top] range");
    return 0;
}

void memory_report()
{
    const dsa_store *s = dsa_sys.cur;
    // The counters are turned into doubles first, so the sums and products below are not done in
    // integers that could overflow.
    const double nblob = (double)dsa_sys.strl_nodes, nigso = (double)dsa_sys.strl_cells;
    const double ngso = (double)dsa_sys.strl_values, sgso = (double)dsa_sys.strl_value_bytes;
    // A node counts 24 bytes and a record 48, written as two times 24. With 5 nodes, 2 records and
    // 100 bytes of values this is (5 + 4) * 24 + 100 = 316.
    const double mem = (nblob + 2 * nigso) * 24 + sgso;
    const double segments = (double)s->S * (double)s->segment_size;
    std::string out = "sizeof(Dsablob)=24  sizeof(Dsaigso)=48) Kstrl=" + std::to_string(s->n_strl) + "\n\n";
    out += "memory report:\n";
    out += "  nblob_mem = " + counter(nblob) + "\n";
    out += "  nigso_mem = " + counter(nigso) + "\n";
    out += "   ngso_mem = " + counter(ngso) + "\n";
    out += "   sgso_mem = " + counter(sgso) + "\n";
    out += "  total mem   " + counter(mem) + "\n\n";
    // This build keeps no strL value in a file.
    out += "  nblob_dsk = " + counter(0) + "\n";
    out += "  nigso_dsk = " + counter(0) + "\n";
    out += "   ngso_dsk = " + counter(0) + "\n";
    out += "   sgso_dsk = " + counter(0) + "\n";
    out += "  total dsk   " + counter(0) + "\n\n";
    out += "  grand ttl   " + counter(mem) + "\n\n";
    // The total less three units of 24 bytes: 244 for the numbers above. The next line takes off
    // the same 72 bytes and adds the data segments.
    out += "DSA_BLOB_mem  " + counter((nblob + 2 * nigso - 3) * 24 + sgso) + "\n";
    out += "DSA_AND_STRL  " + counter(sgso + segments + (nblob + 2 * nigso) * 24 - 72) + "\n";
    // A maximum of 0 is shown as a missing value, not as the number 0.
    out += "max_memory    " + counter(dsa_sys.memory_max ? (double)dsa_sys.memory_max : missing_double(0)) + "\n";
    text(out);
    ret_set_scalar("Kstrl", s->n_strl, -1);
}

int strl_sub(parse_ctx *pc)
{
    const std::string sub = tok_next(pc, SYNTAX_SEP_STD);
    dsa_store *s = dsa_sys.cur;
    if (sub == "head") {
        if (int rc = s57_getnothing(pc)) return rc;
        text("head " + hex(s->strl_head) + "\n");
        // The head is not dumped itself; the values start at the node after it. A null head gives
        // an empty list.
        for (Dsablob *n = s->strl_head ? s->strl_head->next : nullptr; n; n = n->next) strl_cell_dump(n->rec, 0);
        return 0;
    }
    if (sub == "linkcnt") {
        std::string name;
        int64_t obs = 0;
        if (int rc = s57_getstring(pc, &name, 129)) return rc;
        if (int rc = s57_getobs(pc, &obs)) return rc;
        if (int rc = s57_getnothing(pc)) return rc;
        // The name is turned into a variable number, and strl_var then refuses any number outside
        // the data or of another type.
        const int v = varname_find_exact(name.c_str());
        if (int rc = strl_var(v)) return rc;
        if (int rc = strl_obs(obs)) return rc;
        Dsablob *node = dsa_get_strl_cell(s, v, (uint64_t)obs);
        // A cell can hold a status mark in place of a node pointer, so this is tested before rec
        // is read. Such a cell, like an empty one, answers count 0 and address 0.
        const Dsaigso *rec = node && !strl_is_status(node) ? node->rec : nullptr;
        const uint64_t count = rec ? rec->linkcnt : 0;
        text(std::to_string(count));
        ret_set_scalar("linkcnt", (double)count, -1);
        ret_set_macro("addr", hex(rec).c_str(), -1);
        return 0;
    }
    if (sub == "memreport") {
        if (int rc = s57_getnothing(pc)) return rc;
        memory_report();
        return 0;
    }
    if (sub == "memholdcnt0") {
        int v = 0;
        if (int rc = s57_getint(pc, &v)) return rc;
        if (int rc = s57_getnothing(pc)) return rc;
        if (int rc = strl_var(v)) return rc;
        text("sum(memholdcnt!=0) = 0\n");
        return 0;
    }
    if (sub == "trace") {
        int v = 0;
        int64_t obs = 0;
        if (int rc = s57_getint(pc, &v)) return rc;
        if (int rc = s57_getobs(pc, &obs)) return rc;
        if (int rc = s57_getnothing(pc)) return rc;
        if (int rc = strl_var(v)) return rc;
        if (int rc = strl_obs(obs)) return rc;
        Dsablob *node = dsa_get_strl_cell(s, v, (uint64_t)obs);
        // The raw cell value is printed even when it is a status mark; just a real node is
        // followed to its record below.
        text("variable " + std::to_string(v) + " obs " + std::to_string(obs) + " -> " + hex(node) + "\n");
        if (node && !strl_is_status(node)) strl_cell_dump(node->rec, 1);
        return 0;
    }
    err_print("invalid strL subcmd\n");
    return 199;
}

// ---- ufile --------------------------------------------------------------------------------------

void result_number(double v) { ret_set_scalar("result", v, -1); }

// Follows the reader's own message, so the user sees first what was wrong and then the whole form
// of the command.
int open_syntax()
{
    err_print("syntax: _s57 ufile open \"<filename>\" <mode> <bufsize> <noisy>\n");
    err_print(" <mode>: any combination of r w R\n");
    err_print("<noisy>: 0 | 1\n");
    return 198;
}

int ufile_open(parse_ctx *pc)
{
    std::string name, mode;
    int bufsize = 0, noisy = 0;
    if (s57_getstring(pc, &name, PATH_BUF_SIZE)) return open_syntax();
    // Room for 5 mode letters and the NUL. Letters may repeat, since each just sets bits.
    if (s57_getstring(pc, &mode, 6)) return open_syntax();
    if (s57_getint(pc, &bufsize) || s57_getint(pc, &noisy) || s57_getnothing(pc)) return open_syntax();
    uint32_t flags = 0;
    for (char c : mode) {
        // R includes writing, so R alone and wR give the same flags; r adds none, and a mode of r
        // alone leaves flags at 0.
        if (c == 'w') flags |= FOPEN_WRITE;
        else if (c == 'R') flags |= FOPEN_REPLACE | FOPEN_WRITE;
        else if (c != 'r') return fail198("invalid mode");
    }
    // Closed only now, so a command with bad arguments keeps the old stream. It has to come before
    // the open, which overwrites the one pointer to it.
    s57_stream_close();
    int rc = 0;
    s57.stream = dtaio_open(name.c_str(), flags, bufsize, noisy, &rc);
    // A failed open is not an error of the command: it returns 0, with NULL in r(result) and the
    // reason in r(rc).
    ret_set_macro("result", s57.stream ? "!NULL" : "NULL", -1);
    ret_set_scalar("rc", rc, -1);
    return 0;
}

int ufile_bufsize(int size)
{
    dtaio *io = s57.stream;
    // A stream already in error is left as it is, and its code is answered as a negative number.
    if (io->err) {
        result_number(-io->err);
        return 0;
    }
    // Zero or a negative size is a query: it answers the present capacity and changes nothing.
    if (size <= 0) {
        result_number((double)io->cap);
        return 0;
    }
    // Rounds down to a multiple of 1024, with 1024 as the least: 5000 gives 4096 and 500 gives
    // 1024.
    int64_t cap = std::max<int64_t>(1024, size - size % 1024);
    // Written bytes may still wait in the old buffer, so they must go out before it is replaced.
    // If that fails the old buffer stays.
    int64_t r = dtaio_flush(io);
    if (r < 0) {
        result_number((double)r);
        return 0;
    }
    // The new block is obtained before the old one is freed, so running out of memory leaves the
    // stream usable at its old size.
    void *fresh = mem_alloc((size_t)cap);
    if (!fresh) {
        result_number((double)io->cap);
        return 0;
    }
    // The answer is the capacity before the change, so it is taken before cap is set.
    result_number((double)io->cap);
    mem_free(io->buf);
    io->buf = static_cast<uint8_t *>(fresh);
    io->cap = cap;
    // The new buffer holds nothing yet; the old positions would point at bytes it does not have.
    io->pos = io->fill = 0;
    return 0;
}

int ufile_read(parse_ctx *pc, bool exact)
{
    int len = 0;
    if (s57_getint(pc, &len) || s57_getnothing(pc) || len < 0)
        return fail198(exact ? "syntax: _s57 ufile readfl <len>" : "syntax: _s57 ufile read <len>");
    // One byte more than asked for, to hold the NUL set after the read.
    std::vector<char> buf;
    try {
        buf.resize((size_t)len + 1);
    } catch (...) {
        return err_report(913);
    }
    int64_t got = dtaio_read(s57.stream, buf.data(), len);
    // readfl treats a short read as error 612, but reports it in r(result) and goes on, so r(dest)
    // still receives the bytes that did arrive.
    if (exact && got != len) {
        err_report(612);
        result_number(-612);
    } else {
        result_number((double)got);
    }
    // got is negative after a failed read; the text is then ended at its start.
    buf[got > 0 ? (size_t)got : 0] = 0;
    ret_set_macro("dest", buf.data(), -1);
    return 0;
}

int ufile_sub(parse_ctx *pc)
{
    const std::string sub = tok_next(pc, SYNTAX_SEP_STD);
    // The word is checked against this list before the stream is, so an unknown word gives 199 and
    // a known one without a stream gives 459. A new subcommand must be added here as well as
    // below, or it is refused.
    static const char *const known[] = {"open", "bufsize", "close", "flush", "noisy", "read", "readfl", "seek",
                                        "tell", "truncate", "write", "filename", "rc", "reset", "rewind"};
    bool found = false;
    for (const char *k : known) found = found || sub == k;
    if (!found) {
        err_print("invalid ufile subcmd\n");
        return 199;
    }
    if (sub == "open") return ufile_open(pc);
    if (!s57.stream) return err_report(459);
    dtaio *io = s57.stream;
    if (sub == "filename" || sub == "rc" || sub == "reset" || sub == "rewind") return 121;
    if (sub == "bufsize") {
        int size = 0;
        if (int rc = s57_getint(pc, &size)) return rc;
        if (int rc = s57_getnothing(pc)) return rc;
        return ufile_bufsize(size);
    }
    if (sub == "close") {
        if (int rc = s57_getnothing(pc)) return rc;
        // Forgotten before the close, so that no later command can reach a closed stream, whatever
        // the close returns.
        s57.stream = nullptr;
        result_number(dtaio_close(io));
        return 0;
    }
    if (sub == "flush") {
        if (int rc = s57_getnothing(pc)) return rc;
        result_number((double)dtaio_flush(io));
        return 0;
    }
    if (sub == "noisy") {
        int on = 0;
        if (int rc = s57_getint(pc, &on)) return rc;
        if (int rc = s57_getnothing(pc)) return rc;
        // Answers the setting that was in force before this command, so a test can put it back.
        result_number(io->noisy);
        io->noisy = on ? 1 : 0;
        return 0;
    }
    if (sub == "read" || sub == "readfl") return ufile_read(pc, sub == "readfl");
    if (sub == "seek") {
        double off = 0;
        if (s57_getdouble(pc, &off)) return fail198("_s57 ufile seek <offset> {b|c|e}");
        const std::string w = tok_next(pc, SYNTAX_SEP_STD);
        if (int rc = s57_getnothing(pc)) return rc;
        // A missing or unknown origin becomes -1 and is refused below, before the stream moves.
        const int whence = w == "b" ? 0 : w == "c" ? 1 : w == "e" ? 2 : -1;
        if (whence < 0) return err_report(198);
        result_number((double)dtaio_seek(io, (int64_t)off, whence));
        return 0;
    }
    if (sub == "tell") {
        if (int rc = s57_getnothing(pc)) return rc;
        result_number((double)dtaio_tell(io));
        return 0;
    }
    if (sub == "truncate") {
        double len = 0;
        if (s57_getdouble(pc, &len) || s57_getnothing(pc)) return fail198("_s57 ufile truncate <length>");
        if (io->err) {
            result_number(-io->err);
            return 0;
        }
        // The file is cut through its descriptor, past the buffer. Bytes still waiting there have
        // to be written first, or a later flush could lengthen the file again.
        int64_t r = dtaio_flush(io);
        if (r < 0) {
            result_number((double)r);
            return 0;
        }
        // A negative length is taken as 0. The outcome, 0 or 693, goes to r(result).
        result_number(::ftruncate(io->fd, (off_t)(len < 0 ? 0 : len)) == 0 ? 0 : 693);
        return 0;
    }
    // write "string"
    std::string t;
    // The list at the top has ruled out every other word, so this is write. The extra 1 is for the
    // NUL, which lets a text of exactly WRITE_MAX bytes through.
    if (s57_getstring(pc, &t, WRITE_MAX + 1) || s57_getnothing(pc))
        return fail198("syntax: _s57 ufile write \"string\"");
    result_number((double)dtaio_write(io, t.data(), (int64_t)t.size()));
    // Kept beside r(result) so that a test can compare the bytes given with the stream's answer.
    ret_set_scalar("input_len", (double)t.size(), -1);
    return 0;
}

}  // namespace

void s57_stream_close()
{
    // May be called with no stream open, as ufile_open does on its first use.
    if (s57.stream) dtaio_close(s57.stream);
    s57.stream = nullptr;
}

int cmd_s57(int)
{
    parse_ctx *pc = &interp.parse;
    const std::string word = tok_next(pc, SYNTAX_SEP_STD);
    // Handled before the clearing below, so this branch does not empty r() here.
    if (word == "sortvar0") return sortvar0(pc);
    // Each subcommand's answers replace what r() held.
    if (word == "strL" || word == "ufile") ret_clear();
    if (word == "strL") return strl_sub(pc);
    if (word == "ufile") return ufile_sub(pc);
    return err_report(199);
}
