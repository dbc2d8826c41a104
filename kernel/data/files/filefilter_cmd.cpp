// filefilter.
#include "kernel/data/files/filefilter_cmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/files/ebcdic.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

constexpr size_t PIECE = 3072;        // bytes read at a time
constexpr size_t OUT_FLUSH = 4096;    // output written once it holds this much

using byte_table = ebcdic_table;

// The alternative ASCII-to-EBCDIC conversion: the IBM table of the POSIX
// dd utility (conv=ibm). It differs from the shared table in the exclamation
// mark, the brackets and the vertical bar, and maps two bytes each to 0xAD
// and 0xBD, so it has no inverse.
const byte_table &ascii_to_alt_ebcdic()
{
    // The table is built on the first call and shared afterwards. It starts as a copy of the
    // shared table, so the four assignments are the only places where the two can differ.
    static const byte_table t = [] {
        byte_table alt = ascii_to_ebcdic();
        alt['!'] = 0x5A;
        alt['['] = 0xAD;
        alt[']'] = 0xBD;
        alt['|'] = 0x4F;
        return alt;
    }();
    return t;
}

// The terminating zero is not a digit, so a chain of these tests joined by && stops at the end of
// a string and does not read past it.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Lowercase letters are accepted here so that filefilter_decode can recognise such a code and
// refuse it with a message of its own.
bool is_hex_any(char c) { return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Expects a digit or an uppercase letter: 'D' gives 13, but 'd' would give 45. Callers must have
// turned lowercase away first.
int hex_value(char c) { return is_digit(c) ? c - '0' : c - 'A' + 10; }

// The flag only chooses between two wordings; both return 198. The caller sets it when the
// character after the backslash is a capital letter.
int unresolved(bool upper)
{
    err_print(upper ? "\nUnresolved backslash sequence.\n" : "\nUnresolved backslash escape sequence.\n");
    err_print("Use '\\BS' to represent a backslash character.\n");
    return 198;
}

// Writes a whole buffer; false when the write failed.
bool write_out(int fd, const uint8_t *p, size_t n)
{
    // An empty buffer counts as written without a call, which lets the final flush run when
    // nothing is pending.
    return n == 0 || fd_write_all64(fd, p, (int64_t)n) == (int64_t)n;
}

// Reads up to n bytes, Break asked first: -1 on failure, -2 after Break.
ssize_t read_in(int fd, uint8_t *p, size_t n) { return file_read_stoppable(fd, p, n); }

// Copies the rest of the input unchanged.
int copy_plain(int in, int out)
{
    // The results are those of the other two copying routines: 0 at the end of the input, 1 after
    // Break, 692 for a failed read and 693 for a failed write. cmd_filefilter relies on the three
    // agreeing.
    uint8_t buf[PIECE];
    for (;;) {
        ssize_t n = read_in(in, buf, sizeof buf);
        if (n == -2) return 1;
        if (n < 0) return 692;
        if (n == 0) return 0;
        if (!write_out(out, buf, (size_t)n)) return 693;
    }
}

// The text of a from() or to() option as typed: one word, or one quoted
// text without its quotes.
std::string option_text(parse_ctx *tok, syntax_ctx *sc, const char *name, bool *given)
{
    std::vector<char> buf(PARSE_TOKEN_SIZE);
    // The match flag is picked up straight after this lookup, before another option is looked up.
    // It is what tells to(""), which deletes the matches, from a to() that was never typed, since
    // both give an empty text.
    opt_string_arg_raw(tok, sc, name, 1, buf.data(), (int)buf.size());
    *given = interp.opt_last_matched != 0;
    std::string t = text_trim(buf.data());
    // The minimum length keeps a lone quote character from being counted as both the opening and
    // the closing one. The compound form below needs 4 for the same reason: `"a"' has 5 characters
    // and yields the single character between the two pairs.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
    if (t.size() >= 4 && t.compare(0, 2, "`\"") == 0 && t.compare(t.size() - 2, 2, "\"'") == 0)
        return t.substr(2, t.size() - 4);
    return t;
}

// The next file name of the command line, quotes removed.
std::string file_word(parse_ctx *pc)
{
    std::string w = tok_next(pc, TOK_SEP_STRING);
    // A comma means that the names have ended. It is put back so that the option parser still
    // finds it, and the empty result makes the caller report a missing name.
    if (w == ",") {
        tok_push_back(pc);
        return std::string();
    }
    if (!w.empty() && w[0] == '"') w.erase(0, 1);
    return w;
}

// Expands "~" but leaves a relative name relative, for the system to resolve against the current
// folder. False when the name does not fit the buffer.
bool local_path(const std::string &typed, std::string *out)
{
    char buf[PATH_BUF_SIZE];
    if (typed.size() + 1 > sizeof buf) return false;
    std::strcpy(buf, typed.c_str());
    if (path_expand_home(buf, 1, sizeof buf) == 2) return false;
    *out = buf;
    return true;
}

// Each number is stored twice, under a name and as a numbered legacy result from 1 to 3. The two
// sets must be kept in step.
void set_results(int64_t occurrences, int64_t from_len, int64_t to_len)
{
    ret_set_scalar("occurrences", (double)occurrences, RESULT_VISIBLE);
    ret_set_scalar("bytes_from", (double)from_len, RESULT_VISIBLE);
    ret_set_scalar("bytes_to", (double)to_len, RESULT_VISIBLE);
    legacy_result_set(1, (double)occurrences);
    legacy_result_set(2, (double)from_len);
    legacy_result_set(3, (double)to_len);
}

}  // namespace

