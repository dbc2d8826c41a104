// The .xls (BIFF8) reader and writer of the workbook model. The compound
// file is read and written through libgsf; the records of the Workbook
// stream are the package's own: globals (date mode, fonts, number
// formats, cell formats, sheets, shared strings) and per sheet the cells,
// rows, columns, merges and the window's gridline flag. Formula cells are
// read for their cached values. BIFF5 files (the older "Book" stream) are
// read as well; a workbook loaded from one cannot be saved.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"

namespace {

// ---- little-endian helpers ----

void put16(std::string *o, uint32_t v) { o->push_back(char(v & 255)), o->push_back(char((v >> 8) & 255)); }
// The low half goes first, so the bytes come out little-endian whatever the host's own order is.
void put32(std::string *o, uint32_t v) { put16(o, v & 0xFFFF), put16(o, v >> 16); }
void putdbl(std::string *o, double x)
{
    // memcpy moves the bits of the double into an integer without breaking the aliasing rules; the
    // integer is then written low word first.
    uint64_t u;
    std::memcpy(&u, &x, 8);
    put32(o, uint32_t(u)), put32(o, uint32_t(u >> 32));
}
uint32_t get16(const std::string &s, size_t i)
{
    // A field that runs past the end reads as 0, so the record handlers can ask for fields of a
    // short record without a length check. In a string of 3 bytes, i = 1 still reads a value and i
    // = 2 gives 0.
    return i + 1 < s.size() ? uint32_t(uint8_t(s[i])) | uint32_t(uint8_t(s[i + 1])) << 8 : 0;
}
// Each half is checked on its own: if only the first two bytes are there, the result is the low
// half with zeros above it.
uint32_t get32(const std::string &s, size_t i) { return get16(s, i) | get16(s, i + 2) << 16; }
double getdbl(const std::string &s, size_t i)
{
    const uint64_t u = uint64_t(get32(s, i)) | uint64_t(get32(s, i + 4)) << 32;
    double x;
    std::memcpy(&x, &u, 8);
    return x;
}

// UTF-8 to UTF-16 code units and back.
std::vector<uint16_t> utf16(const std::string &s)
{
    // There is no increment here because xl_utf8_next moves i on. A code point above 0xFFFF
    // becomes two units: 0x1F600 less 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and
    // 0xDC00 + 0x200 = 0xDE00.
    std::vector<uint16_t> out;
    for (size_t i = 0; i < s.size();) {
        uint32_t c = xl_utf8_next(s, &i);
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(uint16_t(0xD800 + (c >> 10)));
            out.push_back(uint16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(uint16_t(c));
        }
    }
    return out;
}

void utf8_add(std::string *o, uint32_t c) { xl_utf8_put(o, c); }

// ---- writing ----

constexpr size_t XLS_MAX_DATA = 8224;

// The length goes out as 16 bits and nothing is split here, so a caller with a long list divides
// it first, as sst_records and the merge loop in xls_stream do.
void record(std::string *o, uint32_t type, const std::string &data)
{
    put16(o, type), put16(o, uint32_t(data.size()));
    o->append(data);
}

// A BIFF8 unicode string, always as UTF-16 (flags 1), with a 1- or 2-byte count.
void ustr(std::string *o, const std::string &s, bool short_count)
{
    const std::vector<uint16_t> u = utf16(s);
    // The limit counts UTF-16 units, not UTF-8 bytes, because that is what the count field holds;
    // a longer string is cut to the limit.
    const size_t n = std::min<size_t>(u.size(), short_count ? 255 : 65535);
    if (short_count) o->push_back(char(n));
    else put16(o, uint32_t(n));
    // Bit 0 of the flags byte announces two bytes per character; read_ustr takes its wide setting
    // from the same bit.
    o->push_back(1);
    for (size_t i = 0; i < n; ++i) put16(o, u[i]);
}

// Turns a model colour into a palette index. 8 to 63 pass unchanged, 0 to 7 move up by eight (3
// becomes 11), packed RGB colours from XL_RGB_BASE on take the nearest palette entry, and the rest
// give dflt.
int32_t palette_of(int32_t color, int32_t dflt)
{
    if (color >= 8 && color < 64) return color;
    if (color >= 0 && color < 8) return color + 8;
    if (color < XL_RGB_BASE) return dflt;
    int32_t r, g, b;
    xl_color_unpack(color, &r, &g, &b);
    // Nearness is the sum of the squared differences in red, green and blue. The comparison below
    // is strict, so on a tie the lowest index wins.
    int32_t best = 8, bestd = INT32_MAX;
    for (int32_t k = 8; k < 64; ++k) {
        int32_t pr, pg, pb;
        xl_color_unpack(k, &pr, &pg, &pb);
        const int32_t d = (pr - r) * (pr - r) + (pg - g) * (pg - g) + (pb - b) * (pb - b);
        if (d < bestd) bestd = d, best = k;
    }
    return best;
}

// Model font k is BIFF font k below 4 and k + 1 from 4 on (index 4 is
// never used in the file format).
uint32_t font_index(int32_t k) { return uint32_t(k < 4 ? k : k + 1); }

// Builds the 20 data bytes of a cell format record. The field offsets must agree with the 0x00E0
// case of xl_xls_parse_stream, which reads the borders at 10 and 14 and the fill colours at 18.
std::string xf_bytes(const xl_format &f, bool style)
{
    std::string d;
    put16(&d, font_index(f.font));
    put16(&d, uint32_t(f.numfmt));
    // Bit 2 marks a style record and the upper twelve bits hold the parent's index. A cell record
    // leaves those bits 0, so its parent is record 0, the first of the style records that
    // xls_stream writes.
    uint32_t flags = (f.locked ? 1 : 0) | (f.hidden ? 2 : 0);
    flags |= style ? 0xFFF4 : 0;   // a style record has no parent
    put16(&d, flags);
    // Horizontal alignment takes bits 0 to 2, wrap bit 3 and vertical alignment bits 4 to 6. With
    // halign 2, wrap on and valign 1 the byte is 2 + 8 + 16 = 26.
    d.push_back(char((f.halign & 7) | (f.wrap ? 8 : 0) | (f.valign & 7) << 4));
    d.push_back(char(f.rotation & 255));
    d.push_back(char((f.indent & 15) | (f.shrink ? 16 : 0)));
    d.push_back(char(style ? 0 : 0xFC));
    // Four line styles of 4 bits, two colours of 7 bits and the 2 diagonal bits fill the word
    // exactly: 16 + 14 + 2 = 32. The colours fit because palette_of gives at most 63 or the
    // default passed in, here 8.
    const uint32_t b1 = uint32_t(f.border[0] & 15) | uint32_t(f.border[1] & 15) << 4 | uint32_t(f.border[2] & 15) << 8 |
                        uint32_t(f.border[3] & 15) << 12 | uint32_t(palette_of(f.border_color[0], 8)) << 16 |
                        uint32_t(palette_of(f.border_color[1], 8)) << 23 | uint32_t(f.diag & 3) << 30;
    put32(&d, b1);
    const uint32_t b2 = uint32_t(palette_of(f.border_color[2], 8)) | uint32_t(palette_of(f.border_color[3], 8)) << 7 |
                        uint32_t(palette_of(f.diag_color, 8)) << 14 | uint32_t(f.diag_style & 15) << 21 |
                        uint32_t(f.fill_pattern & 63) << 26;
    put32(&d, b2);
    // The defaults 64 and 65 lie outside the palette range, so color_in turns them back into
    // XL_COLOR_AUTO when the file is read; an automatic fill colour thus survives a save and a
    // load.
    put16(&d, uint32_t(palette_of(f.fill_fg, 64)) | uint32_t(palette_of(f.fill_bg, 65)) << 7);
    return d;
}

// The shared string table, split into CONTINUE records as needed (a
// string that crosses a boundary repeats its flags byte).
void sst_records(std::string *o, const std::vector<std::string> &strings, uint32_t total)
{
    std::string cur;
    // The first count is the number of cells that refer to a string, the second the number of
    // distinct strings. The reader skips the first and loops on the second.
    put32(&cur, total), put32(&cur, uint32_t(strings.size()));
    uint32_t type = 0x00FC;
    // The first flush writes the table record itself; each later one writes a CONTINUE record,
    // because type changes after the first call.
    auto flush = [&]() {
        record(o, type, cur);
        cur.clear();
        type = 0x003C;
    };
    for (const auto &s : strings) {
        const std::vector<uint16_t> u = utf16(s);
        const size_t n = std::min<size_t>(u.size(), 32767);
        // Five bytes are the 2-byte count, the flags byte and one character. Starting a new record
        // when they don't fit keeps a string's header in one piece and together with its first
        // character.
        if (cur.size() + 5 > XLS_MAX_DATA) flush();
        put16(&cur, uint32_t(n));
        cur.push_back(1);
        for (size_t i = 0; i < n; ++i) {
            // A UTF-16 unit is never split between records. At 8223 bytes one byte is still free,
            // but the unit needs two, so the record is closed there and the next one opens with a
            // fresh flags byte.
            if (cur.size() + 2 > XLS_MAX_DATA) {
                flush();
                cur.push_back(1);
            }
            put16(&cur, u[i]);
        }
    }
    // This runs even for an empty list, so a workbook without strings still gets a table record
    // with two zero counts.
    flush();
}

// Builds the whole stream in memory, because the sheet list near the start needs stream positions
// known only once the sheets behind it are laid out. The book must have at least one font and one
// format, since front() is taken of both lists.
std::string xls_stream(const xl_book *b)
{
    std::string g;
    std::string bof;
    // The same 16 bytes serve again for each sheet, where only the two bytes at offset 2 are
    // replaced.
    put16(&bof, 0x0600), put16(&bof, 0x0005), put16(&bof, 0x0DBB), put16(&bof, 0x07CC), put32(&bof, 0), put32(&bof, 6);
    record(&g, 0x0809, bof);
    std::string d;
    put16(&d, 1200);
    record(&g, 0x0042, d);
    d.clear();
    put16(&d, 0), put16(&d, 0), put16(&d, 0x3A98), put16(&d, 0x2328), put16(&d, 0x38);
    // The active sheet lands at byte 10, after five 16-bit fields, which is where the reader looks
    // for it. A negative index is written as 0.
    put16(&d, uint32_t(std::max(0, b->active))), put16(&d, 0), put16(&d, 1), put16(&d, 0x258);
    record(&g, 0x003D, d);
    d.clear();
    put16(&d, b->date1904 ? 1 : 0);
    record(&g, 0x0022, d);
    // At least four fonts: the record after the fourth has index 5.
    std::vector<xl_font> fonts = b->fonts;
    while (fonts.size() < 4) fonts.push_back(fonts.front());
    for (size_t k = 0; k < fonts.size(); ++k) {
        const xl_font &f = fonts[k];
        d.clear();
        // Sizes are stored in twentieths of a point, so 11 points become 220; the reader divides
        // by 20.
        put16(&d, uint32_t(std::lround(f.size * 20)));
        put16(&d, (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.strike ? 8 : 0));
        put16(&d, uint32_t(palette_of(f.color, 0x7FFF)));
        put16(&d, f.bold ? 700 : 400);
        put16(&d, uint32_t(f.script));
        // The four known underline codes keep their numbers (33 is 0x21, 34 is 0x22), and anything
        // else is written as 0, no underline.
        d.push_back(char(f.underline == 1 ? 1 : f.underline == 2 ? 2 : f.underline == 33 ? 0x21 : f.underline == 34 ? 0x22 : 0));
        // These three bytes bring the name to offset 14, where the reader expects it.
        d.push_back(0), d.push_back(0), d.push_back(0);
        ustr(&d, f.name, true);
        record(&g, 0x0031, d);
    }
    for (const auto &[id, text] : b->numfmts) {
        d.clear();
        put16(&d, uint32_t(id));
        ustr(&d, text, false);
        record(&g, 0x041E, d);
    }
    // Sixteen style records, then the model's formats as cell records
    // 16, 17, ...
    for (int k = 0; k < 16; ++k) record(&g, 0x00E0, xf_bytes(b->formats.front(), true));
    // The order fixes the numbering: model format 3 becomes record 19, and columns, rows and cells
    // therefore refer to 16 plus their format index. On reading, the style records are dropped and
    // 19 maps back to 3.
    for (const auto &f : b->formats) record(&g, 0x00E0, xf_bytes(f, false));
    d.clear();
    put16(&d, 0x8000), d.push_back(0), d.push_back(char(0xFF));
    record(&g, 0x0293, d);
    std::vector<size_t> sheet_pos;
    for (const auto &sh : b->sheets) {
        d.clear();
        // The position is a placeholder until the sheet is written. The two zero bytes after it
        // include the type byte at offset 5, where 0 means a worksheet to the reader.
        put32(&d, 0), d.push_back(0), d.push_back(0);
        ustr(&d, sh.name, true);
        // Four bytes are added to step over the record header, so the saved offset points at the
        // position field itself.
        sheet_pos.push_back(g.size() + 4);
        record(&g, 0x0085, d);
    }
    std::vector<std::string> strings;
    // Holds, per sheet, the table index of each string cell in the order the cells are walked. The
    // cell loop below takes them in that order, so both walks must visit rows and cells alike.
    std::vector<std::vector<uint32_t>> sst_index(b->sheets.size());
    {
        std::map<std::string, uint32_t> seen;
        uint32_t total = 0;
        for (size_t i = 0; i < b->sheets.size(); ++i)
            for (const auto &[r, row] : b->sheets[i].rows)
                for (const auto &c : row.cells)
                    if (c.kind == XLC_STRING) {
                        // emplace leaves an existing entry alone, so equal texts share an index.
                        // Cells "a", "b", "a" give the indices 0, 1, 0, with two strings in the
                        // table and a total of 3.
                        auto [it, fresh] = seen.emplace(c.str.get(), uint32_t(strings.size()));
                        if (fresh) strings.push_back(c.str.get());
                        sst_index[i].push_back(it->second);
                        ++total;
                    }
        sst_records(&g, strings, total);
    }
    record(&g, 0x000A, "");
    for (size_t i = 0; i < b->sheets.size(); ++i) {
        const xl_sheet &sh = b->sheets[i];
        const uint32_t pos = uint32_t(g.size());
        // The stream's present length is where this sheet's BOF will begin; it replaces the zeros
        // left in the sheet list.
        g[sheet_pos[i]] = char(pos & 255), g[sheet_pos[i] + 1] = char(pos >> 8 & 255);
        g[sheet_pos[i] + 2] = char(pos >> 16 & 255), g[sheet_pos[i] + 3] = char(pos >> 24 & 255);
        // The explicit length of 2 is needed because the second byte is zero, and a plain C string
        // would end before it.
        bof.replace(2, 2, std::string("\x10\x00", 2));
        record(&g, 0x0809, bof);
        int32_t r0, r1, c0, c1;
        xl_used_area(&sh, &r0, &r1, &c0, &c1);
        d.clear();
        put32(&d, uint32_t(r0)), put32(&d, uint32_t(r1)), put16(&d, uint32_t(c0)), put16(&d, uint32_t(c1)), put16(&d, 0);
        record(&g, 0x0200, d);
        for (const auto &c : sh.cols) {
            d.clear();
            put16(&d, uint32_t(c.first)), put16(&d, uint32_t(c.last));
            // Widths are in 1/256 of a character. A negative width means none was set and is
            // written as 8.43, which becomes 2158.
            put16(&d, uint32_t(std::lround((c.width >= 0 ? c.width : 8.43) * 256)) & 0xFFFF);
            // A column without a format has a negative fmt and refers to record 16, the first cell
            // format.
            put16(&d, uint32_t(16 + std::max(0, c.fmt))), put16(&d, c.hidden ? 1 : 0), put16(&d, 0);
            record(&g, 0x007D, d);
        }
        for (const auto &[r, row] : sh.rows) {
            // A row gets a record only for a height, a hidden flag or a format of its own.
            // Skipping it loses no cells, since those are written by a separate loop.
            if (row.height < 0 && !row.hidden && row.fmt < 0) continue;
            d.clear();
            put16(&d, uint32_t(r)), put16(&d, 0), put16(&d, 0);
            // Heights are in twentieths of a point, so the stand-by 15 becomes 300. The mask keeps
            // bit 15 clear, as the reader takes only the lower 15 bits.
            put16(&d, uint32_t(std::lround((row.height >= 0 ? row.height : 15) * 20)) & 0x7FFF);
            put16(&d, 0), put16(&d, 0);
            // Bit 0x40 says that the height was set on purpose; without it the reader ignores the
            // height field. Bit 0x80 does the same for the format index in the upper half.
            uint32_t fl = 0x100 | (row.hidden ? 0x20 : 0) | (row.height >= 0 ? 0x40 : 0);
            if (row.fmt >= 0) fl |= 0x80 | uint32_t(16 + row.fmt) << 16;
            put32(&d, fl);
            record(&g, 0x0208, d);
        }
        // Restarts for each sheet and advances only on string cells, in step with the list
        // collected in sst_index.
        size_t si = 0;
        for (const auto &[r, row] : sh.rows)
            for (const auto &c : row.cells) {
                d.clear();
                put16(&d, uint32_t(r)), put16(&d, uint32_t(c.col)), put16(&d, uint32_t(16 + c.fmt));
                switch (c.kind) {
                // Infinity and NaN are written as 0.
                case XLC_NUMBER: putdbl(&d, std::isfinite(c.num) ? c.num : 0), record(&g, 0x0203, d); break;
                case XLC_STRING: put32(&d, sst_index[i][si++]), record(&g, 0x00FD, d); break;
                case XLC_BOOLEAN: d.push_back(char(c.num != 0)), d.push_back(0), record(&g, 0x0205, d); break;
                // The last byte tells an error (1) from a boolean (0); both kinds share this
                // record type, and the byte before it holds the value.
                case XLC_ERROR: d.push_back(char(int(c.num))), d.push_back(1), record(&g, 0x0205, d); break;
                case XLC_BLANK: record(&g, 0x0201, d); break;
                // A cell of another kind leaves no record; the bytes gathered in d are cleared for
                // the next cell.
                default: break;
                }
            }
        d.clear();
        // Starts from a full set of flags and takes bits away: 2 when gridlines are off, 0x600
        // when the sheet isn't the active one. An inactive sheet with gridlines therefore gets
        // 0x00B6.
        put16(&d, 0x06B6 & ~(sh.gridlines ? 0 : 2) & ~(int(i) == b->active ? 0 : 0x600));
        put16(&d, 0), put16(&d, 0), put32(&d, 64), put16(&d, 0), put16(&d, 0), put32(&d, 0);
        record(&g, 0x023E, d);
        // A batch of 1026 merges takes 2 + 1026 * 8 = 8210 bytes, which stays within XLS_MAX_DATA.
        // 2500 merges go out as 1026, 1026 and 448.
        for (size_t k = 0; k < sh.merges.size(); k += 1026) {
            d.clear();
            const size_t n = std::min<size_t>(1026, sh.merges.size() - k);
            put16(&d, uint32_t(n));
            for (size_t j = k; j < k + n; ++j) {
                const xl_merge &m = sh.merges[j];
                put16(&d, uint32_t(m.r1)), put16(&d, uint32_t(m.r2)), put16(&d, uint32_t(m.c1)), put16(&d, uint32_t(m.c2));
            }
            record(&g, 0x00E5, d);
        }
        record(&g, 0x000A, "");
    }
    return g;
}

// ---- reading ----

struct rec {
    uint32_t type;
    std::string data;
};

// The records from position p on, each with its CONTINUE records kept
// apart (the string table needs to know where they begin).
struct reader {
    // Held by reference, so the stream must outlive the reader.
    const std::string &s;
    size_t p;
    bool next(rec *r, std::vector<std::string> *conts)
    {
        // False means either the end of the stream or a record that claims more bytes than are
        // left. Callers that need to tell these apart watch for the EOF record.
        if (p + 4 > s.size()) return false;
        r->type = get16(s, p);
        const size_t n = get16(s, p + 2);
        if (p + 4 + n > s.size()) return false;
        // This is a copy that the next call overwrites, so references into r.data last only until
        // then.
        r->data = s.substr(p + 4, n);
        p += 4 + n;
        conts->clear();
        // Continuations are taken along with every record type, so the main loops never meet one
        // by itself; only the shared string case makes use of them.
        while (p + 4 <= s.size() && get16(s, p) == 0x003C) {
            const size_t m = get16(s, p + 2);
            if (p + 4 + m > s.size()) return false;
            conts->push_back(s.substr(p + 4, m));
            p += 4 + m;
        }
        return true;
    }
};

// Reads a unicode string at *i of data (with count size cb), following into
// the continue pieces; false when the bytes end first.
bool read_ustr(std::vector<std::string> &pieces, size_t *piece, size_t *i, int cb, bool biff5, std::string *out)
{
    // Fetches one byte and steps over the ends of pieces, empty ones included. It knows nothing of
    // the flags byte that reopens a split string, so the character loop deals with that before
    // calling it.
    auto byte = [&](uint8_t *b) {
        while (*piece < pieces.size() && *i >= pieces[*piece].size()) ++*piece, *i = 0;
        if (*piece >= pieces.size()) return false;
        *b = uint8_t(pieces[*piece][(*i)++]);
        return true;
    };
    uint8_t lo, hi = 0;
    if (!byte(&lo) || (cb == 2 && !byte(&hi))) return false;
    const uint32_t n = lo | uint32_t(hi) << 8;
    uint8_t flags = 0;
    // BIFF5 strings have no flags byte; flags then stays 0, which means one byte per character and
    // no extras.
    if (!biff5 && !byte(&flags)) return false;
    uint32_t runs = 0, ext = 0;
    // The sizes of the formatting runs and of the extended data stand before the text, but the
    // data itself follows it. They are kept for the skip at the end.
    if (flags & 8) {
        uint8_t a, b2;
        if (!byte(&a) || !byte(&b2)) return false;
        runs = a | uint32_t(b2) << 8;
    }
    if (flags & 4) {
        uint8_t a[4];
        for (auto &x : a)
            if (!byte(&x)) return false;
        ext = a[0] | uint32_t(a[1]) << 8 | uint32_t(a[2]) << 16 | uint32_t(a[3]) << 24;
    }
    out->clear();
    bool wide = flags & 1;
    uint32_t pending = 0;
    const size_t start_piece = *piece;
    for (uint32_t k = 0; k < n; ++k) {
        // A string continued in the next record starts it with a new flags byte.
        if (*piece < pieces.size() && *i >= pieces[*piece].size() && *piece + 1 < pieces.size() && *piece >= start_piece) {
            // This must happen before the next byte is fetched, or the flags byte would be taken
            // for text. The width can change here: a string may begin with two bytes per character
            // and go on with one.
            ++*piece, *i = 0;
            uint8_t f;
            if (!byte(&f)) return false;
            wide = f & 1;
        }
        uint8_t a, b2 = 0;
        if (!byte(&a) || (wide && !byte(&b2))) return false;
        uint32_t c = a | uint32_t(b2) << 8;
        // The first half of a surrogate pair waits in pending for the second: 0xD83D then 0xDE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A first half with no second half after it is
        // dropped.
        if (c >= 0xD800 && c < 0xDC00) {
            pending = c;
            continue;
        }
        if (c >= 0xDC00 && c < 0xE000 && pending) c = 0x10000 + ((pending - 0xD800) << 10) + (c - 0xDC00);
        pending = 0;
        utf8_add(out, c);
    }
    // Consumes the runs, 4 bytes each, and the extended data, so that the next string of the table
    // starts at the right byte. The sum is 64-bit so that it cannot overflow, and a size beyond
    // the data ends the loop with false.
    for (uint64_t skip = uint64_t(runs) * 4 + ext; skip > 0; --skip) {
        uint8_t x;
        if (!byte(&x)) return false;
    }
    return true;
}

// Reads a string that lies within one record. The start is clamped to the data's size because
// substr throws beyond it; a record that is too short then gives false.
bool ustr_in(const std::string &data, size_t at, int cb, bool biff5, std::string *out)
{
    std::vector<std::string> pieces{data.substr(std::min(at, data.size()))};
    size_t piece = 0, i = 0;
    return read_ustr(pieces, &piece, &i, cb, biff5, out);
}

// Unpacks a number from 32 bits. Bit 1 says that the upper 30 bits are a signed integer, bit 0
// that the value is to be divided by 100: 49383 is 12345 * 4 + 3 and yields 123.45.
double rk_value(uint32_t rk)
{
    double v;
    // The cast comes before the shift so that negative integers keep their sign.
    if (rk & 2) v = double(int32_t(rk) >> 2);
    else {
        // Otherwise the 30 bits are the top of a double whose lower 34 bits are zero.
        const uint64_t u = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &u, 8);
    }
    return rk & 1 ? v / 100 : v;
}

