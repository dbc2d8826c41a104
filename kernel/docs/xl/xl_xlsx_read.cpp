// The .xlsx reader of the workbook model: minizip takes the parts out of
// the archive and the package's XML reader parses them. Sheet rows and
// shared strings are taken as each element completes and then dropped, so
// a large sheet is never held as a tree.
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "kernel/data/xml/xml_reader.h"
#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/docs/xl/xl_xlsx_words.h"
#include "kernel/programs/zip/zip_archive.h"

bool xl_parse_ref(const char *s, int32_t *row, int32_t *col)
{
    int64_t c = 0, r = 0;
    const char *p = s;
    if (*p == '$') ++p;
    int letters = 0;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        c = c * 26 + ((*p | 0x20) - 'a' + 1);
        if (++letters > 3) return false;
        ++p;
    }
    if (*p == '$') ++p;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (++digits > 7) return false;
        ++p;
    }
    if (*p != 0 || letters == 0 || digits == 0 || r < 1) return false;
    *row = static_cast<int32_t>(r - 1);
    *col = static_cast<int32_t>(c - 1);
    return true;
}

namespace {

// The local part of a name ("x:row" -> "row").
const char *xr_local(const std::string &name)
{
    const size_t k = name.find(':');
    return k == std::string::npos ? name.c_str() : name.c_str() + k + 1;
}

bool xr_is(const xml_node *n, const char *local)
{
    return n && n->has_name && (n->kind == XML_ELEMENT || n->kind == XML_EMPTY) &&
           std::strcmp(xr_local(n->name), local) == 0;
}

const char *xr_attr(const xml_node *n, const char *name)
{
    for (const xml_attr *a = n->attrs; a; a = a->next)
        if (a->name == name || std::strcmp(xr_local(a->name), name) == 0) return a->value.c_str();
    return nullptr;
}

bool xr_flag(const xml_node *n, const char *name, bool dflt)
{
    const char *v = xr_attr(n, name);
    if (!v) return dflt;
    return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0;
}

// A measure (a size, a width, a height): dflt when it is absent or no
// number at all ("nan").
double xr_num(const xml_node *n, const char *name, double dflt)
{
    const char *v = xr_attr(n, name);
    if (!v) return dflt;
    const double x = std::strtod(v, nullptr);
    return x != x ? dflt : x;
}

// A whole-number attribute (an index, a count, a row or column number):
// its value cut to a whole number and held within the 32-bit range, so
// that a number the file makes huge, or no number at all ("nan"), can
// neither overflow the arithmetic done with it nor convert to an
// undefined integer; dflt when it is absent or not a number.
int32_t xr_int(const xml_node *n, const char *name, int32_t dflt)
{
    const char *v = xr_attr(n, name);
    if (!v) return dflt;
    const double x = std::strtod(v, nullptr);
    if (x != x) return dflt;
    if (x <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (x >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(x);
}

// First child element of that local name.
const xml_node *xr_child(const xml_node *n, const char *local)
{
    for (const xml_node *c = n ? n->child : nullptr; c; c = c->next)
        if (xr_is(c, local)) return c;
    return nullptr;
}

// Text of the t elements below n, in order (a rich text's runs joined;
// phonetic runs skipped).
void xr_collect_t(const xml_node *n, std::string *out)
{
    for (const xml_node *c = n->child; c; c = c->next) {
        if (xr_is(c, "rPh")) continue;
        if (xr_is(c, "t")) *out += xml_node_text(c, SIZE_MAX);
        else if (c->kind == XML_ELEMENT) xr_collect_t(c, out);
    }
}

int32_t xr_color(const xml_node *n, int32_t dflt)
{
    if (!n) return dflt;
    if (const char *rgb = xr_attr(n, "rgb")) {
        const unsigned long v = std::strtoul(rgb, nullptr, 16);
        return XL_RGB_BASE + static_cast<int32_t>(v & 0xFFFFFFu);
    }
    if (const char *ix = xr_attr(n, "indexed")) return std::atoi(ix);
    return dflt;
}

// The largest part read: a part of 4 GiB or more is refused, as are parts
// above 40 MiB that unpack to more than XR_MAX_RATIO times their packed
// size (a file made to unpack to far more than its size). A directory
// entry whose 32-bit size is all ones takes its size from the zip64 extra
// field (for the size checks); without one the size is unknown and counts
// as 4 GiB.
constexpr uint64_t XR_MAX_PART = uint64_t{1} << 32;
constexpr uint64_t XR_SIZE_ESCAPE = 0xFFFFFFFFu;
constexpr uint64_t XR_RATIO_FROM = uint64_t{40} << 20;
constexpr uint64_t XR_MAX_RATIO = 200;

// The name of the part read last: the one whose bytes the next parse takes.
std::string xr_last_part;

struct xr_member_reader {
    unzFile uf = nullptr;
    ~xr_member_reader()
    {
        if (uf) unzClose(uf);
    }
    uint64_t room = UINT64_MAX;   // memory the system can give at the start
    uint64_t archive = UINT64_MAX;  // bytes in the archive file
    std::string why;              // why the last present part was not read
    // False when the part is missing (why empty) or cannot be read whole
    // (why says how): damaged, cut, too large, or larger than memory.
    // The sizes in the directory are checked before anything is read, and
    // the packed bytes are inflated here so that a stream that unpacks to
    // more or fewer bytes than the entry says is found, not cut to size.
    bool get(const std::string &name, std::string *out)
    {
        out->clear();
        why.clear();
        xr_last_part = name;
        if (unzLocateFile(uf, name.c_str(), 2) != UNZ_OK) return false;
        unz_file_info64 info{};
        unsigned char extra[65536];
        if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, extra, sizeof extra, nullptr, 0) != UNZ_OK)
            return fail(name, "cannot be read");
        const bool escaped = info.uncompressed_size == XR_SIZE_ESCAPE || info.compressed_size == XR_SIZE_ESCAPE;
        zip64_sizes(extra, std::min<uint64_t>(info.size_file_extra, sizeof extra), &info);
        const uint64_t size = info.uncompressed_size;
        if (size >= XR_MAX_PART || size == XR_SIZE_ESCAPE) return fail(name, "is larger than 4 GiB");
        // Packed bytes beyond the end of the file are a damaged entry.
        if (info.compressed_size > archive) return fail(name, "is damaged or cut short");
        if (size > XR_RATIO_FROM && size / XR_MAX_RATIO > info.compressed_size)
            return fail(name, "unpacks to more than " + std::to_string(XR_MAX_RATIO) + " times its size in the archive");
        if (size > room) {
            why = XL_NO_MEMORY;
            return false;
        }
        // The library reads a part by the 32-bit sizes alone: one whose
        // sizes are in the zip64 field cannot be read through it.
        if (escaped) return fail(name, "cannot be read");
        if (size == 0 && info.compressed_size == 0) return true;  // an empty part
        if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) return fail(name, "cannot be read");
        int method = 0, level = 0;
        if (unzOpenCurrentFile2(uf, &method, &level, 1) != UNZ_OK) return fail(name, "cannot be read");
        out->reserve(static_cast<size_t>(size));
        const bool whole = method == 0 ? copy_stored(size, out) : inflate_part(size, out);
        const int closed = unzCloseCurrentFile(uf);
        if (whole && closed == UNZ_OK) {
            if (crc_of(*out) == info.crc) return true;
            out->clear();
            return fail(name, "fails its check sum");
        }
        out->clear();
        return fail(name, "is damaged or cut short");
    }
    // The sizes of a zip64 extra field (id 1) for the 32-bit sizes that
    // are all ones, in that order (the library leaves them unread).
    static void zip64_sizes(const unsigned char *extra, uint64_t n, unz_file_info64 *info)
    {
        auto u16 = [&](uint64_t at) { return static_cast<uint32_t>(extra[at] | extra[at + 1] << 8); };
        auto u64 = [&](uint64_t at) {
            uint64_t v = 0;
            for (int k = 7; k >= 0; --k) v = v << 8 | extra[at + static_cast<uint64_t>(k)];
            return v;
        };
        for (uint64_t at = 0; at + 4 <= n;) {
            const uint32_t id = u16(at), len = u16(at + 2);
            if (at + 4 + len > n) return;
            if (id == 1) {
                uint64_t field = at + 4;
                if (info->uncompressed_size == XR_SIZE_ESCAPE && field + 8 <= at + 4 + len) {
                    info->uncompressed_size = u64(field);
                    field += 8;
                }
                if (info->compressed_size == XR_SIZE_ESCAPE && field + 8 <= at + 4 + len)
                    info->compressed_size = u64(field);
                return;
            }
            at += 4 + len;
        }
    }
    static uLong crc_of(const std::string &bytes)
    {
        uLong crc = crc32(0, nullptr, 0);
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = std::min<size_t>(bytes.size() - at, size_t{1} << 30);
            crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes.data() + at), static_cast<uInt>(n));
            at += n;
        }
        return crc;
    }
    // A stored part: exactly size bytes.
    bool copy_stored(uint64_t size, std::string *out)
    {
        char buf[65536];
        int got;
        while ((got = unzReadCurrentFile(uf, buf, sizeof buf)) > 0) {
            if (static_cast<uint64_t>(got) > size - out->size()) return false;
            out->append(buf, static_cast<size_t>(got));
        }
        return got == 0 && out->size() == size;
    }
    // A deflated part: the packed bytes (raw from the archive) inflated,
    // never past size bytes; whole when the stream ends there.
    bool inflate_part(uint64_t size, std::string *out)
    {
        z_stream zs{};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
        unsigned char in[65536];
        char buf[65536];
        int rc = Z_OK;
        bool ok = true;
        while (ok && rc != Z_STREAM_END) {
            const int got = unzReadCurrentFile(uf, in, sizeof in);
            if (got <= 0) {
                ok = false;
                break;
            }
            zs.next_in = in;
            zs.avail_in = static_cast<uInt>(got);
            for (;;) {
                zs.next_out = reinterpret_cast<Bytef *>(buf);
                zs.avail_out = sizeof buf;
                rc = inflate(&zs, Z_NO_FLUSH);
                // No progress without more packed bytes: read on.
                if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
                    rc = Z_OK;
                    break;
                }
                if (rc != Z_OK && rc != Z_STREAM_END) {
                    ok = false;
                    break;
                }
                const size_t made = sizeof buf - zs.avail_out;
                if (made > size - out->size()) {
                    ok = false;
                    break;
                }
                out->append(buf, made);
                if (rc == Z_STREAM_END || (zs.avail_in == 0 && zs.avail_out != 0)) break;
            }
        }
        inflateEnd(&zs);
        return ok && rc == Z_STREAM_END && out->size() == size;
    }
    bool fail(const std::string &name, const std::string &how)
    {
        why = "part " + name + " " + how;
        return false;
    }
};