// Turns the typed pattern into the bytes it stands for. Text without a backslash is copied; after
// a backslash the decimal form is tried first, then the hexadecimal form, then the table of short
// codes. The result is 0, or 198 once a message has been shown, in which case out may hold a
// partly decoded text.
int filefilter_decode(const std::string &text, const char *what, std::string *out)
{
    out->clear();
    const char *p = text.c_str();
    while (*p) {
        if (*p != '\\') {
            out->push_back(*p++);
            continue;
        }
        const char *q = p + 1;
        // Exactly three digits and a "d" are needed: \065d gives byte 65, the letter A. The tests
        // run from left to right and stop at the first failure, so a backslash near the end of the
        // text is handled without reading beyond it.
        if (is_digit(q[0]) && is_digit(q[1]) && is_digit(q[2]) && q[3] == 'd') {
            const int v = (q[0] - '0') * 100 + (q[1] - '0') * 10 + (q[2] - '0');
            if (v > 255) {
                err_print(std::string("\nAscii code ") + std::string(q, 3) + " is out of range [0...255]\n");
                return 198;
            }
            out->push_back((char)v);
            p = q + 4;
        } else if (is_hex_any(q[0]) && is_hex_any(q[1]) && q[2] == 'h') {
            // Two hexadecimal digits and an "h": \0Dh gives 0 * 16 + 13 = 13, the carriage return.
            if ((q[0] >= 'a' && q[0] <= 'f') || (q[1] >= 'a' && q[1] <= 'f')) {
                err_print("\nUnresolved backslash sequence.\n");
                err_print("No lowercase letters are allowed in hexidecimal codes.\n");
                return 198;
            }
            out->push_back((char)(hex_value(q[0]) * 16 + hex_value(q[1])));
            p = q + 3;
        } else {
            // None of these codes is the beginning of another, so the order of the table does not
            // affect which one matches. Case matters: "M" and "r" both give a carriage return, but
            // "m" is unknown.
            static const struct {
                const char *code;
                const char *bytes;
            } codes[] = {{"BS", "\\"}, {"LQ", "`"}, {"RQ", "'"}, {"Q", "\""}, {"M", "\r"}, {"U", "\n"},
                         {"W", "\r\n"}, {"r", "\r"}, {"n", "\n"}, {"t", "\t"}, {"$", "$"}};
            bool found = false;
            for (const auto &c : codes) {
                const size_t n = std::strlen(c.code);
                if (std::strncmp(q, c.code, n) == 0) {
                    *out += c.bytes;
                    p = q + n;
                    found = true;
                    break;
                }
            }
            if (!found) return unresolved(q[0] >= 'A' && q[0] <= 'Z');
        }
    }
    // A decoded zero byte ends the pattern.
    out->resize(std::strlen(out->c_str()));
    // The limit applies to decoded bytes, not typed characters: \065d is five characters but
    // counts as one. It is tested after the cut at a zero byte, so whatever follows that byte does
    // not count.
    if (out->size() > (size_t)FILEFILTER_PATTERN_MAX) {
        err_print(std::string(what) + " text longer than 1,023 bytes after decoding\n");
        return 198;
    }
    return 0;
}