int32_t color_in(uint32_t icv, int32_t dflt) { return icv < 64 ? int32_t(icv) : dflt; }

}  // namespace

// Reads the globals up to their EOF record, then follows the sheet list to each worksheet's own
// records. It returns 0, or 1 with *err set; on failure b is left partly filled, and xl_xls_load
// resets it.
int xl_xls_parse_stream(xl_book *b, const std::string &s, bool biff5, std::string *err)
{
    reader rd{s, 0};
    rec r;
    std::vector<std::string> conts;
    // The shared strings: the cells that name one share its bytes.
    std::vector<xl_text> strings;
    // One budget covers the shared strings and the cells of all sheets, so the limit holds for the
    // workbook as a whole.
    xl_load_budget budget;
    xl_budget_start(&budget);
    auto no_memory = [&]() {
        *err = XL_NO_MEMORY;
        return 1;
    };
    struct sheet_at { std::string name; uint32_t pos; bool worksheet; };
    // Sheets are only noted here and read after the globals, because their cells need the finished
    // strings and format map.
    std::vector<sheet_at> sheets;
    std::vector<xl_font> fonts;
    std::vector<xl_format> xfs;
    std::vector<bool> xf_style;
    if (!rd.next(&r, &conts) || (r.type != 0x0809 && r.type != 0x0409 && r.type != 0x0209)) {
        *err = "the workbook stream does not begin with a BOF record";
        return 1;
    }
    while (rd.next(&r, &conts) && r.type != 0x000A) {
        const std::string &d = r.data;
        switch (r.type) {
        case 0x0022: b->date1904 = get16(d, 0) != 0; break;
        // Taken unchecked, since the number of sheets isn't known yet; the range check comes after
        // the last sheet.
        case 0x003D: b->active = int32_t(get16(d, 10)); break;
        case 0x0031: {
            xl_font f;
            f.size = get16(d, 0) / 20.0;
            f.italic = get16(d, 2) & 2;
            f.strike = get16(d, 2) & 8;
            f.color = color_in(get16(d, 4), 8);
            f.bold = get16(d, 6) >= 700;
            f.script = int32_t(get16(d, 8));
            const uint8_t u = d.size() > 10 ? uint8_t(d[10]) : 0;
            f.underline = u == 1 ? 1 : u == 2 ? 2 : u == 0x21 ? 33 : u == 0x22 ? 34 : 0;
            ustr_in(d, 14, 1, biff5, &f.name);
            fonts.push_back(f);
            break;
        }
        case 0x041E: case 0x001E: {
            std::string t;
            // A text that breaks off is not stored, and a later record with the same id replaces
            // an earlier one.
            if (ustr_in(d, 2, biff5 ? 1 : 2, biff5, &t)) b->numfmts[int32_t(get16(d, 0))] = t;
            break;
        }
        case 0x00E0: {
            xl_format f;
            // Undoes font_index: 5 becomes 4 and 7 becomes 6, while 0 to 3 stay as they are.
            uint32_t fi = get16(d, 0);
            f.font = int32_t(fi >= 5 ? fi - 1 : fi);
            f.numfmt = int32_t(get16(d, 2));
            f.locked = get16(d, 4) & 1;
            f.hidden = get16(d, 4) & 2;
            // The alignment, border and fill fields are decoded for BIFF8 only; a BIFF5 or short
            // record keeps the defaults of xl_format for them.
            if (!biff5 && d.size() >= 20) {
                const uint8_t al = uint8_t(d[6]);
                f.halign = al & 7, f.wrap = al & 8, f.valign = (al >> 4) & 7;
                f.rotation = uint8_t(d[7]);
                f.indent = uint8_t(d[8]) & 15, f.shrink = uint8_t(d[8]) & 16;
                // These words are unpacked with the shifts that xf_bytes packs them with, so the
                // two must change together.
                const uint32_t b1 = get32(d, 10), b2 = get32(d, 14), b3 = get16(d, 18);
                for (int k = 0; k < 4; ++k) f.border[k] = int32_t(b1 >> (4 * k) & 15);
                f.border_color[0] = color_in(b1 >> 16 & 127, 8), f.border_color[1] = color_in(b1 >> 23 & 127, 8);
                f.diag = int32_t(b1 >> 30 & 3);
                f.border_color[2] = color_in(b2 & 127, 8), f.border_color[3] = color_in(b2 >> 7 & 127, 8);
                f.diag_color = color_in(b2 >> 14 & 127, 8);
                f.diag_style = int32_t(b2 >> 21 & 15);
                f.fill_pattern = int32_t(b2 >> 26 & 63);
                f.fill_fg = color_in(b3 & 127, XL_COLOR_AUTO), f.fill_bg = color_in(b3 >> 7 & 127, XL_COLOR_AUTO);
            }
            xfs.push_back(f);
            xf_style.push_back(get16(d, 4) & 4);
            break;
        }
        case 0x0085: {
            sheet_at a;
            a.pos = get32(d, 0);
            a.worksheet = d.size() > 5 && uint8_t(d[5]) == 0;
            ustr_in(d, 6, 1, biff5, &a.name);
            sheets.push_back(a);
            break;
        }
        case 0x00FC: {
            // The first 8 bytes are the two counts. Each continuation stays a piece of its own,
            // because read_ustr has to see where a new flags byte begins.
            std::vector<std::string> pieces{d.substr(std::min<size_t>(8, d.size()))};
            for (auto &c : conts) pieces.push_back(c);
            size_t piece = 0, i = 0;
            const uint32_t unique = get32(d, 4);
            // The count comes from the file and only bounds the loop; nothing is reserved from it.
            // When the bytes run out first, the strings read so far are kept.
            for (uint32_t k = 0; k < unique; ++k) {
                std::string t;
                if (!read_ustr(pieces, &piece, &i, 2, false, &t)) break;
                // Charges the text plus the object that holds it, so a table of very many empty
                // strings uses up the budget as well.
                if (!budget.take(t.size() + sizeof(xl_text) + 16)) return no_memory();
                strings.push_back(std::move(t));
            }
            break;
        }
        default: break;
        }
    }
    // A file without font records leaves the book's fonts as they were.
    if (!fonts.empty()) b->fonts = fonts;
    // The model keeps the cell formats; style records are dropped and a
    // reference to one reads as format 0.
    std::vector<int32_t> xfmap(xfs.size(), 0);
    {
        std::vector<xl_format> cells;
        for (size_t k = 0; k < xfs.size(); ++k) {
            if (xf_style[k]) continue;
            // Needs the final font list, so it must come after the assignment above.
            if (xfs[k].font < 0 || xfs[k].font >= int32_t(b->fonts.size())) xfs[k].font = 0;
            // With sixteen style records in front, record 16 maps to 0 and record 17 to 1.
            xfmap[k] = int32_t(cells.size());
            cells.push_back(xfs[k]);
        }
        if (!cells.empty()) b->formats = cells;
    }
    // An index beyond the file's own list reads as format 0.
    auto fmt_of = [&](uint32_t xf) { return xf < xfmap.size() ? xfmap[xf] : 0; };
    // Each worksheet has a stream of its own: two sheets at one position
    // would make one stream's cells count many times over.
    {
        std::map<uint32_t, const sheet_at *> at;
        for (const auto &sa : sheets) {
            if (!sa.worksheet) continue;
            auto [it, fresh] = at.emplace(sa.pos, &sa);
            if (!fresh) {
                *err = "sheets \"" + it->second->name + "\" and \"" + sa.name + "\" name the same stream";
                return 1;
            }
        }
    }
    for (const auto &sa : sheets) {
        b->sheets.emplace_back();
        // The pointer is taken anew in each round because emplace_back may move the sheets; no
        // sheet is added while it is in use.
        xl_sheet *sh = &b->sheets.back();
        sh->name = sa.name;
        // Other kinds of sheet stay in the book as empty ones, so that sheet positions, and with
        // them the active index, still match the file.
        if (!sa.worksheet) continue;
        const std::string cut = "sheet \"" + sa.name + "\" is cut short";
        reader sr{s, sa.pos};
        if (sa.pos >= s.size() || !sr.next(&r, &conts)) {
            *err = cut;
            return 1;
        }
        int32_t last_row = -1, last_col = -1;
        bool over = false;
        // Every cell record goes through here, to be charged and given its format. It returns null
        // when the budget is spent, which also sets over, or when xl_cell_put gives no cell;
        // callers must test for it.
        auto cell = [&](uint32_t row, uint32_t col, uint32_t xf) -> xl_cell * {
            if (!budget.take(XL_CELL_COST)) {
                over = true;
                return nullptr;
            }
            xl_cell *c = xl_cell_put(b, sh, int32_t(row), int32_t(col));
            if (c) c->fmt = fmt_of(xf), c->has_formula = false;
            // Remembered for a STRING record, which carries a formula's text but no position.
            last_row = int32_t(row), last_col = int32_t(col);
            return c;
        };
        bool ended = false;
        while (!over && sr.next(&r, &conts)) {
            if (r.type == 0x000A) {
                ended = true;
                break;
            }
            const std::string &d = r.data;
            xl_cell *c = nullptr;
            switch (r.type) {
            case 0x0203:
                if ((c = cell(get16(d, 0), get16(d, 2), get16(d, 4)))) c->kind = XLC_NUMBER, c->num = getdbl(d, 6);
                break;
            case 0x027E:
                if ((c = cell(get16(d, 0), get16(d, 2), get16(d, 4)))) c->kind = XLC_NUMBER, c->num = rk_value(get32(d, 6));
                break;
            case 0x00BD: {
                const uint32_t row = get16(d, 0), first = get16(d, 2);
                // Each entry is a 2-byte format and a 4-byte number, followed at the end by the
                // last column's number. Three entries make 4 + 18 + 2 = 24 bytes; a fourth would
                // need 28, so the loop stops without reading that trailer.
                for (size_t k = 0; 4 + k * 6 + 6 <= d.size(); ++k)
                    if ((c = cell(row, first + uint32_t(k), get16(d, 4 + k * 6))))
                        c->kind = XLC_NUMBER, c->num = rk_value(get32(d, 4 + k * 6 + 2));
                break;
            }
            case 0x00FD:
                if ((c = cell(get16(d, 0), get16(d, 2), get16(d, 4)))) {
                    c->kind = XLC_STRING;
                    const uint32_t k = get32(d, 6);
                    // An index beyond the table gives an empty text.
                    c->str = k < strings.size() ? strings[k] : xl_text();
                }
                break;
            case 0x0204: case 0x00D6:
                if ((c = cell(get16(d, 0), get16(d, 2), get16(d, 4)))) {
                    c->kind = XLC_STRING;
                    std::string t;
                    ustr_in(d, 6, 2, biff5, &t);
                    // The loop ends after this record, and the load then fails as out of memory.
                    if (!budget.take(t.size())) over = true;
                    c->str = std::move(t);
                }
                break;
            case 0x0201:
                if ((c = cell(get16(d, 0), get16(d, 2), get16(d, 4)))) c->kind = XLC_BLANK;
                break;
            case 0x00BE: {
                const uint32_t row = get16(d, 0), first = get16(d, 2);
                // The 4 in the bound stands for this 2-byte entry and the 2-byte trailer with the
                // last column. Three blanks make 12 bytes, and k = 3 would need 14, so the trailer
                // isn't taken for a format.
                for (size_t k = 0; 4 + k * 2 + 4 <= d.size(); ++k)
                    if ((c = cell(row, first + uint32_t(k), get16(d, 4 + k * 2)))) c->kind = XLC_BLANK;
                break;
            }
            case 0x0205:
                if ((c = cell(get16(d, 0), get16(d, 2), get16(d, 4)))) {
                    c->kind = d.size() > 7 && d[7] ? XLC_ERROR : XLC_BOOLEAN;
                    c->num = d.size() > 6 ? uint8_t(d[6]) : 0;
                }
                break;
            case 0x0006:
                // A formula's cached value: a number, or (0xFFFF in the top
                // bytes) a string in the next STRING record, a boolean or an error.
                if (d.size() < 14) break;
                // A string result only gets its kind here; the text arrives in the 0x0207 record
                // and is put into the cell at last_row and last_col.
                if ((c = cell(get16(d, 0), get16(d, 2), get16(d, 4)))) {
                    if (get16(d, 12) != 0xFFFF) c->kind = XLC_NUMBER, c->num = getdbl(d, 6);
                    else if (uint8_t(d[6]) == 0) c->kind = XLC_STRING;
                    else if (uint8_t(d[6]) == 1) c->kind = XLC_BOOLEAN, c->num = uint8_t(d[8]) != 0;
                    else if (uint8_t(d[6]) == 2) c->kind = XLC_ERROR, c->num = uint8_t(d[8]);
                    else c->kind = XLC_BLANK;
                }
                break;
            case 0x0207:
                // Before any cell has been seen last_row is -1, and the text is ignored.
                if (last_row >= 0)
                    if (xl_cell *p = xl_cell_put(b, sh, last_row, last_col)) {
                        std::string t;
                        ustr_in(d, 0, 2, biff5, &t);
                        if (!budget.take(t.size())) over = true;
                        p->str = std::move(t);
                    }
                break;
            case 0x0208: {
                const int32_t row = int32_t(get16(d, 0));
                // Checked before sh->rows[row], which would create the row.
                if (row >= xl_max_rows(b)) break;
                const uint32_t fl = get32(d, 12);
                xl_row &rw = sh->rows[row];
                if (fl & 0x40) rw.height = (get16(d, 6) & 0x7FFF) / 20.0;
                rw.hidden = fl & 0x20;
                if (fl & 0x80) rw.fmt = fmt_of(fl >> 16 & 0xFFF);
                break;
            }
            case 0x007D: {
                xl_colinfo ci;
                // A range that reaches past the last column is cut back to it; one that starts
                // beyond it ends up with first above last and is dropped below.
                ci.first = int32_t(get16(d, 0)), ci.last = std::min<int32_t>(int32_t(get16(d, 2)), xl_max_cols(b) - 1);
                ci.width = get16(d, 4) / 256.0;
                ci.fmt = fmt_of(get16(d, 6));
                ci.hidden = get16(d, 8) & 1;
                if (ci.first <= ci.last) sh->cols.push_back(ci);
                break;
            }
            case 0x00E5:
                // Bounded both by the bytes present and by the stated count, so neither an
                // overlong count nor trailing bytes produce merges.
                for (size_t k = 0; 2 + k * 8 + 8 <= d.size() && k < get16(d, 0); ++k) {
                    const size_t o = 2 + k * 8;
                    sh->merges.push_back({int32_t(get16(d, o)), int32_t(get16(d, o + 2)), int32_t(get16(d, o + 4)),
                                          int32_t(get16(d, o + 6))});
                }
                break;
            case 0x023E: sh->gridlines = get16(d, 0) & 2; break;
            default: break;
            }
        }
        // Must be tested before ended: a spent budget also leaves the loop without an EOF record
        // and would be reported as a damaged sheet.
        if (over) return no_memory();
        // A sheet stream that stops before its EOF record is damaged: its
        // cells are not all there.
        if (!ended) {
            *err = cut;
            return 1;
        }
    }
    // With no sheets at all this also settles on 0.
    if (b->active < 0 || b->active >= int32_t(b->sheets.size())) b->active = 0;
    return 0;
}

