// The file command: the subcommand dispatch and open, close, query, set,
// seek and debug. Reading and writing are in file_text_io.cpp and
// file_binary_io.cpp.
#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/commands.h"
#include "kernel/interp/core/files/file_handle.h"
#include "kernel/programs/file/file_io_items.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
// The bound is exact as a double, so p < SEEK_LIMIT also guarantees that the later cast to off_t
// does not overflow.
constexpr double SEEK_LIMIT = 9223372036854775808.0;   // 2^63: positions stay below it

// Handle names and the words after them are separated by blanks only, so
// that a name with a special character reaches the name check whole.
std::string next_word(parse_ctx *pc) { return tok_next(pc, " "); }

// This takes a word off the line, so it can only come after the last word a subcommand reads.
bool nothing_follows(parse_ctx *pc) { return next_word(pc).empty(); }

// Any non-empty leading part counts: "q", "que" and "query" all match "query", while "queryx"
// fails the length test. The empty word is refused so that a missing subcommand or position does
// not pass as an abbreviation.
bool is_prefix_of(const std::string &word, const char *name)
{
    return !word.empty() && word.size() <= std::strlen(name) && std::strncmp(word.c_str(), name, word.size()) == 0;
}

// ---- open ---------------------------------------------------------------------------

struct open_request {
    uint8_t mode = 0;
    bool binary = false;
    // replace and append are not set together, because append is looked up only when replace is
    // absent.
    bool all = false, replace = false, append = false;
};

// Each option is looked up only where it applies: replace and append for write alone, all for both
// modes that write. Whatever was not looked up is left to the leftover check at the end, whose
// code becomes the result. A new option therefore has to be asked for before that call.
int open_options(open_request *rq)
{
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    const bool read = opt_switch(&tok, sc, "read", 1, 0) == 1;
    const bool write = opt_switch(&tok, sc, "write", 1, 0) == 1;
    if (!read && !write) {
        err_print("option -read- and/or -write- required\n");
        return 198;
    }
    rq->mode = read && write ? FH_READ_WRITE : read ? FH_READ : FH_WRITE;
    // binary is looked up only when text is absent, so giving both leaves binary to the leftover
    // check. With neither of them the handle is a text handle.
    if (opt_switch(&tok, sc, "text", 1, 0) != 1) rq->binary = opt_switch(&tok, sc, "binary", 1, 0) == 1;
    if (rq->mode == FH_WRITE) {
        rq->all = opt_switch(&tok, sc, "all", 3, 0) == 1;
        rq->replace = opt_switch(&tok, sc, "replace", 7, 0) == 1;
        if (!rq->replace) rq->append = opt_switch(&tok, sc, "append", 6, 0) == 1;
    } else if (rq->mode == FH_READ_WRITE) {
        rq->all = opt_switch(&tok, sc, "all", 3, 0) == 1;
    }
    return opt_report_leftover(&tok, sc);
}

// Opens the file for the request: the descriptor, or the negated code
// after the open routine's message.
int open_descriptor(const char *path, const open_request &rq)
{
    char name[PATH_BUF_SIZE];
    // The open routines work on this local copy and not on the caller's text. A path that does not
    // fit is cut to PATH_BUF_SIZE - 1 bytes.
    std::snprintf(name, sizeof name, "%s", path);
    if (rq.mode == FH_WRITE) {
        int flags = FOPEN_WRITE;
        if (rq.replace) flags |= FOPEN_REPLACE;
        if (rq.append) flags |= FOPEN_APPEND;
        if (rq.all) flags |= FOPEN_UNUSED20;
        return file_open(name, flags);
    }
    if (rq.mode == FH_READ) return file_open(name, FOPEN_UNUSED400);
    // Read and write: an existing file is opened as it stands, positioned
    // at its start; a missing one is created. A FIFO is none (it is read
    // as a stream or not at all), and a link is not written through: the
    // writers' rule for adding to a file. A folder is opened below and
    // refused as it cannot be written.
    if (std::string local; file_local_path(name, &local) && !plat_is_dir(local.c_str()))
        if (int rc = file_append_target(name, local.c_str(), 0)) return -rc;
    // The quiet probe sorts the path into three cases: a descriptor means that the file exists,
    // -603 that something other than a file is there, and any other code leads to the creating
    // open at the end.
    int probe = file_open(name, FOPEN_UNUSED400 | FOPEN_QUIET);
    if (probe == -603) {
        // It exists but is no file (a folder).
        file_error_msg(name, "could not be opened for read/write");
        return -603;
    }
    if (probe >= 0) {
        // The probe only answers the question, so its descriptor is closed before the file is
        // opened again for both directions; otherwise one descriptor would leak for each open.
        file_close(probe);
        int fd = file_open_rw(name, FOPEN_UNUSED400 | FOPEN_WRITE);
        if (fd < 0) {
            file_error_msg(name, "could not be opened for read/write");
            return -603;
        }
        return fd;
    }
    // The buffer has been through the probe, so it is filled again with the path as given before
    // the creating open.
    std::snprintf(name, sizeof name, "%s", path);
    return file_open(name, FOPEN_UNUSED400 | FOPEN_WRITE | (rq.all ? FOPEN_UNUSED20 : 0));
}