// The state of one load, reached by the element handlers.
struct xr_load {
    xl_book *book = nullptr;
    xl_sheet *sheet = nullptr;
    // The shared strings: the cells that name one share its bytes.
    std::vector<xl_text> strings;
    xl_load_budget budget;
    int32_t next_row = 0;
    bool bad = false;
    bool no_memory = false;
    // The bytes the tree of one part may hold at once (xr_parse), and the
    // first part whose tree passed the bound.
    size_t tree_max = SIZE_MAX;
    std::string tree_over;
};
xr_load *xr_cur = nullptr;

// A part's tree is held whole only for the parts read as trees (the
// workbook, styles, relationships, drawings) and for what a sheet holds
// beside its rows; rows and shared strings are taken and dropped as they
// complete. A few million small elements that nothing takes would still
// make a tree many times the part's size: each part's tree is held to
// XR_TREE_FLOOR, or XR_TREE_PER_BYTE bytes for each byte of the archive
// when that is more, and never more than the memory the system can give.
constexpr uint64_t XR_TREE_FLOOR = uint64_t{128} << 20;
constexpr uint64_t XR_TREE_PER_BYTE = 16;

uint64_t xr_tree_bound(uint64_t archive, uint64_t room)
{
    const uint64_t by_file = archive > UINT64_MAX / XR_TREE_PER_BYTE ? UINT64_MAX : archive * XR_TREE_PER_BYTE;
    return std::min(room, std::max(XR_TREE_FLOOR, by_file));
}

