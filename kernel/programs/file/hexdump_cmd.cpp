/*
 * Reads bytes one at a time from a file or from an object in memory and feeds them either to a
 * formatter that prints hex and characters or to a counter that prints a report once the bytes run
 * out. cmd_hexdump() clears the stored results, hexdump_body() parses the line and sets up a
 * byte_source, and run() drives the loop until the end offset, the end of the data or a Break. In
 * report mode finish() must follow the last add() before the line figures are valid. A nonzero
 * return code empties the stored results again.
 */
#include "kernel/programs/file/hexdump_cmd.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/commands.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int BLOCK = 1024;
// With to() absent this is the end offset, and the loop in run() tests at < to, so its counter
// stops before it could overflow.
constexpr int64_t OFFSET_MAX = INT64_MAX;
constexpr int NAME_WRAP = 78;
constexpr int TAB = 9, LF = 10, CR = 13, BLANK = 32, COMMA = 44;

// ---- options and the byte source ----------------------------------------------------

struct hexdump_options {
    int64_t from = 0;            // start offset
    int64_t to = OFFSET_MAX;     // the listing stops before this offset
    int32_t object_kind = -1;
    bool analyze = false, extended = true, tabulate = false, results = false;
};

// from() or to(): a whole number from 0 to 2^63 - 1 (a value that rounds to
// 2^63 as a double is taken as 2^63 - 1). 0, or 198 after the message.
int offset_option(parse_ctx *tok, syntax_ctx *sc, const char *name, int min, int64_t *out, bool *given)
{
    double v = 0;
    *given = opt_number_args(tok, sc, name, min, &v, 1, true) == 1;
    // Without the option *out keeps the default the caller put there.
    if (!*given) return 0;
    // A NaN fails v >= 0 and is refused along with negatives, fractions and values above 2^63.
    // Exactly 2^63 gets through and is clamped below, because casting it to int64_t would
    // overflow.
    if (!(v >= 0 && v <= 9223372036854775808.0) || v != std::floor(v)) {
        err_print(std::string(name) + " must be between 0 and 9223372036854775807\n");
        return 198;
    }
    *out = v >= 9223372036854775807.0 ? OFFSET_MAX : static_cast<int64_t>(v);
    return 0;
}

// Looks up the options in turn and reports what is left over at the end, so a new option has to be
// read before opt_report_leftover(). On a nonzero return *o may be only partly filled.
int read_options(hexdump_options *o)
{
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    o->analyze = opt_switch(&tok, sc, "analyze", 1, 0) == 1;
    o->extended = opt_switch(&tok, sc, "extended", 1, 1) == 1;
    o->tabulate = opt_switch(&tok, sc, "tabulate", 3, 0) == 1;
    o->results = opt_switch(&tok, sc, "results", 3, 0) == 1;
    // Both options add to the report, so either one replaces the listing by it.
    if (o->tabulate || o->results) o->analyze = true;
    bool given;
    int64_t from = 0;
    if (int rc = offset_option(&tok, sc, "from", 1, &from, &given)) return rc;
    // The start moves down to a multiple of 16 below the given offset, which keeps listing
    // addresses on line boundaries: 17 to 32 give 16, and 1 to 16 give 0.
    o->from = from == 0 ? 0 : 16 * ((from - 1) / 16);
    int64_t to = OFFSET_MAX;
    if (int rc = offset_option(&tok, sc, "to", 2, &to, &given)) return rc;
    o->to = to;
    o->object_kind = opt_int_arg(&tok, sc, "dmm", 3, -1);
    opt_switch(&tok, sc, "ebcdic", 6, 0);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    // The comparison uses the rounded start: from(20) to(18) becomes 16 to 18 and is accepted.
    // Equal offsets are accepted too and give an empty range.
    if (o->to < o->from) {
        err_print("from() must be <= to()\n");
        return 198;
    }
    return 0;
}

// Bytes one at a time from a descriptor or a payload, through a 1,024-byte block.
struct byte_source {
    // The descriptor is read only while payload is null. Neither one is owned here: the caller
    // closes the file.
    int fd = -1;
    const uint8_t *payload = nullptr;
    int64_t payload_len = 0;
    int64_t payload_at = 0;
    uint8_t block[BLOCK];
    // The bytes from block[at] to block[n - 1] have been read but not yet handed out.
    int n = 0, at = 0;
    // Set by a block shorter than BLOCK, after which next() makes no further read.
    bool last_block = false;
    bool broken = false;   // Break came while a read waited