// The name and the options are checked first, then the handle object is made, and only then is the
// file opened. With replace this order matters: a bad option or a lack of memory is reported
// before the target is touched.
int file_open_cmd()
{
    const std::string name = next_word(&interp.parse);
    if (int rc = filehandle_name_check(name.c_str())) return rc;
    // Handle names are unique; the other subcommands find a handle by its name alone.
    if (nobj_find_payload(name.c_str(), NOBJ_FILE_HANDLE)) {
        err_print("file handle " + name + " already exists\n");
        return 110;
    }
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_REQUIRED)) return rc;
    open_request rq;
    if (int rc = open_options(&rq)) return rc;
    auto *h = static_cast<file_handle *>(nobj_alloc(name.c_str(), NOBJ_FILE_HANDLE, 0, sizeof(file_handle)));
    if (!h) return 950;
    // The file is opened now, so a later cd does not move the handle; the
    // name goes to the open routine as typed, which its messages show.
    int fd = open_descriptor(syntax_global.using_name, rq);
    // The object is already registered under its name, so it has to go, or a second try with the
    // same name would end in 110. The descriptor holds a negated code here, and the sign is turned
    // back for the caller.
    if (fd < 0) {
        nobj_free(h);
        return -fd;
    }
    // Zeroing gives an empty buffer (pos and len 0), column 0 and clear eof, io_error and
    // buffer_is_output flags. The fields that differ from zero are set after it.
    std::memset(h, 0, sizeof *h);
    h->descriptor = fd;
    h->mode = rq.mode;
    h->binary = rq.binary ? 1 : 0;
    // This order is set for text handles too, but file set byteorder changes it for binary ones
    // only.
    h->byte_order = FH_LOHI;
    h->append = rq.append ? 1 : 0;
    if (name.compare(0, 2, "__") == 0) interp.temp_handles_made = 1;
    return 0;
}

// ---- close, query, set ----------------------------------------------------------------

int file_close_cmd()
{
    parse_ctx *pc = &interp.parse;
    const std::string name = next_word(pc);
    // "_all" is tested before the lookup, so here it means all the handles and not one handle of
    // that name.
    if (name == "_all") {
        if (!nothing_follows(pc)) return err_report(198);
        char n[NOBJ_NAME_MAX + 1];
        // The walk starts again from nullptr in each round, because the object just returned has
        // been discarded and cannot serve as the cursor. The loop ends only if discarding takes
        // the handle out of the store.
        while (void *p = nobj_iterate(nullptr, n, NOBJ_FILE_HANDLE, nullptr))
            filehandle_discard(static_cast<file_handle *>(p));
        return 0;
    }
    file_handle *h;
    if (int rc = filehandle_lookup(name.c_str(), &h)) return rc;
    // Extra words are refused before the flush, so a mistyped line leaves the handle open and
    // unchanged.
    if (!nothing_follows(pc)) return err_report(198);
    // A failed flush is remembered rather than returned at once. The descriptor is closed and the
    // handle freed either way, so after 691 the name is free again.
    const bool failed = filehandle_flush(h);
    file_close(h->descriptor);
    nobj_free(h);
    if (failed) return err_report(691);
    return interp_break_code();
}