// Parses the bytes of the part read last under the load's tree bound; a
// part that passes it is remembered (the load then fails with its name).
int xr_parse(const std::string &bytes, xml_doc *doc)
{
    if (xr_cur) doc->held_max = xr_cur->tree_max;
    const int rc = xml_parse_bytes(bytes.data(), bytes.size(), doc);
    if (doc->over_budget && xr_cur && xr_cur->tree_over.empty()) xr_cur->tree_over = xr_last_part;
    return rc;
}

// The reason of a load whose part passed the tree bound.
std::string xr_tree_reason(const xr_load &L)
{
    return "part " + L.tree_over + " would take more than " + std::to_string(L.tree_max >> 20) +
           " MB of memory to read";
}

int xr_on_si(xml_doc *, xml_node *node)
{
    std::string s;
    xr_collect_t(node, &s);
    if (!xr_cur->budget.take(s.size() + sizeof(xl_text) + 16)) {
        xr_cur->no_memory = true;
        return 1;
    }
    xr_cur->strings.push_back(std::move(s));
    return 0;
}

int xr_on_row(xml_doc *, xml_node *node)
{
    xr_load &L = *xr_cur;
    xl_book *b = L.book;
    int64_t r = L.next_row;
    if (xr_attr(node, "r")) r = int64_t{xr_int(node, "r", 0)} - 1;
    if (r < 0 || r >= xl_max_rows(b)) {
        L.bad = true;
        return 1;
    }
    L.next_row = static_cast<int32_t>(r) + 1;
    xl_row &row = L.sheet->rows[r];
    if (xr_flag(node, "customHeight", false) || xr_attr(node, "ht")) row.height = xr_num(node, "ht", -1);
    row.hidden = xr_flag(node, "hidden", false);
    if (xr_flag(node, "customFormat", false)) row.fmt = xr_int(node, "s", -1);
    int32_t next_col = 0;
    const int32_t nfmt = static_cast<int32_t>(b->formats.size());
    for (const xml_node *c = node->child; c; c = c->next) {
        if (!xr_is(c, "c")) continue;
        int32_t rr = r, cc = next_col;
        if (const char *ref = xr_attr(c, "r"))
            if (!xl_parse_ref(ref, &rr, &cc)) rr = r, cc = next_col;
        next_col = cc + 1;
        if (!L.budget.take(XL_CELL_COST)) {
            L.no_memory = true;
            return 1;
        }
        xl_cell *cell = xl_cell_put(b, L.sheet, static_cast<int32_t>(r), cc);
        if (!cell) {
            L.bad = true;
            return 1;
        }
        const int32_t s = xr_int(c, "s", 0);
        cell->fmt = s >= 0 && s < nfmt ? s : 0;
        const char *t = xr_attr(c, "t");
        const xml_node *v = xr_child(c, "v");
        const xml_node *f = xr_child(c, "f");
        std::string vt = v ? xml_node_text(v, SIZE_MAX) : std::string();
        if (f && f->kind == XML_ELEMENT) {
            cell->formula = xml_node_text(f, SIZE_MAX);
            cell->has_formula = !cell->formula.empty();
            if (!L.budget.take(cell->formula.size())) {
                L.no_memory = true;
                return 1;
            }
        }
        if (t && std::strcmp(t, "inlineStr") == 0) {
            cell->kind = XLC_STRING;
            std::string text;
            if (const xml_node *is = xr_child(c, "is")) xr_collect_t(is, &text);
            if (!L.budget.take(text.size())) {
                L.no_memory = true;
                return 1;
            }
            cell->str = std::move(text);
        } else if (!v || (vt.empty() && !(t && std::strcmp(t, "str") == 0))) {
            // No value, a formula's included (its cached value was never
            // computed; some writers give it as an empty v): the cell is
            // blank, and keeps its formula. An empty text is a value.
            cell->kind = XLC_BLANK;
        } else if (t && std::strcmp(t, "s") == 0) {
            const long k = std::strtol(vt.c_str(), nullptr, 10);
            cell->kind = XLC_STRING;
            if (k >= 0 && k < static_cast<long>(L.strings.size())) cell->str = L.strings[static_cast<size_t>(k)];
        } else if (t && (std::strcmp(t, "str") == 0 || std::strcmp(t, "d") == 0)) {
            cell->kind = XLC_STRING;
            if (!L.budget.take(vt.size())) {
                L.no_memory = true;
                return 1;
            }
            cell->str = vt;
        } else if (t && std::strcmp(t, "b") == 0) {
            cell->kind = XLC_BOOLEAN;
            cell->num = std::strtod(vt.c_str(), nullptr) != 0 ? 1 : 0;
        } else if (t && std::strcmp(t, "e") == 0) {
            cell->kind = XLC_ERROR;
            cell->num = xl_error_code(vt.c_str());
        } else {
            cell->kind = XLC_NUMBER;
            cell->num = std::strtod(vt.c_str(), nullptr);
        }
    }
    return 0;
}