// Copies the input and puts to in place of each match of from, working on a window of the input
// that slides forward. from must not be empty, because its first byte drives the search;
// cmd_filefilter sends an empty pattern to copy_plain instead. An empty to is allowed and deletes
// the matches.
int filefilter_replace(int in, int out, const std::string &from, const std::string &to, int64_t *count)
{
    *count = 0;
    const size_t plen = from.size();
    const uint8_t first = (uint8_t)from[0];
    // At most plen - 1 bytes are carried over between reads, so there is always room for more than
    // PIECE new ones. That matters because a read into no room would return 0 and be mistaken for
    // the end of the input.
    std::vector<uint8_t> buf(PIECE + plen), pending;
    pending.reserve(OUT_FLUSH + to.size() + PIECE);
    size_t have = 0;
    bool eof = false;
    // Collects output and writes it once OUT_FLUSH bytes are held, as the search often hands over
    // single bytes. False means that a write failed; whatever is still pending at the end is
    // written by the last line of the function.
    auto emit = [&](const uint8_t *p, size_t n) {
        pending.insert(pending.end(), p, p + n);
        if (pending.size() < OUT_FLUSH) return true;
        bool ok = write_out(out, pending.data(), pending.size());
        pending.clear();
        return ok;
    };
    for (;;) {
        if (!eof) {
            ssize_t n = read_in(in, buf.data() + have, buf.size() - have);
            if (n == -2) return 1;
            if (n < 0) return 692;
            if (n == 0) eof = true;
            have += (size_t)n;
        }
        size_t pos = 0;
        while (pos < have) {
            // Only the first byte of the pattern is searched for here. Everything before it cannot
            // start a match and goes out in one piece.
            const uint8_t *hit = static_cast<const uint8_t *>(std::memchr(buf.data() + pos, first, have - pos));
            const size_t c = hit ? (size_t)(hit - buf.data()) : have;
            if (!emit(buf.data() + pos, c - pos)) return 693;
            pos = c;
            if (!hit) break;
            // A possible match is cut off by the end of the window. With the pattern "abc" and a
            // window ending in "ab", those two bytes stay behind and are compared once the next
            // read has added to them. At the end of the input they are too few to match, at this
            // position or a later one, so they are copied as they are.
            if (c + plen > have) {
                if (eof) {
                    if (!emit(buf.data() + c, have - c)) return 693;
                    pos = have;
                }
                break;   // not enough bytes left to compare: read more first
            }
            if (std::memcmp(buf.data() + c, from.data(), plen) == 0) {
                if (!emit((const uint8_t *)to.data(), to.size())) return 693;
                ++*count;
                // The search goes on after the whole match, so matches do not overlap and the
                // replacement is not searched again. Replacing "aa" with "b" turns "aaa" into "ba"
                // and counts 1.
                pos = c + plen;
            } else {
                // Only one byte is given up after a failed comparison, because a match may start
                // at the very next one: "aab" in "aaab" fails at the first byte and succeeds at
                // the second.
                if (!emit(buf.data() + c, 1)) return 693;
                pos = c + 1;
            }
        }
        // Moves the unfinished tail to the front of the buffer, where the next read is appended to
        // it. The two areas may overlap, which memmove permits and memcpy does not.
        std::memmove(buf.data(), buf.data() + pos, have - pos);
        have -= pos;
        if (eof && have == 0) break;
    }
    return write_out(out, pending.data(), pending.size()) ? 0 : 693;
}

int filefilter_translate(int in, int out, filefilter_conversion conversion, int64_t *count)
{
    *count = 0;
    // Any value other than the two ASCII conversions selects the EBCDIC to ASCII table, so FF_NONE
    // must not be passed; cmd_filefilter calls this only when a conversion was chosen.
    const byte_table &t = conversion == FF_ASCII2EBCDIC      ? ascii_to_ebcdic()
                          : conversion == FF_ASCII2ALTEBCDIC ? ascii_to_alt_ebcdic()
                                                             : ebcdic_to_ascii();
    uint8_t buf[PIECE];
    for (;;) {
        ssize_t n = read_in(in, buf, sizeof buf);
        if (n == -2) return 1;
        if (n < 0) return 692;
        if (n == 0) return 0;
        for (ssize_t i = 0; i < n; ++i) {
            // The new byte is kept apart until it has been compared with the old one: the count is
            // of bytes that the conversion changed, not of bytes read. The buffer is then
            // overwritten in place, which works because each byte maps to exactly one byte.
            const uint8_t b = t[buf[i]];
            *count += b != buf[i];
            buf[i] = b;
        }
        if (!write_out(out, buf, (size_t)n)) return 693;
    }
}