int file_query_cmd()
{
    // The old results go before the syntax check, so they are lost even when the line is then
    // refused.
    ret_clear();
    if (!nothing_follows(&interp.parse)) return err_report(198);
    char name[NOBJ_NAME_MAX + 1];
    int count = 0;
    // Here the last object is the cursor for the next step, so the loop body must not free or
    // discard a handle.
    for (void *p = nobj_iterate(nullptr, name, NOBJ_FILE_HANDLE, nullptr); p;
         p = nobj_iterate(p, name, NOBJ_FILE_HANDLE, nullptr)) {
        const auto *h = static_cast<file_handle *>(p);
        char line[NOBJ_NAME_MAX + 32];
        // A text handle fh open for reading shows as "text   read  fh". The padded words and their
        // blanks take 13 bytes, the line feed and the terminator 2 more, which fits in the 32
        // added to the name's length.
        std::snprintf(line, sizeof line, "%-6s %-5s %s\n", h->binary ? "binary" : "text",
                      h->mode == FH_READ ? "read" : h->mode == FH_WRITE ? "write" : "r/w", name);
        disp_text_at(LEVEL_TEXT, line);
        ++count;
        // A listing that was broken off leaves no r(N), since its count would be partial.
        if (interp.break_flag) {
            ret_clear();
            return 1;
        }
    }
    ret_set_scalar("N", count, RESULT_VISIBLE);
    return interp_break_code();
}

int file_set_cmd()
{
    parse_ctx *pc = &interp.parse;
    file_handle *h;
    if (int rc = filehandle_lookup(next_word(pc).c_str(), &h)) return rc;
    if (next_word(pc) != "byteorder") return err_report(198);
    const std::string v = next_word(pc);
    // "hilo" and "1" name one order, "lohi" and "2" the other. Anything else, a missing word
    // included, gives 0 and is refused below, so neither constant may be 0.
    uint8_t order = v == "hilo" || v == "1" ? FH_HILO : v == "lohi" || v == "2" ? FH_LOHI : 0;
    if (!order || !nothing_follows(pc)) return err_report(198);
    // The syntax is judged before the type of the file, so a wrong value gives 198 on a text
    // handle as well, and 109 is kept for a line that is otherwise correct.
    if (!h->binary) {
        err_print("may not set byte order for text file\n");
        return 109;
    }
    h->byte_order = order;
    return 0;
}

// ---- seek and debug --------------------------------------------------------------------

enum seek_kind { SEEK_TOF, SEEK_EOF_, SEEK_QUERY, SEEK_NUMBER };