// A relationship part: id -> target.
std::map<std::string, std::string> xr_rels(const std::string &bytes, std::map<std::string, std::string> *types)
{
    std::map<std::string, std::string> out;
    xml_doc doc;
    if (xr_parse(bytes, &doc) == 0)
        for (xml_node *top = doc.top; top; top = top->next)
            if (xr_is(top, "Relationships"))
                for (const xml_node *c = top->child; c; c = c->next)
                    if (xr_is(c, "Relationship")) {
                        const char *id = xr_attr(c, "Id"), *tg = xr_attr(c, "Target"), *ty = xr_attr(c, "Type");
                        if (!id || !tg) continue;
                        out[id] = tg;
                        if (ty && types) {
                            const char *slash = std::strrchr(ty, '/');
                            (*types)[slash ? slash + 1 : ty] = tg;
                        }
                    }
    xml_doc_free(&doc);
    return out;
}

// A target relative to the folder of the part that names it.
std::string xr_resolve(const std::string &folder, const std::string &target)
{
    if (!target.empty() && target[0] == '/') return target.substr(1);
    std::string base = folder;
    std::string t = target;
    while (t.compare(0, 3, "../") == 0) {
        t.erase(0, 3);
        const size_t k = base.find_last_of('/', base.size() >= 2 ? base.size() - 2 : 0);
        base = k == std::string::npos ? std::string() : base.substr(0, k + 1);
    }
    return base + t;
}