// Writes the compound file to the target that file_out_open provides and commits it only when
// every step has succeeded. It returns 0, or 1 with *err set.
int xl_xls_save(const xl_book *b, const char *path, std::string *err)
{
    if (b->biff5) {
        *err = "a workbook read from a BIFF5 file cannot be saved: this build writes BIFF8 only";
        return 1;
    }
    if (b->sheets.empty()) {
        *err = "a workbook needs at least one sheet to be saved";
        return 1;
    }
    // Built before the file is opened, so the output isn't touched until the contents are
    // complete.
    const std::string stream = xls_stream(b);
    file_out out;
    if (file_out_open(&out, path, true, FOPEN_QUIET) != 0) {
        *err = "the file cannot be opened for writing";
        return 1;
    }
    // When file_out_open supplies a temporary file, libgsf writes to that one, and file_out_commit
    // finishes the job.
    const std::string target = out.temp.empty() ? out.path : out.temp;
    gsf_init();
    GError *gerr = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(target.c_str(), &gerr);
    bool ok = sink != nullptr;
    if (gerr) g_error_free(gerr);
    if (ok) {
        GsfOutfile *ole = gsf_outfile_msole_new(sink);
        // The container holds its own reference to the sink, so ours can go at once.
        g_object_unref(sink);
        GsfOutput *wb = ole ? gsf_outfile_new_child(ole, "Workbook", FALSE) : nullptr;
        ok = wb && gsf_output_write(wb, stream.size(), reinterpret_cast<const guint8 *>(stream.data()));
        // The close stands before && ok so that it runs even after a failed write. The child must
        // be closed before its container, whose own close completes the compound file.
        if (wb) ok = gsf_output_close(wb) && ok, g_object_unref(wb);
        if (ole) ok = gsf_output_close(GSF_OUTPUT(ole)) && ok, g_object_unref(ole);
        else ok = false;
    }
    if (!ok) {
        file_out_abandon(&out);
        *err = "the file could not be written";
        return 1;
    }
    if (file_out_commit(&out) != 0) {
        *err = "the file could not be written";
        return 1;
    }
    return 0;
}