    // The next byte, or -1 at the end.
    int next()
    {
        if (at >= n) {
            if (last_block) return -1;
            refill();
            // A source of exactly 1,024 bytes fills the first block, so its end shows only here,
            // when a second refill brings nothing.
            if (n == 0) return -1;
        }
        return block[at++];
    }
    void refill()
    {
        at = n = 0;
        if (payload) {
            // A start beyond the payload makes left negative, which counts as nothing left.
            int64_t left = payload_len - payload_at;
            n = static_cast<int>(left < BLOCK ? (left > 0 ? left : 0) : BLOCK);
            if (n) std::memcpy(block, payload + payload_at, static_cast<size_t>(n));
            payload_at += n;
        } else {
            // A failed read ends the data. A pipe or device that sends
            // nothing is waited for in steps that heed Break.
            const long got = file_read_full(fd, block, BLOCK);
            // The -2 is kept apart from an ordinary end, since both leave n at 0 and make next()
            // return -1.
            broken = got == -2;
            n = got > 0 ? static_cast<int>(got) : 0;
        }
        if (n < BLOCK) last_block = true;
    }
    // Moves past the first `skip` bytes of a descriptor that cannot be
    // positioned (a pipe or a FIFO) by reading them.
    void skip_bytes(int64_t skip)
    {
        // What remains of the last block read stays available to next(). Skipping 1,040 bytes uses
        // up the first 1,024, then sets at to 16 in the second block. If the data ends first, the
        // loop stops with nothing left to hand out.
        while (skip > 0 && !last_block) {
            refill();
            const int64_t used = std::min<int64_t>(skip, n);
            at = static_cast<int>(used);
            skip -= used;
        }
    }
};

// ---- the listing ----------------------------------------------------------------------

constexpr int LINE_WIDTH = 78;

// Builds a line in a fixed buffer and prints it once 16 bytes are in. Columns 0 to 15 hold the
// address, 19 to 58 the hex groups and 61 to 76 the characters. The caller sets offset and calls
// start_line() before the first place(), and end() after the last.
struct listing {
    bool extended;
    char line[LINE_WIDTH + 1];
    char previous[LINE_WIDTH + 1];
    bool have_previous = false;
    bool printed = false;
    // True while a star stands for the current run of repeated lines, so a run prints one star
    // however long it is.
    bool mark_showing = false;
    int placed = 0;
    int64_t offset = 0;

    void start_line()
    {
        std::memset(line, ' ', LINE_WIDTH);
        line[LINE_WIDTH] = '\0';
        char off[24];
        std::snprintf(off, sizeof off, "%16llx", static_cast<unsigned long long>(offset));
        std::memcpy(line, off, 16);
        // The two bars only fill their columns; print_line() leaves them out and draws line
        // characters in their place.
        line[17] = '|';
        line[59] = '|';
        placed = 0;
    }

    // With extended on, 161 to 254 pass through as they are; without it everything from 127 up
    // becomes a dot.
    char shown(uint8_t b) const
    {
        if (b < 32) return '.';
        if (extended ? (b >= 127 && b <= 160) || b == 255 : b >= 127) return '.';
        return static_cast<char>(b);
    }

    void print_line() const
    {
        // The character column can contain braces from the data, so it is escaped; the address and
        // hex parts hold only hex digits and blanks.
        std::string k = "{txt}" + std::string(line, 17) + "{c |}" + line[18] + "{res}" + std::string(line + 19, 40) +
                        "{txt}{c |}" + kmcl_escape(std::string(line + 60, 18)) + "\n";
        disp_kmcl_at(LEVEL_TEXT, k);
    }

    void place(uint8_t b)
    {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        // Two bytes share a group of four digits followed by a blank, so a group takes five
        // columns. The fourth byte of a line has placed at 3: 19 + 5 * 1 + 2 * 1 = 26.
        int col = 19 + 5 * (placed / 2) + 2 * (placed % 2);
        line[col] = hex[0];
        line[col + 1] = hex[1];
        line[61 + placed] = shown(b);
        // complete() starts the next line and so sets placed back to 0, which keeps it in 0 to 15
        // between calls.
        if (++placed == 16) complete();
    }