void xr_styles(xl_book *b, const std::string &bytes)
{
    xml_doc doc;
    if (xr_parse(bytes, &doc) != 0) {
        xml_doc_free(&doc);
        return;
    }
    const xml_node *root = nullptr;
    for (xml_node *top = doc.top; top; top = top->next)
        if (xr_is(top, "styleSheet")) root = top;
    std::vector<xl_font> fonts;
    struct fill { int32_t pattern = 0, fg = XL_COLOR_AUTO, bg = XL_COLOR_AUTO; };
    std::vector<fill> fills;
    struct border { int32_t style[5] = {0, 0, 0, 0, 0}, color[5] = {8, 8, 8, 8, 8}; int32_t diag = 0; };
    std::vector<border> borders;
    if (const xml_node *nf = xr_child(root, "numFmts"))
        for (const xml_node *c = nf->child; c; c = c->next)
            if (xr_is(c, "numFmt")) {
                const char *code = xr_attr(c, "formatCode");
                const int32_t id = xr_int(c, "numFmtId", -1);
                if (code && id >= 0) b->numfmts[id] = code;
            }
    if (const xml_node *fs = xr_child(root, "fonts"))
        for (const xml_node *c = fs->child; c; c = c->next) {
            if (!xr_is(c, "font")) continue;
            xl_font f;
            f.bold = f.italic = f.strike = false;
            for (const xml_node *p = c->child; p; p = p->next) {
                if (xr_is(p, "b")) f.bold = xr_flag(p, "val", true);
                else if (xr_is(p, "i")) f.italic = xr_flag(p, "val", true);
                else if (xr_is(p, "strike")) f.strike = xr_flag(p, "val", true);
                else if (xr_is(p, "u")) {
                    const char *v = xr_attr(p, "val");
                    f.underline = !v || std::strcmp(v, "single") == 0 ? 1
                                  : std::strcmp(v, "double") == 0     ? 2
                                  : std::strcmp(v, "singleAccounting") == 0 ? 33
                                  : std::strcmp(v, "doubleAccounting") == 0 ? 34
                                                                            : 0;
                } else if (xr_is(p, "vertAlign")) {
                    const char *v = xr_attr(p, "val");
                    f.script = v && std::strcmp(v, "superscript") == 0 ? 1 : v && std::strcmp(v, "subscript") == 0 ? 2 : 0;
                } else if (xr_is(p, "sz")) f.size = xr_num(p, "val", 11);
                else if (xr_is(p, "color")) f.color = xr_color(p, 8);
                else if (xr_is(p, "name")) {
                    if (const char *v = xr_attr(p, "val")) f.name = v;
                }
            }
            fonts.push_back(f);
        }
    if (const xml_node *fs = xr_child(root, "fills"))
        for (const xml_node *c = fs->child; c; c = c->next) {
            if (!xr_is(c, "fill")) continue;
            fill f;
            if (const xml_node *p = xr_child(c, "patternFill")) {
                const char *t = xr_attr(p, "patternType");
                f.pattern = t ? xl_code_of(xl_fill_words, XL_FILL_N, t) : 0;
                if (f.pattern < 0) f.pattern = 0;
                f.fg = xr_color(xr_child(p, "fgColor"), XL_COLOR_AUTO);
                f.bg = xr_color(xr_child(p, "bgColor"), XL_COLOR_AUTO);
            }
            fills.push_back(f);
        }
    if (const xml_node *bs = xr_child(root, "borders"))
        for (const xml_node *c = bs->child; c; c = c->next) {
            if (!xr_is(c, "border")) continue;
            border d;
            static const char *const sides[5] = {"left", "right", "top", "bottom", "diagonal"};
            for (int s = 0; s < 5; ++s) {
                const xml_node *p = xr_child(c, sides[s]);
                if (!p && s == 0) p = xr_child(c, "start");
                if (!p && s == 1) p = xr_child(c, "end");
                if (!p) continue;
                const char *st = xr_attr(p, "style");
                d.style[s] = st ? xl_code_of(xl_border_words, XL_BORDER_N, st) : 0;
                if (d.style[s] < 0) d.style[s] = 0;
                d.color[s] = xr_color(xr_child(p, "color"), 8);
            }
            d.diag = (xr_flag(c, "diagonalDown", false) ? 1 : 0) | (xr_flag(c, "diagonalUp", false) ? 2 : 0);
            borders.push_back(d);
        }
    if (!fonts.empty()) b->fonts = fonts;
    if (const xml_node *xs = xr_child(root, "cellXfs")) {
        b->formats.clear();
        for (const xml_node *c = xs->child; c; c = c->next) {
            if (!xr_is(c, "xf")) continue;
            xl_format f;
            f.numfmt = xr_int(c, "numFmtId", 0);
            f.font = xr_int(c, "fontId", 0);
            if (f.font < 0 || f.font >= static_cast<int32_t>(b->fonts.size())) f.font = 0;
            const int32_t fi = xr_int(c, "fillId", 0);
            if (fi >= 0 && fi < static_cast<int32_t>(fills.size()))
                f.fill_pattern = fills[fi].pattern, f.fill_fg = fills[fi].fg, f.fill_bg = fills[fi].bg;
            if (f.fill_pattern == 17 && fi == 1) f.fill_pattern = 0;   // the reserved gray fill
            const int32_t bi = xr_int(c, "borderId", 0);
            if (bi >= 0 && bi < static_cast<int32_t>(borders.size())) {
                for (int s = 0; s < 4; ++s) f.border[s] = borders[bi].style[s], f.border_color[s] = borders[bi].color[s];
                f.diag_style = borders[bi].style[4];
                f.diag_color = borders[bi].color[4];
                f.diag = borders[bi].diag;
            }
            if (const xml_node *a = xr_child(c, "alignment")) {
                if (const char *h = xr_attr(a, "horizontal")) f.halign = std::max(0, xl_code_of(xl_halign_words, XL_HALIGN_N, h));
                if (const char *v = xr_attr(a, "vertical")) {
                    const int32_t k = xl_code_of(xl_valign_words, XL_VALIGN_N, v);
                    f.valign = k < 0 ? 2 : k;
                }
                f.wrap = xr_flag(a, "wrapText", false);
                f.shrink = xr_flag(a, "shrinkToFit", false);
                f.rotation = xr_int(a, "textRotation", 0);
                f.indent = xr_int(a, "indent", 0);
            }
            if (const xml_node *p = xr_child(c, "protection")) {
                f.locked = xr_flag(p, "locked", true);
                f.hidden = xr_flag(p, "hidden", false);
            }
            b->formats.push_back(f);
        }
        if (b->formats.empty()) b->formats.push_back(xl_format{});
    }
    xml_doc_free(&doc);
}