// The whole line is parsed before the handle's state is looked at, then the buffer is settled, and
// only then does the descriptor move. A query returns before the buffer step, so asking for the
// position does not drop bytes read ahead.
int file_seek_cmd()
{
    parse_ctx *pc = &interp.parse;
    ret_clear();
    const std::string name = next_word(pc);
    file_handle *h;
    if (int rc = filehandle_lookup(name.c_str(), &h)) return rc;
    const std::string where = next_word(pc);
    seek_kind kind;
    double p = 0;
    if (where == "tof") {
        kind = SEEK_TOF;
    } else if (where == "eof") {
        kind = SEEK_EOF_;
    } else if (is_prefix_of(where, "query")) {
        kind = SEEK_QUERY;
    } else {
        // Positions must fit the system's file offsets, which stop below 2^63.
        if (where.empty() || num_text_to_double_opt(where.c_str(), &p, true) || !(p >= 0 && p < SEEK_LIMIT))
            return err_report(198);
        kind = SEEK_NUMBER;
    }
    if (!nothing_follows(pc)) return err_report(198);
    // This test and the append test stand before the query, so a failed handle or one opened for
    // appending refuses even to report its position.
    if (h->io_error) return err_report(691);
    if (h->mode == FH_WRITE && h->append) {
        err_print("may not seek in write-append file\n");
        return 651;
    }
    if (kind == SEEK_QUERY) {
        int64_t at = filehandle_tell(h);
        // A position that cannot be told is returned as a missing value and not as an error.
        ret_set_scalar("loc", at < 0 ? missing_double(0) : static_cast<double>(at), RESULT_VISIBLE);
        return interp_break_code();
    }
    // Output still in the buffer belongs at the old position, so it is written before the
    // descriptor moves. Bytes read ahead are dropped instead, and eof is cleared, so that the next
    // read starts at the new position.
    if (h->buffer_is_output) {
        if (filehandle_flush(h)) return err_report(691);
    } else {
        h->pos = h->len = 0;
        h->eof = 0;
    }
    const int fd = h->descriptor;
    if (kind == SEEK_TOF) {
        if (lseek(fd, 0, SEEK_SET) < 0) return err_report(691);
        // The column counts from the start of a line for _column in text writes; after a move the
        // count starts again.
        h->column = 0;
        ret_set_scalar("loc", 0, RESULT_VISIBLE);
        return interp_break_code();
    }
    if (kind == SEEK_EOF_) {
        off_t end = lseek(fd, 0, SEEK_END);
        if (end < 0) {
            // The mark makes later seeks on this handle return 691 at once.
            h->io_error = 1;
            return err_report(691);
        }
        h->column = 0;
        ret_set_scalar("loc", static_cast<double>(end), RESULT_VISIBLE);
        return interp_break_code();
    }
    // A fraction is cut off, so 10.7 seeks to 10 and r(loc) is 10.
    const auto target = static_cast<off_t>(p);
    // Position 0 needs no size. Otherwise a target equal to the end is allowed and one byte more
    // gives 651. When the end cannot be found, the seek below decides.
    if (target != 0) {
        off_t end = lseek(fd, 0, SEEK_END);
        if (end >= 0 && target > end) return err_report(651);
    }
    if (lseek(fd, target, SEEK_SET) < 0) {
        // The format pads to 12 columns, so the leading blanks are cut before the number goes into
        // the message.
        std::string at = dfmt_number("%12.0g", p, 0);
        at.erase(0, at.find_first_not_of(' '));
        err_print("file handle " + name + ":  cannot seek to " + at + "\n");
        return 198;
    }
    h->column = 0;
    ret_set_scalar("loc", static_cast<double>(target), RESULT_VISIBLE);
    return interp_break_code();
}

// Prints the handle's fields as they stand. Nothing is flushed or filled, so looking at a handle
// does not disturb its buffer.
int file_debug_cmd()
{
    parse_ctx *pc = &interp.parse;
    file_handle *h;
    if (int rc = filehandle_lookup(next_word(pc).c_str(), &h)) return rc;
    if (!nothing_follows(pc)) return err_report(198);
    char text[256];
    std::snprintf(text, sizeof text,
                  "fd=%d, mode=%s, type=%s, border=%d\n  pos=%d len=%d eof=%d bufisoutput=%d\n  txt_col=%d\n",
                  h->descriptor, h->mode == FH_READ ? "r" : h->mode == FH_WRITE ? "w" : "rw",
                  h->binary ? "bin" : "txt", h->byte_order, h->pos, h->len, h->eof, h->buffer_is_output,
                  h->column);
    disp_text(text);
    return interp_break_code();
}

}  // namespace

// The first match wins. write, read and query may be shortened down to one letter, as in "w", "r"
// and "q"; the other words must be given in full, so "o" or "clo" ends in 198. A subcommand reads
// the rest of the line itself, starting with the handle name where it takes one.
int cmd_file(int)
{
    const std::string w = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (is_prefix_of(w, "write")) return file_write_cmd();
    if (is_prefix_of(w, "read")) return file_read_cmd();
    if (w == "open") return file_open_cmd();
    if (w == "close") return file_close_cmd();
    if (is_prefix_of(w, "query")) return file_query_cmd();
    if (w == "set") return file_set_cmd();
    if (w == "seek") return file_seek_cmd();
    if (w == "sersetwrite") return file_sersetwrite_cmd();
    if (w == "sersetread") return file_sersetread_cmd();
    if (w == "classwrite") return file_classwrite_cmd();
    if (w == "debug") return file_debug_cmd();
    return err_report(198);
}