    void separator_if_due() const
    {
        // The rule goes before a line whose address is a multiple of 64, that is every fourth
        // line, but not before the first one printed. Lines folded into a star do not get here, so
        // their rule is dropped.
        if (printed && offset % 64 == 0)
            disp_kmcl_at(LEVEL_TEXT, std::string(17, ' ') + "{c |}" + std::string(41, ' ') + "{c |}\n");
    }

    void complete()
    {
        // The comparison starts at column 19 to leave out the address, which differs from line to
        // line.
        const bool same = have_previous && std::memcmp(line + 19, previous + 19, LINE_WIDTH - 19) == 0;
        if (same) {
            if (!mark_showing)
                disp_kmcl_at(LEVEL_TEXT, std::string(15, ' ') + "* {c |}" + std::string(41, ' ') + "{c |}\n");
            mark_showing = true;
        } else {
            separator_if_due();
            print_line();
            printed = true;
            mark_showing = false;
        }
        // The copy has to be made before start_line() blanks the buffer, and offset has to advance
        // before start_line() writes it into the new line.
        std::memcpy(previous, line, sizeof line);
        have_previous = true;
        offset += 16;
        start_line();
    }

    void end()
    {
        // A partial line is printed with its unfilled places blank and is not checked for
        // repetition. Data that ends on a 16-byte boundary leaves nothing to print here.
        if (placed == 0) return;
        separator_if_due();
        print_line();
    }
};

void listing_header()
{
    const std::string b17(17, ' ');
    disp_kmcl_at(LEVEL_TEXT, b17 + "{c |}" + std::string(41, ' ') + "{c |}    character\n" + b17 + "{c |}" +
                                 std::string(11, ' ') + "hex representation" + std::string(12, ' ') +
                                 "{c |}  representation\n" + std::string(9, ' ') +
                                 "address {c |}  0 1  2 3  4 5  6 7  8 9  a b  c d  e f {c |} 0123456789abcdef\n"
                                 "{hline 17}{c +}{hline 41}{c +}{hline 17}\n");
}

// ---- the report -----------------------------------------------------------------------

std::string num15(double v) { return dfmt_number("%15.0gc", v, 0); }

// One report row: a left part (label at a column, a number in columns 26
// to 40) and a right part (label at a column, a number or word ending at
// column 78). A number of -1 shows as "." and an empty number as nothing.
struct report_row {
    std::string left;
    int left_col = 4;
    std::string left_num;
    std::string right;
    int right_col = 47;
    std::string right_num;
};

void print_row(const report_row &r)
{
    std::string k = "{txt}";
    // col counts visible columns only; markup such as {res} goes into k without moving it.
    int col = 0;
    auto pad_to = [&](int c) {
        // A target already passed adds no blanks, so an overlong label pushes the next part to the
        // right instead of being cut.
        if (c > col) k += std::string(static_cast<size_t>(c - col), ' ');
        col = std::max(col, c);
    };
    if (!r.left.empty()) {
        pad_to(r.left_col);
        k += r.left;
        col += static_cast<int>(r.left.size());
    }
    if (!r.left_num.empty()) {
        // The number is right-aligned to end at column 40: one of 3 characters starts at 38.
        pad_to(41 - static_cast<int>(r.left_num.size()));
        k += "{res}" + r.left_num + "{txt}";
        col = 41;
    }
    if (!r.right.empty()) {
        pad_to(r.right_col);
        k += r.right;
        col += static_cast<int>(r.right.size());
    }
    if (!r.right_num.empty()) {
        pad_to(79 - static_cast<int>(r.right_num.size()));
        k += "{res}" + r.right_num + "{txt}";
    }
    disp_kmcl_at(LEVEL_TEXT, k + "\n");
}

std::string stored_num(const char *name, int64_t v)
{
    // A negative value means nothing was measured. No r() value is set then, so r(l3) is absent
    // for a file of two lines.
    if (v < 0) return ".";
    ret_set_scalar(name, static_cast<double>(v), RESULT_VISIBLE);
    return num15(static_cast<double>(v));
}

// Both ends are included, and the bounds must lie in 0 to 255.
int64_t count_range(const hexdump_analysis &a, int lo, int hi)
{
    int64_t s = 0;
    for (int c = lo; c <= hi; ++c) s += a.counts[c];
    return s;
}