int xr_sheet(xr_load *L, const std::string &bytes)
{
    xml_doc doc;
    int rc = xml_on_element(&doc, "row", xr_on_row);
    if (rc == 0) rc = xml_on_element(&doc, "x:row", xr_on_row);
    L->next_row = 0;
    if (rc == 0) rc = xr_parse(bytes, &doc);
    if (rc == 0) {
        const xml_node *root = nullptr;
        for (xml_node *top = doc.top; top; top = top->next)
            if (xr_is(top, "worksheet")) root = top;
        if (const xml_node *views = xr_child(root, "sheetViews"))
            if (const xml_node *v = xr_child(views, "sheetView")) L->sheet->gridlines = xr_flag(v, "showGridLines", true);
        if (const xml_node *cols = xr_child(root, "cols"))
            for (const xml_node *c = cols->child; c; c = c->next) {
                if (!xr_is(c, "col")) continue;
                // Columns from 1; a range that starts past the sheet's
                // last column sets none.
                const int64_t first = int64_t{xr_int(c, "min", 1)} - 1;
                const int64_t last = xr_attr(c, "max") ? int64_t{xr_int(c, "max", 0)} - 1 : first;
                if (first < 0 || last < first || first >= XL_MAX_COLS) continue;
                xl_colinfo ci;
                ci.first = static_cast<int32_t>(first);
                ci.last = static_cast<int32_t>(std::min<int64_t>(last, XL_MAX_COLS - 1));
                ci.width = xr_num(c, "width", -1);
                ci.fmt = xr_int(c, "style", -1);
                ci.hidden = xr_flag(c, "hidden", false);
                L->sheet->cols.push_back(ci);
            }
        if (const xml_node *mc = xr_child(root, "mergeCells"))
            for (const xml_node *c = mc->child; c; c = c->next) {
                if (!xr_is(c, "mergeCell")) continue;
                const char *ref = xr_attr(c, "ref");
                if (!ref) continue;
                std::string s = ref;
                const size_t k = s.find(':');
                xl_merge m;
                if (k == std::string::npos) continue;
                if (!xl_parse_ref(s.substr(0, k).c_str(), &m.r1, &m.c1) ||
                    !xl_parse_ref(s.substr(k + 1).c_str(), &m.r2, &m.c2))
                    continue;
                L->sheet->merges.push_back(m);
            }
    }
    xml_doc_free(&doc);
    if (L->bad) return 1;
    return rc;
}


// The shared-string part into L->strings; 0, or 1 with the reason.
int xr_shared_strings(xr_load *L, const std::string &bytes, std::string *err)
{
    xml_doc sdoc;
    int src = xml_on_element(&sdoc, "si", xr_on_si);
    if (src == 0) src = xr_parse(bytes, &sdoc);
    xml_doc_free(&sdoc);
    if (L->no_memory) *err = XL_NO_MEMORY;
    else if (!L->tree_over.empty()) *err = xr_tree_reason(*L);
    else if (src != 0) *err = "the shared strings part is not well-formed";
    return L->no_memory || src != 0 ? 1 : 0;
}

// One sheet part into L->sheet; 0, or 1 with the reason.
int xr_sheet_part(xr_load *L, const std::string &name, const std::string &bytes, std::string *err)
{
    const int rc = xr_sheet(L, bytes);
    if (L->no_memory) *err = XL_NO_MEMORY;
    else if (!L->tree_over.empty()) *err = xr_tree_reason(*L);
    else if (rc != 0) *err = "sheet \"" + name + "\" is not well-formed";
    return L->no_memory || rc != 0 ? 1 : 0;
}

// The kind of picture bytes (0 png, 1 jpeg, 2 gif; -1 none of them) and
// their size in pixels when the header gives it.
int32_t xr_picture_kind(const std::string &b, int32_t *w, int32_t *h)
{
    auto u8 = [&](size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
    *w = *h = 0;
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        *w = static_cast<int32_t>(u8(16) << 24 | u8(17) << 16 | u8(18) << 8 | u8(19));
        *h = static_cast<int32_t>(u8(20) << 24 | u8(21) << 16 | u8(22) << 8 | u8(23));
        return 0;
    }
    if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
        *w = static_cast<int32_t>(u8(6) | u8(7) << 8);
        *h = static_cast<int32_t>(u8(8) | u8(9) << 8);
        return 2;
    }
    if (b.size() >= 4 && u8(0) == 0xFF && u8(1) == 0xD8) {
        for (size_t i = 2; i + 9 < b.size();) {
            if (u8(i) != 0xFF) return 1;
            const unsigned m = u8(i + 1);
            const size_t len = u8(i + 2) << 8 | u8(i + 3);
            if ((m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) ||
                (m >= 0xCD && m <= 0xCF)) {
                *h = static_cast<int32_t>(u8(i + 5) << 8 | u8(i + 6));
                *w = static_cast<int32_t>(u8(i + 7) << 8 | u8(i + 8));
                return 1;
            }
            if (len < 2) return 1;
            i += 2 + len;
        }
        return 1;
    }
    return -1;
}