// Finds the workbook stream in the compound file, copies it into memory and hands it to
// xl_xls_parse_stream. It returns 0, or 1 with *err set.
int xl_xls_load(xl_book *b, const char *path, std::string *err)
{
    xl_book_init(b, false);
    gsf_init();
    GError *gerr = nullptr;
    // Opened here, without waiting, and handed over as a stream: what is no
    // regular file (a FIFO) is refused before the library opens anything.
    const int fd = plat_open_regular(path);
    if (fd < 0) {
        *err = fd == -2 ? "the file is not a regular file" : "the file cannot be opened";
        return 1;
    }
    FILE *stream = ::fdopen(fd, "rb");
    // fdopen takes over the descriptor only when it succeeds. The FILE is treated the same way two
    // lines on: it is closed here only if libgsf did not accept it.
    if (!stream) ::close(fd);
    GsfInput *in = stream ? gsf_input_stdio_new_FILE(path, stream, FALSE) : nullptr;
    if (stream && !in) std::fclose(stream);
    if (!in) {
        *err = "the file cannot be opened";
        return 1;
    }
    GsfInfile *ole = gsf_infile_msole_new(in, &gerr);
    g_object_unref(in);
    if (gerr) g_error_free(gerr);
    if (!ole) {
        *err = "the file is not an .xls workbook (no compound file)";
        return 1;
    }
    bool biff5 = false;
    GsfInput *wb = gsf_infile_child_by_name(ole, "Workbook");
    // The older stream name is tried only when the newer one is missing, and finding it marks the
    // book as BIFF5.
    if (!wb) wb = gsf_infile_child_by_name(ole, "Book"), biff5 = wb != nullptr;
    std::string s;
    if (wb) {
        const gsf_off_t n = gsf_input_size(wb);
        // An empty stream, or one of 2 GiB or more, is not read; s stays empty and the size check
        // below reports it.
        if (n > 0 && n < (gsf_off_t{1} << 31)) {
            s.resize(size_t(n));
            // A failed read clears the buffer, so zero bytes are never parsed as a workbook.
            if (!gsf_input_read(wb, size_t(n), reinterpret_cast<guint8 *>(s.data()))) s.clear();
        }
        g_object_unref(wb);
    }
    g_object_unref(ole);
    // Eight bytes cover the first record's header and the two fields after it, so the version at
    // offset 4 is really there.
    if (s.size() < 8) {
        *err = "the file holds no workbook stream";
        return 1;
    }
    // The BOF's version tells BIFF8 (0x0600) from BIFF5 (0x0500).
    if (get16(s, 4) == 0x0500) biff5 = true;
    // Kept in the book so that xl_xls_save can refuse it, and set before parsing, which asks the
    // book for its row and column limits.
    b->biff5 = biff5;
    if (xl_xls_parse_stream(b, s, biff5, err) != 0) {
        // Clears what was read before the error, so the caller gets an empty workbook, not half of
        // one.
        xl_book_init(b, false);
        return 1;
    }
    return 0;
}