// Needs an analysis on which finish() has run. The groups split the 256 byte values without
// overlap, but the line-end rows count ends rather than bytes, so a CR LF pair adds 1 there and 2
// to the total.
void print_report(const hexdump_analysis &a, bool extended)
{
    const int64_t cr = a.counts[CR], lf = a.counts[LF];
    // Tab, LF and CR have rows of their own and are taken out of the control count.
    const int64_t ctl = count_range(a, 1, 31) - a.counts[9] - a.counts[10] - a.counts[13];
    const int64_t ext_low = count_range(a, 128, 159) + a.counts[255];
    int64_t special = count_range(a, 33, 126) - a.counts[COMMA] - count_range(a, 'A', 'Z') - count_range(a, 'a', 'z') -
                      count_range(a, '0', '9');
    const int64_t lnum = a.line_count();

    disp_kmcl_at(LEVEL_TEXT, "\n");
    print_row({"Line-end characters", 2, "", "Line length (tab=1)", 45, ""});
    print_row({"\\r\\n         (Windows)", 4, stored_num("Windows", a.pairs), "minimum", 47, stored_num("lmin", a.shortest)});
    // Each pair holds one CR and one LF, so taking the pairs off both counts leaves the lone ones.
    // "a\r\nb\n" has 1 CR, 2 LF and 1 pair, which gives 1 Windows, 0 Mac and 1 Unix.
    print_row({"\\r by itself (Mac)", 4, stored_num("Mac", cr - a.pairs), "maximum", 47, stored_num("lmax", a.longest)});
    print_row({"\\n by itself (Unix)", 4, stored_num("Unix", lf - a.pairs), "", 47, ""});
    print_row({"Space/separator characters", 2, "", "Number of lines", 45, stored_num("lnum", lnum)});
    ret_set_scalar("eoleof", a.ends_with_eol ? 1 : 0, RESULT_VISIBLE);
    print_row({"[blank]", 4, stored_num("blank", a.counts[BLANK]), "EOL at EOF?", 45, a.ends_with_eol ? "yes" : "no"});
    print_row({"[tab]", 4, stored_num("tab", a.counts[TAB]), "", 47, ""});
    print_row({"[comma] (,)", 4, stored_num("comma", a.counts[COMMA]), "Length of first 5 lines", 45, ""});
    print_row({"Control characters", 2, "", "Line 1", 47, stored_num("l1", a.first[0])});
    // This row and the CTL, DEL and 128-159 rows print without storing a value; r(ctl) gets their
    // sum further down.
    print_row({"binary 0", 4, num15(static_cast<double>(a.counts[0])), "Line 2", 47, stored_num("l2", a.first[1])});
    print_row({"CTL excl. \\r, \\n, \\t", 4, num15(static_cast<double>(ctl)), "Line 3", 47, stored_num("l3", a.first[2])});
    print_row({"DEL", 4, num15(static_cast<double>(a.counts[127])), "Line 4", 47, stored_num("l4", a.first[3])});
    print_row({"Extended (128-159,255)", 4, num15(static_cast<double>(ext_low)), "Line 5", 47,
               stored_num("l5", a.first[4])});
    print_row({"ASCII printable", 2, "", "", 47, ""});
    print_row({"A-Z", 4, stored_num("uc", count_range(a, 'A', 'Z')), "", 47, ""});
    const char *fmt = a.format();
    ret_set_macro("format", fmt, RESULT_VISIBLE);
    print_row({"a-z", 4, stored_num("lc", count_range(a, 'a', 'z')), "File format      ", 45, fmt});
    print_row({"0-9", 4, stored_num("digit", count_range(a, '0', '9')), "", 47, ""});
    print_row({"Special (!@#$ etc.)", 4, stored_num("special", special), "", 47, ""});
    print_row({"Extended (160-254)", 4, stored_num("extended", count_range(a, 160, 254)), "", 47, ""});
    disp_kmcl_at(LEVEL_TEXT, std::string(26, ' ') + "{hline 15}\n");
    print_row({"Total", 2, stored_num("filesize", a.total), "", 47, ""});
    ret_set_scalar("ctl", static_cast<double>(a.counts[0] + ctl + a.counts[127] + ext_low), RESULT_VISIBLE);
    if (interp.version < 1000) ret_set_scalar("DOS", static_cast<double>(a.pairs), RESULT_VISIBLE);

    // The byte values seen, by name, wrapped at 78 columns.
    std::string k = "\n{txt}  Observed were:{res}";
    // Starting past the limit forces a line break before the first name.
    int width = NAME_WRAP + 1;
    for (int c = 0; c < 256; ++c) {
        if (!a.counts[c]) continue;
        const std::string name = hexdump_byte_name(c, extended);
        const int len = static_cast<int>(name.size());
        if (width + len + 1 > NAME_WRAP) {
            k += "\n    ";
            width = 5;
        }
        k += " " + kmcl_escape(name);
        width += len + 1;
    }
    disp_kmcl_at(LEVEL_TEXT, k + "\n");
}