// Pictures anchored on a sheet: its drawing part, the anchors' cells and
// sizes, and the media they show (each file taken once into the book).
void xr_drawing(xr_member_reader *z, xl_book *b, xl_sheet *sheet, const std::string &sheet_path,
                std::map<std::string, int32_t> *media)
{
    const size_t slash = sheet_path.rfind('/');
    const std::string folder = sheet_path.substr(0, slash + 1);
    std::string bytes;
    if (!z->get(folder + "_rels/" + sheet_path.substr(slash + 1) + ".rels", &bytes)) return;
    std::map<std::string, std::string> types;
    xr_rels(bytes, &types);
    if (!types.count("drawing")) return;
    const std::string dpath = xr_resolve(folder, types["drawing"]);
    const size_t ds = dpath.rfind('/');
    const std::string dfolder = dpath.substr(0, ds + 1);
    std::map<std::string, std::string> drels;
    if (z->get(dfolder + "_rels/" + dpath.substr(ds + 1) + ".rels", &bytes)) drels = xr_rels(bytes, nullptr);
    if (!z->get(dpath, &bytes)) return;
    xml_doc doc;
    if (xr_parse(bytes, &doc) == 0)
        for (xml_node *top = doc.top; top; top = top->next) {
            if (!xr_is(top, "wsDr")) continue;
            for (const xml_node *an = top->child; an; an = an->next) {
                if (!xr_is(an, "oneCellAnchor") && !xr_is(an, "twoCellAnchor") && !xr_is(an, "absoluteAnchor")) continue;
                const xml_node *from = xr_child(an, "from");
                const xml_node *pic = xr_child(an, "pic");
                const xml_node *fill = pic ? xr_child(pic, "blipFill") : nullptr;
                const xml_node *blip = fill ? xr_child(fill, "blip") : nullptr;
                const char *embed = blip ? xr_attr(blip, "r:embed") : nullptr;
                if (!embed || !drels.count(embed)) continue;
                const std::string mpath = xr_resolve(dfolder, drels[embed]);
                int32_t id;
                auto it = media->find(mpath);
                if (it != media->end()) id = it->second;
                else {
                    xl_picture p;
                    if (!z->get(mpath, &p.bytes)) continue;
                    p.type = xr_picture_kind(p.bytes, &p.width, &p.height);
                    if (p.type < 0) continue;
                    b->pictures.push_back(std::move(p));
                    id = static_cast<int32_t>(b->pictures.size()) - 1;
                    media->emplace(mpath, id);
                }
                xl_placement pl;
                pl.picture = id;
                if (from) {
                    const xml_node *c = xr_child(from, "col"), *r = xr_child(from, "row");
                    pl.col = c ? std::atoi(xml_node_text(c, 32).c_str()) : 0;
                    pl.row = r ? std::atoi(xml_node_text(r, 32).c_str()) : 0;
                }
                const xml_node *ext = xr_child(an, "ext");
                if (!ext)
                    if (const xml_node *sp = xr_child(pic, "spPr"))
                        if (const xml_node *xf = xr_child(sp, "xfrm")) ext = xr_child(xf, "ext");
                // Sizes in EMU, 9,525 to the pixel.
                pl.width = ext ? xr_int(ext, "cx", 0) / 9525 : b->pictures[id].width;
                pl.height = ext ? xr_int(ext, "cy", 0) / 9525 : b->pictures[id].height;
                sheet->pictures.push_back(pl);
            }
        }
    xml_doc_free(&doc);
}

}  // namespace