int cmd_filefilter(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    // Both names are taken off the command line by hand before the option parser runs; that parser
    // deals with what follows them.
    const std::string old_name = file_word(pc);
    if (old_name.empty()) return err_report(7197);
    const std::string new_name = file_word(pc);
    if (new_name.empty()) return err_report(7197);
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;

    parse_ctx tok{};
    bool from_given = false, to_given = false;
    const std::string from_text = option_text(&tok, sc, "from", &from_given);
    const std::string to_text = option_text(&tok, sc, "to", &to_given);
    filefilter_conversion conversion = FF_NONE;
    int conversions = 0;
    if (opt_find(&tok, sc, "ascii2ebcdic", 12, false)) conversion = FF_ASCII2EBCDIC, ++conversions;
    if (opt_find(&tok, sc, "ascii2altebcdic", 15, false)) conversion = FF_ASCII2ALTEBCDIC, ++conversions;
    if (opt_find(&tok, sc, "ebcdic2ascii", 12, false)) conversion = FF_EBCDIC2ASCII, ++conversions;
    const bool replace = opt_find(&tok, sc, "replace", 1, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    std::string from, to;
    // The counter is needed because conversion keeps only the last one found and could not show
    // that two were given.
    if (conversions > 1) {
        err_print("only one of ascii2ebcdic, ascii2altebcdic, or ebcdic2ascii is allowed\n");
        return 198;
    }
    if (conversion != FF_NONE) {
        if (!from_text.empty()) {
            err_print("from() not allowed with ascii2ebcdic, ascii2altebcdic, or ebcdic2ascii\n");
            return 198;
        }
        if (!to_text.empty()) {
            err_print("to() not allowed with ascii2ebcdic, ascii2altebcdic, or ebcdic2ascii\n");
            return 198;
        }
    } else {
        if (!from_given) {
            err_print("from() required\n");
            return 198;
        }
        if (!to_given) {
            err_print("to() required\n");
            return 198;
        }
        // Decoding happens before any file is opened, so a bad pattern leaves nothing to close or
        // remove.
        if (int rc = filefilter_decode(from_text, "from()", &from)) return rc;
        if (int rc = filefilter_decode(to_text, "to()", &to)) return rc;
    }

    std::string old_path, new_path;
    if (!local_path(old_name, &old_path)) return file_error_rc(601, old_name.c_str());
    if (!local_path(new_name, &new_path)) return file_error_rc(603, new_name.c_str());
    // The input is opened first and stays open, so that the tests below and
    // the copy see the same file.
    // A FIFO is refused rather than waited for (its open would wait for a
    // writer, beyond the reach of Break), and so is a device (/dev/zero
    // would fill the disk).
    int in = plat_open_no_special(old_path.c_str());
    if (in == -2) return file_not_regular(old_name.c_str());
    if (in < 0) return file_open_failed(601, old_name.c_str(), errno);
    struct stat old_st {}, new_st {};
    // fstat asks about the open descriptor and not the name, so the device and inode compared
    // below belong to the file that will be read.
    fstat(in, &old_st);
    // The writers' rule for what is there: a link is replaced as a link, a
    // FIFO or a folder never.
    if (int rc = file_write_target(new_name.c_str(), new_path.c_str(), replace, 0)) {
        close(in);
        return rc;
    }
    // Taken before anything is written, as it serves twice: for the test that both names lead to
    // different files, and at the end to decide whether to say that a file was replaced.
    const bool new_exists = ::stat(new_path.c_str(), &new_st) == 0;
    // The same file under two names (./a.txt and a.txt, a link) would be
    // read while it is written.
    if (old_name == new_name || (new_exists && new_st.st_dev == old_st.st_dev && new_st.st_ino == old_st.st_ino)) {
        close(in);
        err_print("\n" + old_name + " and " + new_name + " must be different.\n");
        return 602;
    }
    if (conversion == FF_NONE && from.empty())
        disp_text_at(1, "(from() option is empty, therefore whole operation is irrelevant; input file will be "
                        "copied to output file)\n");
    // The output goes to a temporary file beside the target and takes the target's name only after
    // everything has succeeded. A failed or interrupted run therefore leaves an existing target as
    // it was.
    std::string temp;
    int out = file_temp_beside(new_path.c_str(), &temp);
    if (out < 0) {
        close(in);
        return file_error_rc(603, new_name.c_str());
    }

    result_clear_all();
    int64_t occurrences = 0;
    int rc;
    if (conversion != FF_NONE) {
        rc = filefilter_translate(in, out, conversion, &occurrences);
    } else if (from.empty()) {
        rc = copy_plain(in, out);
    } else {
        rc = filefilter_replace(in, out, from, to, &occurrences);
    }
    close(in);
    // A close can report a write error that was held back until then, so its failure counts as a
    // failed write. An error found earlier keeps its own code.
    if (close(out) != 0 && rc == 0) rc = 693;
    // A conversion has no patterns to measure; 256, the number of entries in a byte table, is
    // reported for both lengths.
    const int64_t from_len = conversion != FF_NONE ? 256 : (int64_t)from.size();
    const int64_t to_len = conversion != FF_NONE ? 256 : (int64_t)to.size();
    // The temporary file is removed and the results are still set, with 0 occurrences, since the
    // matches counted so far did not reach the target. Only 693 is reported here with the file
    // name; Break and read failures are returned as bare codes.
    if (rc != 0) {
        unlink(temp.c_str());
        set_results(0, from_len, to_len);
        return rc == 693 ? file_error_rc(693, new_name.c_str()) : rc;
    }
    if (file_rename_over(temp, new_path.c_str()) != 0) return file_error_rc(603, new_name.c_str());
    // The message waits for the rename, so it appears only when the new contents are in place.
    if (new_exists) disp_text_at(1, "(file " + new_name + " was replaced)\n");
    set_results(occurrences, from_len, to_len);
    return 0;
}