// A Break returns 1 between rows, which drops the closing rule and the total.
int print_table(const hexdump_analysis &a, bool extended)
{
    disp_kmcl_at(LEVEL_TEXT, "\n  Tabulation (character not listed if unobserved):\n"
                             "     Dec Hex  Char        Frequency\n     {hline 30}\n");
    for (int c = 0; c < 256; ++c) {
        if (!a.counts[c]) continue;
        char lead[64];
        std::snprintf(lead, sizeof lead, "     %03d  %02x  %-5s ", c, c, hexdump_byte_name(c, extended).c_str());
        disp_kmcl_at(LEVEL_TEXT, "{txt}" + kmcl_escape(lead) + "{res}" + num15(static_cast<double>(a.counts[c])) +
                                     "\n");
        if (interp.break_flag) return 1;
    }
    disp_kmcl_at(LEVEL_TEXT, "     {hline 30}\n{txt}     Total          {res}" + num15(static_cast<double>(a.total)) +
                                 "\n");
    return 0;
}

int run(const hexdump_options &o, byte_source &src)
{
    hexdump_analysis a;
    listing l{o.extended};
    if (!o.analyze) {
        listing_header();
        // The first address printed is the rounded start, matching the position the source was
        // given.
        l.offset = o.from;
        l.start_line();
    }
    for (int64_t at = o.from; at < o.to; ++at) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        int c = src.next();
        // broken is tested before c, because an interrupted read also comes back as -1 and would
        // pass for the end of the data.
        if (src.broken) return 1;
        if (c < 0) break;
        if (o.analyze) a.add(static_cast<uint8_t>(c));
        else l.place(static_cast<uint8_t>(c));
    }
    if (!o.analyze) {
        l.end();
        return interp.break_flag ? 1 : 0;
    }
    // finish() has to precede the report: it counts a last line without a line end and sets
    // ends_with_eol, which line_count() reads.
    a.finish();
    print_report(a, o.extended);
    if (o.tabulate)
        if (int rc = print_table(a, o.extended)) return rc;
    // r(c0) to r(c255) are all set, zeros included, whereas the table leaves out values that do
    // not occur.
    if (o.results) {
        for (int c = 0; c < 256; ++c) {
            char name[8];
            std::snprintf(name, sizeof name, "c%d", c);
            ret_set_scalar(name, static_cast<double>(a.counts[c]), RESULT_VISIBLE);
        }
    }
    return interp.break_flag ? 1 : 0;
}

int hexdump_body()
{
    // The first word is the file name: the rest of the line is read as
    // "using" followed by it.
    std::string text = "using " + std::string(interp.parse.position);
    // pc is pointed at the buffer of text, so text has to stay in scope while it is parsed.
    parse_ctx pc{};
    parse_ctx_point(&pc, text.data());
    if (int rc = syntax_parse_options(&pc, SYNTAX_REQUIRED)) return rc;
    syntax_ctx *sc = &syntax_global;
    hexdump_options o;
    if (int rc = read_options(&o)) return rc;

    byte_source src;
    // A negative kind, the default, means a file; from 0 up the name is looked up among the named
    // objects.
    if (o.object_kind >= 0) {
        int32_t attribute = 0;
        void *p = nobj_find(sc->using_name, o.object_kind, &attribute);
        if (!p) return err_not_found(sc->using_name);
        const int64_t len = static_cast<int64_t>(nobj_record(p)->length);
        char note[96];
        std::snprintf(note, sizeof note, "(user = %d; length=%lld)\n", attribute, static_cast<long long>(len));
        disp_text_at(LEVEL_TEXT, note);
        src.payload = static_cast<const uint8_t *>(p);
        src.payload_len = len;
        // Memory needs no seek, and a start past the length simply yields no bytes.
        src.payload_at = o.from;
        return run(o, src);
    }
    char name[PATH_BUF_SIZE];
    std::snprintf(name, sizeof name, "%s", sc->using_name);
    int fd = file_open(name, FOPEN_UNUSED400);
    if (fd < 0) return -fd;
    src.fd = fd;
    int rc = 0;
    // A pipe cannot be positioned: its first bytes are read and dropped.
    if (o.from > 0 && lseek(fd, static_cast<off_t>(o.from), SEEK_SET) < 0) {
        // A seek failure other than ESPIPE marks the source as finished, so run() gets no bytes.
        if (errno == ESPIPE) src.skip_bytes(o.from);
        else src.last_block = true;
    }
    // A Break during the skipping leaves out run() but still reaches the close below.
    rc = src.broken ? 1 : run(o, src);
    file_close(fd);
    return rc;
}

}  // namespace