int xl_xlsx_load(xl_book *b, const char *path, std::string *err)
{
    xl_book_init(b, true);
    xr_member_reader z;
    bool irregular = false;
    z.uf = zip_open_regular(path, nullptr, &irregular);
    struct stat st{};
    if (z.uf && stat(path, &st) == 0) z.archive = static_cast<uint64_t>(st.st_size);
    if (!z.uf) {
        *err = irregular ? "the file is not a regular file" : "the file is not an .xlsx workbook (no zip archive)";
        return 1;
    }
    int rc = 1;
    std::string bytes;
    std::string wb_path = "xl/workbook.xml";
    xr_load L;
    L.book = b;
    xl_budget_start(&L.budget);
    z.room = L.budget.room;
    L.tree_max = static_cast<size_t>(std::min<uint64_t>(xr_tree_bound(z.archive, L.budget.room), SIZE_MAX));
    // The Break polls of the read run window messages, and a window may
    // read a workbook of its own meanwhile: that read gives the outer one
    // back its state.
    xr_load *const outer = xr_cur;
    const std::string outer_part = xr_last_part;
    xr_cur = &L;
    if (z.get("_rels/.rels", &bytes)) {
        std::map<std::string, std::string> types;
        xr_rels(bytes, &types);
        if (types.count("officeDocument")) wb_path = xr_resolve("", types["officeDocument"]);
    }
    const std::string folder = wb_path.substr(0, wb_path.rfind('/') + 1);
    std::map<std::string, std::string> types, rels;
    struct sheet_ref { std::string name, rid; };
    std::vector<sheet_ref> refs;
    std::map<std::string, int32_t> media;
    xml_doc wdoc;
    if (!z.get(wb_path, &bytes)) {
        *err = z.why.empty() ? "the archive holds no workbook part" : z.why;
        goto done;
    }
    if (!L.tree_over.empty()) {
        *err = xr_tree_reason(L);
        goto done;
    }
    if (xr_parse(bytes, &wdoc) != 0) {
        xml_doc_free(&wdoc);
        *err = L.tree_over.empty() ? "the workbook part is not well-formed" : xr_tree_reason(L);
        goto done;
    }
    for (xml_node *top = wdoc.top; top; top = top->next) {
        if (!xr_is(top, "workbook")) continue;
        if (const xml_node *pr = xr_child(top, "workbookPr")) b->date1904 = xr_flag(pr, "date1904", false);
        if (const xml_node *bv = xr_child(top, "bookViews"))
            if (const xml_node *v = xr_child(bv, "workbookView")) b->active = xr_int(v, "activeTab", 0);
        if (const xml_node *ss = xr_child(top, "sheets"))
            for (const xml_node *c = ss->child; c; c = c->next)
                if (xr_is(c, "sheet")) {
                    const char *nm = xr_attr(c, "name"), *id = xr_attr(c, "r:id");
                    if (!id) id = xr_attr(c, "id");
                    refs.push_back({nm ? nm : "", id ? id : ""});
                }
    }
    xml_doc_free(&wdoc);
    if (z.get(folder + "_rels/" + wb_path.substr(folder.size()) + ".rels", &bytes)) rels = xr_rels(bytes, &types);
    if (types.count("styles") && z.get(xr_resolve(folder, types["styles"]), &bytes)) xr_styles(b, bytes);
    if (!L.tree_over.empty()) {
        *err = xr_tree_reason(L);
        goto done;
    }
    if (types.count("sharedStrings")) {
        if (!z.get(xr_resolve(folder, types["sharedStrings"]), &bytes) && !z.why.empty()) {
            *err = z.why;
            goto done;
        }
        if (!bytes.empty() && xr_shared_strings(&L, bytes, err) != 0) goto done;
    }
    // Each sheet has a part of its own: sheets naming one part would make
    // its cells count many times over.
    {
        std::map<std::string, const std::string *> seen;
        for (const auto &r : refs) {
            auto it = rels.find(r.rid);
            if (it == rels.end()) continue;
            auto [at, fresh] = seen.emplace(xr_resolve(folder, it->second), &r.name);
            if (!fresh) {
                *err = "sheets \"" + *at->second + "\" and \"" + r.name + "\" name the same part";
                goto done;
            }
        }
    }
    for (const auto &r : refs) {
        b->sheets.emplace_back();
        L.sheet = &b->sheets.back();
        L.sheet->name = r.name;
        auto it = rels.find(r.rid);
        if (it == rels.end()) continue;   // a sheet without a part (a chart sheet): empty
        const std::string part = xr_resolve(folder, it->second);
        if (!z.get(part, &bytes)) {
            // A part named and missing is an empty sheet; one present that
            // cannot be read whole fails the load.
            if (z.why.empty()) continue;
            *err = z.why;
            goto done;
        }
        if (xr_sheet_part(&L, r.name, bytes, err) != 0) goto done;
        xr_drawing(&z, b, L.sheet, part, &media);
        if (!L.tree_over.empty()) {
            *err = xr_tree_reason(L);
            goto done;
        }
    }
    if (b->active < 0 || b->active >= static_cast<int32_t>(b->sheets.size())) b->active = 0;
    rc = 0;
done:
    xr_cur = outer;
    xr_last_part = outer_part;
    unzClose(z.uf);
    z.uf = nullptr;
    if (rc != 0) {
        const std::string keep = *err;
        xl_book_init(b, true);
        b->last_error = keep;
    }
    return rc;
}

int xl_xlsx_parse_parts(xl_book *b, const std::string &shared_strings, const std::string &sheet, std::string *err)
{
    xl_book_init(b, true);
    xr_load L;
    L.book = b;
    xl_budget_start(&L.budget);
    L.tree_max = static_cast<size_t>(std::min<uint64_t>(xr_tree_bound(0, L.budget.room), SIZE_MAX));
    xr_load *const outer = xr_cur;
    const std::string outer_part = xr_last_part;
    xr_cur = &L;
    xr_last_part = "xl/sharedStrings.xml";
    int rc = shared_strings.empty() ? 0 : xr_shared_strings(&L, shared_strings, err);
    xr_last_part = "xl/worksheets/sheet1.xml";
    if (rc == 0) {
        b->sheets.emplace_back();
        L.sheet = &b->sheets.back();
        L.sheet->name = "Sheet1";
        rc = xr_sheet_part(&L, L.sheet->name, sheet, err);
    }
    xr_cur = outer;
    xr_last_part = outer_part;
    if (rc != 0) xl_book_init(b, true);
    return rc;
}

int32_t xl_picture_kind(const std::string &bytes, int32_t *width, int32_t *height)
{
    return xr_picture_kind(bytes, width, height);
}