// A CR cannot end its line at once, since an LF may follow, so after_cr defers that to the next
// call or to finish(). The CR counts in the line length and the LF does not: "ab\r\n" gives 3 and
// "ab\n" gives 2.
void hexdump_analysis::add(uint8_t c)
{
    auto line_done = [this](int64_t len) {
        if (shortest < 0 || len < shortest) shortest = len;
        if (len > longest) longest = len;
        if (lines_seen < 5) first[lines_seen] = len;
        ++lines_seen;
    };
    ++counts[c];
    ++total;
    last = c;
    if (after_cr) {
        after_cr = false;
        if (c == '\n') {
            ++pairs;
            line_done(current);
            current = 0;
            return;
        }
        // The CR stood alone, so its line ends here, and c goes on below as the first byte of the
        // next line. For "a\rb" this records 2 and leaves current at 1.
        line_done(current);
        current = 0;
    }
    if (c == '\n') {
        line_done(current);
        current = 0;
    } else {
        ++current;
        after_cr = c == '\r';
    }
}

void hexdump_analysis::finish()
{
    // After a final LF current is 0 and no extra line is added. Empty input leaves shortest and
    // longest at -1.
    if (after_cr || current > 0) {
        const int64_t len = current;
        if (shortest < 0 || len < shortest) shortest = len;
        if (len > longest) longest = len;
        if (lines_seen < 5) first[lines_seen] = len;
        ++lines_seen;
    }
    after_cr = false;
    current = 0;
    ends_with_eol = total > 0 && (last == '\r' || last == '\n');
}

// Presence decides, not share: one binary byte is enough. Form feed (12) is let through here
// although the report counts it as a control character. Empty input gives BINARY.
const char *hexdump_analysis::format() const
{
    if (total == 0) return "BINARY";
    for (int c = 0; c < 256; ++c) {
        if (!counts[c]) continue;
        const bool binary = c == 0 || (c < 32 && c != 9 && c != 10 && c != 12 && c != 13) || c == 127 ||
                            (c >= 128 && c <= 159) || c == 255;
        if (binary) return "BINARY";
    }
    return count_range(*this, 160, 254) ? "EXTENDED ASCII" : "ASCII";
}

// Valid only after finish(). "a\r\nb" has one pair and an open last line: 1 + 0 + 0 + 1 = 2.
int64_t hexdump_analysis::line_count() const
{
    const int64_t cr = counts[CR], lf = counts[LF];
    return pairs + (cr - pairs) + (lf - pairs) + (total > 0 && !ends_with_eol ? 1 : 0);
}

// Values without a name (28 to 31, 128, 155 to 160 and 255) come out as decimal numbers, as do 161
// to 254 when extended is off.
std::string hexdump_byte_name(int c, bool extended)
{
    char buf[16];
    if (c == 0) return "\\0";
    if (c == 9) return "\\t";
    if (c == 10) return "\\n";
    if (c == 13) return "\\r";
    // Adding 64 maps 1 to A and 26 to Z; tab, LF and CR were taken earlier.
    if (c >= 1 && c <= 26) return std::string("^") + static_cast<char>(c + 64);
    if (c == 27) return "Esc";
    if (c == 32) return "blank";
    if (c >= 33 && c <= 126) return std::string(1, static_cast<char>(c));
    if (c == 127) return "DEL";
    // Subtracting 64 maps 129 to A and 154 to Z.
    if (c >= 129 && c <= 154) return std::string("E^") + static_cast<char>(c - 64);
    if (c >= 161 && c <= 254 && extended) return std::string(1, static_cast<char>(c));
    std::snprintf(buf, sizeof buf, "%d", c);
    return buf;
}

int cmd_hexdump(int)
{
    result_clear_all();
    int rc = hexdump_body();
    // A Break can come after print_report() has stored its figures; clearing again leaves no
    // partial set behind.
    if (rc) result_clear_all();
    return rc;
}
