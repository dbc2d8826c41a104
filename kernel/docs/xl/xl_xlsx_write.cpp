// The .xlsx writer of the workbook model: each part is built as text and
// stored deflated in a zip archive by minizip; the archive is written
// beside the target and renamed over it.
#include <minizip/zip.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/docs/xl/xl_xlsx_words.h"
#include "kernel/interp/core/files/file_open.h"

// Appends the letters of a zero-based column. They are found last letter first, so buf is emptied
// backwards. Column 26 starts with c = 27, gives A and c = 1, then A and c = 0: "AA"; column 701
// gives "ZZ". A negative column appends nothing.
void xl_col_name(int32_t col, std::string *out)
{
    char buf[8];
    int n = 0;
    // Widened before the add, so the largest int32_t does not overflow. Seven letters are enough
    // for an int32_t column, so the n < 7 bound cuts no name.
    int64_t c = static_cast<int64_t>(col) + 1;
    while (c > 0 && n < 7) {
        const int64_t r = (c - 1) % 26;
        buf[n++] = static_cast<char>('A' + r);
        c = (c - 1) / 26;
    }
    while (n > 0) out->push_back(buf[--n]);
}

namespace {

const char XL_HEAD[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char XL_NS_MAIN[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char XL_NS_REL[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Appends text with the XML specials escaped; control bytes that XML 1.0
// cannot hold are dropped (tab and newline stay, a carriage return is
// written as a reference), and bytes that are no UTF-8, like the two
// non-characters U+FFFE and U+FFFF, are written as U+FFFD.
void xw_text(std::string *o, const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // xl_utf8_next has to move i past the bytes it read, since this path skips the ++i
            // below.
            const uint32_t u = xl_utf8_next(s, &i);
            xl_utf8_put(o, u == 0xFFFE || u == 0xFFFF ? 0xFFFD : u);
            continue;
        }
        ++i;
        switch (c) {
        case '&': o->append("&amp;"); break;
        case '<': o->append("&lt;"); break;
        case '>': o->append("&gt;"); break;
        case '"': o->append("&quot;"); break;
        // A reference, as a reader turns the byte itself into a line feed.
        case '\r': o->append("&#13;"); break;
        default:
            if (c < 32 && c != 9 && c != 10) break;
            o->push_back(static_cast<char>(c));
        }
    }
}

// Writes the shortest decimal text that reads back as the same double, with a dot whatever the
// locale. An infinity or NaN would come out as a word, so the cell code tests for them before the
// call.
void xw_num(std::string *o, double x)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    o->append(buf, r.ptr);
}

void xw_int(std::string *o, int64_t x)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, x);
    o->append(buf, r.ptr);
}

void xw_attr(std::string *o, const char *name, int64_t x)
{
    o->push_back(' ');
    o->append(name);
    o->append("=\"");
    xw_int(o, x);
    o->push_back('"');
}

void xw_attr_num(std::string *o, const char *name, double x)
{
    o->push_back(' ');
    o->append(name);
    o->append("=\"");
    xw_num(o, x);
    o->push_back('"');
}

// The value goes through xw_text, so a quote inside it is escaped and cannot end the attribute
// early. The name is written as it stands.
void xw_attr_text(std::string *o, const char *name, const std::string &v)
{
    o->push_back(' ');
    o->append(name);
    o->append("=\"");
    xw_text(o, v);
    o->push_back('"');
}

// From XL_RGB_BASE up, a color is a 24-bit RGB value added to the base: base + 0x3366FF is written
// as FF3366FF, the leading FF being the opaque alpha. Below the base it is a palette index from 0
// to 64; another value, a negative one included, becomes XL_COLOR_AUTO.
void xw_color(std::string *o, const char *elem, int32_t color)
{
    o->append("<").append(elem);
    if (color >= XL_RGB_BASE) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "FF%06X", static_cast<unsigned>(color - XL_RGB_BASE) & 0xFFFFFFu);
        o->append(" rgb=\"").append(buf).append("\"");
    } else {
        xw_attr(o, "indexed", color >= 0 && color <= 64 ? color : XL_COLOR_AUTO);
    }
    o->append("/>");
}

// Takes a zero-based row and column and appends an A1 reference: row 9, column 27 gives AB10.
void xw_ref(std::string *o, int32_t row, int32_t col)
{
    xl_col_name(col, o);
    xw_int(o, static_cast<int64_t>(row) + 1);
}

std::string xw_workbook(const xl_book *b)
{
    std::string o = XL_HEAD;
    o.append("<workbook xmlns=\"").append(XL_NS_MAIN).append("\" xmlns:r=\"").append(XL_NS_REL).append("\">");
    o.append("<workbookPr");
    if (b->date1904) o.append(" date1904=\"1\"");
    o.append("/><bookViews><workbookView");
    // A reader assumes tab 0 when the attribute is absent, so it is written only for a later tab.
    // An index outside the sheets is left out too.
    if (b->active > 0 && b->active < static_cast<int32_t>(b->sheets.size())) xw_attr(&o, "activeTab", b->active);
    o.append("/></bookViews><sheets>");
    for (size_t i = 0; i < b->sheets.size(); ++i) {
        o.append("<sheet");
        xw_attr_text(&o, "name", b->sheets[i].name);
        xw_attr(&o, "sheetId", static_cast<int64_t>(i) + 1);
        // This id must be the one xw_workbook_rels gives the worksheet at the same position, so
        // both loops have to number alike.
        o.append(" r:id=\"rId").append(std::to_string(i + 1)).append("\"/>");
    }
    o.append("</sheets></workbook>");
    return o;
}

std::string xw_workbook_rels(const xl_book *b)
{
    std::string o = XL_HEAD;
    o.append("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    const size_t n = b->sheets.size();
    for (size_t i = 0; i < n; ++i)
        o.append("<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + XL_NS_REL +
                 "/worksheet\" Target=\"worksheets/sheet" + std::to_string(i + 1) + ".xml\"/>");
    // Styles and shared strings take the two ids after the sheets: with 3 sheets they are rId4 and
    // rId5, clear of rId1 to rId3.
    o.append("<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" + XL_NS_REL +
             "/styles\" Target=\"styles.xml\"/>");
    o.append("<Relationship Id=\"rId" + std::to_string(n + 2) + "\" Type=\"" + XL_NS_REL +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/>");
    o.append("</Relationships>");
    return o;
}

// A part gets its type from its extension unless an Override names it. Pictures and relationship
// parts rely on the extension, so the picture extensions declared here must cover what
// xw_picture_ext returns.
std::string xw_content_types(const xl_book *b)
{
    std::string o = XL_HEAD;
    o.append("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    o.append("<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"jpeg\" "
             "ContentType=\"image/jpeg\"/><Default Extension=\"gif\" ContentType=\"image/gif\"/>");
    for (size_t i = 0; i < b->sheets.size(); ++i) {
        o.append("<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
        // The same test as in xl_xlsx_save, which stores a drawing part only for a sheet with
        // pictures. The two must stay alike, so that no Override names a part that is not in the
        // archive.
        if (!b->sheets[i].pictures.empty())
            o.append("<Override PartName=\"/xl/drawings/drawing" + std::to_string(i + 1) +
                     ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>");
    }
    o.append("<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
             "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
             "</Types>");
    return o;
}

const char XL_ROOT_RELS[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

// Cells, rows and columns carry an index into b->formats as their style, so cellXfs holds one xf
// for each format in the same order. Fonts are shared by index, while fills and borders are
// written per format, without merging equal ones. The sections follow the order the schema fixes.
std::string xw_styles(const xl_book *b)
{
    std::string o = XL_HEAD;
    o.append("<styleSheet xmlns=\"").append(XL_NS_MAIN).append("\">");
    if (!b->numfmts.empty()) {
        o.append("<numFmts");
        xw_attr(&o, "count", static_cast<int64_t>(b->numfmts.size()));
        o.append(">");
        for (const auto &[id, text] : b->numfmts) {
            o.append("<numFmt");
            // The id is written as the model holds it, not renumbered, since the xf entries below
            // quote numfmt unchanged.
            xw_attr(&o, "numFmtId", id);
            xw_attr_text(&o, "formatCode", text);
            o.append("/>");
        }
        o.append("</numFmts>");
    }
    o.append("<fonts");
    xw_attr(&o, "count", static_cast<int64_t>(b->fonts.size()));
    o.append(">");
    for (const auto &f : b->fonts) {
        o.append("<font>");
        if (f.bold) o.append("<b/>");
        if (f.italic) o.append("<i/>");
        if (f.strike) o.append("<strike/>");
        if (f.underline == 1) o.append("<u/>");
        else if (f.underline == 2) o.append("<u val=\"double\"/>");
        else if (f.underline == 33) o.append("<u val=\"singleAccounting\"/>");
        else if (f.underline == 34) o.append("<u val=\"doubleAccounting\"/>");
        if (f.script == 1) o.append("<vertAlign val=\"superscript\"/>");
        else if (f.script == 2) o.append("<vertAlign val=\"subscript\"/>");
        o.append("<sz");
        xw_attr_num(&o, "val", f.size);
        o.append("/>");
        xw_color(&o, "color", f.color);
        o.append("<name");
        xw_attr_text(&o, "val", f.name);
        o.append("/></font>");
    }
    o.append("</fonts>");
    // Fill and border 0 (and fill 1, the reserved gray pattern) are the
    // plain ones; format k > 0 has fill k + 1 and border k.
    const size_t nf = b->formats.size();
    o.append("<fills");
    // Two fixed fills plus one for each format after the first: 3 formats give 4 fills, numbered 0
    // to 3, with formats 1 and 2 on fills 2 and 3.
    xw_attr(&o, "count", static_cast<int64_t>(nf + 1));
    o.append("><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>");
    for (size_t k = 1; k < nf; ++k) {
        const xl_format &f = b->formats[k];
        o.append("<fill><patternFill patternType=\"").append(xl_fill_word(f.fill_pattern)).append("\"");
        if (f.fill_pattern == 0) o.append("/></fill>");
        else {
            o.append(">");
            xw_color(&o, "fgColor", f.fill_fg);
            xw_color(&o, "bgColor", f.fill_bg);
            o.append("</patternFill></fill>");
        }
    }
    o.append("</fills><borders");
    xw_attr(&o, "count", static_cast<int64_t>(nf));
    o.append(">");
    // This order is both that of the indexes into border and border_color and the one the schema
    // wants inside a border element.
    static const char *const sides[4] = {"left", "right", "top", "bottom"};
    for (size_t k = 0; k < nf; ++k) {
        const xl_format &f = b->formats[k];
        o.append("<border");
        // Two separate bits: 1 is the line going down, 2 the line going up, so 3 draws both. They
        // share the one diagonal element below and so have one style and one color.
        if (f.diag & 1) o.append(" diagonalDown=\"1\"");
        if (f.diag & 2) o.append(" diagonalUp=\"1\"");
        o.append(">");
        for (int s = 0; s < 4; ++s) {
            o.append("<").append(sides[s]);
            if (f.border[s] == 0) {
                o.append("/>");
                continue;
            }
            o.append(" style=\"").append(xl_border_word(f.border[s])).append("\">");
            xw_color(&o, "color", f.border_color[s]);
            o.append("</").append(sides[s]).append(">");
        }
        if (f.diag_style == 0) o.append("<diagonal/>");
        else {
            o.append("<diagonal style=\"").append(xl_border_word(f.diag_style)).append("\">");
            xw_color(&o, "color", f.diag_color);
            o.append("</diagonal>");
        }
        o.append("</border>");
    }
    o.append("</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
             "</cellStyleXfs><cellXfs");
    xw_attr(&o, "count", static_cast<int64_t>(nf));
    o.append(">");
    for (size_t k = 0; k < nf; ++k) {
        const xl_format &f = b->formats[k];
        o.append("<xf");
        xw_attr(&o, "numFmtId", f.numfmt);
        // A font index outside the font table would refer to nothing, so font 0 stands in for it.
        xw_attr(&o, "fontId", f.font >= 0 && f.font < static_cast<int32_t>(b->fonts.size()) ? f.font : 0);
        xw_attr(&o, "fillId", k == 0 ? 0 : static_cast<int64_t>(k) + 1);
        xw_attr(&o, "borderId", static_cast<int64_t>(k));
        o.append(" xfId=\"0\"");
        if (f.numfmt != 0) o.append(" applyNumberFormat=\"1\"");
        o.append(" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\" applyProtection=\"1\">");
        o.append("<alignment");
        // Horizontal code 0 (general) and vertical code 2 (bottom) are what a reader assumes when
        // the attribute is absent, so they are not written.
        if (f.halign != 0) o.append(" horizontal=\"").append(xl_halign_word(f.halign)).append("\"");
        if (f.valign != 2) o.append(" vertical=\"").append(xl_valign_word(f.valign)).append("\"");
        if (f.wrap) o.append(" wrapText=\"1\"");
        if (f.rotation != 0) xw_attr(&o, "textRotation", f.rotation);
        if (f.indent != 0) xw_attr(&o, "indent", f.indent);
        if (f.shrink) o.append(" shrinkToFit=\"1\"");
        o.append("/><protection");
        // Written both ways, because a missing locked attribute means locked.
        o.append(f.locked ? " locked=\"1\"" : " locked=\"0\"");
        if (f.hidden) o.append(" hidden=\"1\"");
        o.append("/></xf>");
    }
    o.append("</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
             "</styleSheet>");
    return o;
}

// The shared string table, filled while the sheets are written. The texts "a", "b", "a" get the
// indexes 0, 1, 0 and leave uses at 3 and order with 2 entries.
struct xw_strings {
    std::unordered_map<std::string, int64_t> index;
    // Points at the keys held by index. An unordered_map keeps its nodes in place when it
    // rehashes, so the pointers last while the table grows. Erasing a key would leave one
    // dangling, and a copy of the struct would still point into the first one's map.
    std::vector<const std::string *> order;
    int64_t uses = 0;
    int64_t of(const std::string &s)
    {
        ++uses;
        // The next free index is offered with the insert and ignored when the string is already
        // there, so order[k] is the text with index k.
        auto [it, fresh] = index.emplace(s, static_cast<int64_t>(order.size()));
        if (fresh) order.push_back(&it->first);
        return it->second;
    }
};

std::string xw_shared_strings(const xw_strings &ss)
{
    std::string o = XL_HEAD;
    o.append("<sst xmlns=\"").append(XL_NS_MAIN).append("\"");
    // count takes in repeated uses by cells, while uniqueCount is the number of entries that
    // follow.
    xw_attr(&o, "count", ss.uses);
    xw_attr(&o, "uniqueCount", static_cast<int64_t>(ss.order.size()));
    o.append(">");
    for (const std::string *s : ss.order) {
        o.append("<si><t");
        // A reader may trim white space at the ends of the text unless told to preserve it. The
        // empty test comes first, since front and back need at least one character.
        const bool edge = !s->empty() && (s->front() == ' ' || s->back() == ' ' || s->front() == '\n' ||
                                          s->back() == '\n' || s->front() == '\t' || s->back() == '\t');
        if (edge) o.append(" xml:space=\"preserve\"");
        o.append(">");
        xw_text(&o, *s);
        o.append("</t></si>");
    }
    o.append("</sst>");
    return o;
}

// Replaces what out held with the whole worksheet part, and adds the text of its cells without a
// formula to ss, so the sheets must be done before xw_shared_strings runs. The elements follow the
// order the schema fixes: dimension, views, columns, data, merges, margins, drawing.
void xw_sheet(const xl_book *b, size_t si, xw_strings *ss, std::string *out)
{
    const xl_sheet &sh = b->sheets[si];
    std::string &o = *out;
    o = XL_HEAD;
    o.append("<worksheet xmlns=\"").append(XL_NS_MAIN).append("\" xmlns:r=\"").append(XL_NS_REL).append("\">");
    int32_t r0, r1, c0, c1;
    xl_used_area(&sh, &r0, &r1, &c0, &c1);
    // r1 and c1 are one past the last used row and column, hence the - 1 below. With no used rows
    // the dimension is left out.
    if (r1 > r0) {
        o.append("<dimension ref=\"");
        xw_ref(&o, r0, c0);
        o.push_back(':');
        xw_ref(&o, r1 - 1, c1 - 1);
        o.append("\"/>");
    }
    o.append("<sheetViews><sheetView");
    if (!sh.gridlines) o.append(" showGridLines=\"0\"");
    if (static_cast<int32_t>(si) == b->active) o.append(" tabSelected=\"1\"");
    o.append(" workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
    if (!sh.cols.empty()) {
        o.append("<cols>");
        for (const auto &c : sh.cols) {
            o.append("<col");
            // first and last are zero-based and both included: columns 0 to 2 are written as min 1
            // and max 3.
            xw_attr(&o, "min", static_cast<int64_t>(c.first) + 1);
            xw_attr(&o, "max", static_cast<int64_t>(c.last) + 1);
            // A negative width means none is set; 8.43 is then written without customWidth.
            xw_attr_num(&o, "width", c.width >= 0 ? c.width : 8.43);
            if (c.width >= 0) o.append(" customWidth=\"1\"");
            if (c.fmt > 0) xw_attr(&o, "style", c.fmt);
            if (c.hidden) o.append(" hidden=\"1\"");
            o.append("/>");
        }
        o.append("</cols>");
    }
    o.append("<sheetData>");
    for (const auto &[r, row] : sh.rows) {
        // A row with a height, a hidden flag or a format is written even without cells. Format 0
        // counts as set here, with a negative value for none, while a cell or column writes its
        // style only above 0, the one a reader assumes.
        const bool custom = row.height >= 0 || row.hidden || row.fmt >= 0;
        bool cells = false;
        for (const auto &c : row.cells) cells = cells || c.kind != XLC_EMPTY;
        if (!cells && !custom) continue;
        o.append("<row r=\"");
        xw_int(&o, static_cast<int64_t>(r) + 1);
        o.push_back('"');
        if (row.height >= 0) {
            xw_attr_num(&o, "ht", row.height);
            o.append(" customHeight=\"1\"");
        }
        if (row.hidden) o.append(" hidden=\"1\"");
        if (row.fmt >= 0) {
            xw_attr(&o, "s", row.fmt);
            o.append(" customFormat=\"1\"");
        }
        o.push_back('>');
        for (const auto &c : row.cells) {
            if (c.kind == XLC_EMPTY) continue;
            o.append("<c r=\"");
            xw_ref(&o, r, c.col);
            o.push_back('"');
            if (c.fmt > 0) xw_attr(&o, "s", c.fmt);
            // The start tag is still open here, so that a case can add its t attribute before
            // closing it. A number has none, being the default type.
            switch (c.kind) {
            case XLC_NUMBER:
                if (c.has_formula) o.append("><f>"), xw_text(&o, c.formula), o.append("</f><v>");
                else o.append("><v>");
                // to_chars would give inf or nan for such a value, so 0 is written in its place; a
                // formula in the cell is kept.
                if (std::isfinite(c.num)) xw_num(&o, c.num);
                else o.push_back('0');
                o.append("</v></c>");
                break;
            case XLC_STRING:
                // The text result of a formula stays in the cell as type str. Text without a
                // formula goes to the shared table, and the cell holds only its index.
                if (c.has_formula) {
                    o.append(" t=\"str\"><f>");
                    xw_text(&o, c.formula);
                    o.append("</f><v>");
                    xw_text(&o, c.str);
                    o.append("</v></c>");
                } else {
                    o.append(" t=\"s\"><v>");
                    xw_int(&o, ss->of(c.str));
                    o.append("</v></c>");
                }
                break;
            case XLC_BOOLEAN:
                o.append(" t=\"b\">");
                if (c.has_formula) o.append("<f>"), xw_text(&o, c.formula), o.append("</f>");
                o.append(c.num != 0 ? "<v>1</v></c>" : "<v>0</v></c>");
                break;
            case XLC_ERROR:
                o.append(" t=\"e\">");
                if (c.has_formula) o.append("<f>"), xw_text(&o, c.formula), o.append("</f>");
                // In an error cell num holds the error code: 7 is written as #DIV/0!, and a code
                // without a word of its own as #N/A.
                o.append("<v>").append(xl_error_word(static_cast<int32_t>(c.num))).append("</v></c>");
                break;
            default:
                // A blank cell; one with a formula whose value is not known
                // is written without a value, for the reader to compute.
                if (c.has_formula) o.append("><f>"), xw_text(&o, c.formula), o.append("</f></c>");
                else o.append("/>");
                break;
            }
        }
        o.append("</row>");
    }
    o.append("</sheetData>");
    if (!sh.merges.empty()) {
        o.append("<mergeCells");
        xw_attr(&o, "count", static_cast<int64_t>(sh.merges.size()));
        o.append(">");
        for (const auto &m : sh.merges) {
            o.append("<mergeCell ref=\"");
            // r2 and c2 are the last row and column of the merge itself, unlike the end of the
            // used area above, so nothing is subtracted.
            xw_ref(&o, m.r1, m.c1);
            o.push_back(':');
            xw_ref(&o, m.r2, m.c2);
            o.append("\"/>");
        }
        o.append("</mergeCells>");
    }
    o.append("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>");
    // rId1 is the only relationship xw_sheet_rels writes, and xl_xlsx_save stores that part under
    // the same test for pictures.
    if (!sh.pictures.empty()) o.append("<drawing r:id=\"rId1\"/>");
    o.append("</worksheet>");
}


// A type other than 1 or 2 counts as png. The media file name and the relationship to it both take
// their extension from here, so they agree.
const char *xw_picture_ext(int32_t type) { return type == 1 ? "jpeg" : type == 2 ? "gif" : "png"; }

// The drawing of a sheet's pictures, each anchored at its top-left cell
// with its size in EMU (9,525 a pixel); and its relationships to the media.
std::string xw_drawing(const xl_sheet &sh)
{
    std::string o = XL_HEAD;
    o.append("<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"")
        .append(XL_NS_REL)
        .append("\">");
    for (size_t k = 0; k < sh.pictures.size(); ++k) {
        const xl_placement &p = sh.pictures[k];
        // Widened before the multiplication: 100 pixels make 952,500, and in 32 bits a side past
        // about 225,000 pixels would overflow.
        const int64_t cx = static_cast<int64_t>(p.width) * 9525, cy = static_cast<int64_t>(p.height) * 9525;
        o.append("<xdr:oneCellAnchor><xdr:from><xdr:col>");
        // Anchor cells are zero-based in a drawing, so nothing is added here, unlike in xw_ref.
        xw_int(&o, p.col);
        o.append("</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>");
        xw_int(&o, p.row);
        o.append("</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext");
        xw_attr(&o, "cx", cx);
        xw_attr(&o, "cy", cy);
        o.append("/><xdr:pic><xdr:nvPicPr><xdr:cNvPr");
        // Shape ids must differ within a drawing. They run from 2 and are separate from the rId
        // numbers below, which run from 1.
        xw_attr(&o, "id", static_cast<int64_t>(k) + 2);
        o.append(" name=\"Picture ").append(std::to_string(k + 1)).append("\"/>");
        o.append("<xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill>"
                 "<a:blip r:embed=\"rId");
        xw_int(&o, static_cast<int64_t>(k) + 1);
        o.append("\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                 "<a:ext");
        xw_attr(&o, "cx", cx);
        xw_attr(&o, "cy", cy);
        o.append("/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/>"
                 "</xdr:oneCellAnchor>");
    }
    o.append("</xdr:wsDr>");
    return o;
}

// Writes one relationship for each placement, not for each picture: rId k + 1 matches the embed in
// xw_drawing, while the target takes the picture's index in the book. A picture placed twice on a
// sheet thus has two ids and one media file.
std::string xw_drawing_rels(const xl_book *b, const xl_sheet &sh)
{
    std::string o = XL_HEAD;
    o.append("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (size_t k = 0; k < sh.pictures.size(); ++k) {
        const int32_t pic = sh.pictures[k].picture;
        o.append("<Relationship Id=\"rId" + std::to_string(k + 1) + "\" Type=\"" + XL_NS_REL +
                 "/image\" Target=\"../media/image" + std::to_string(pic + 1) + "." +
                 xw_picture_ext(b->pictures[static_cast<size_t>(pic)].type) + "\"/>");
    }
    o.append("</Relationships>");
    return o;
}

// The target is relative to the folder of the sheet part and must name the drawing that
// xl_xlsx_save stores for the same index: sheet 0 points to drawing1.xml.
std::string xw_sheet_rels(size_t i)
{
    return std::string(XL_HEAD) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" + XL_NS_REL + "/drawing\" Target=\"../drawings/drawing" +
           std::to_string(i + 1) + ".xml\"/></Relationships>";
}

bool xw_member(zipFile z, const char *name, const std::string &bytes);

// Stores bytes as one deflated entry and returns false if a step of it fails. An entry has to be
// closed before the next one opens, so each call does both.
bool xw_member(zipFile z, const char *name, const std::string &bytes)
{
    zip_fileinfo zi{};
    // A fixed 1 January 2000, the month being zero-based and left at 0, so the entry dates do not
    // depend on when the workbook is saved.
    zi.tmz_date.tm_year = 2000;
    zi.tmz_date.tm_mday = 1;
    // The last argument asks for a zip64 entry, needed once the size no longer fits the 32-bit
    // fields of a plain one.
    if (zipOpenNewFileInZip64(z, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6,
                              bytes.size() >= 0xffffffffu ? 1 : 0) != ZIP_OK)
        return false;
    const char *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // The write call takes an unsigned length, so a large part goes in steps of at most 1 GiB:
        // 2.5 GiB takes three. Empty bytes skip the loop and leave an empty entry.
        const unsigned step = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
        if (zipWriteInFileInZip(z, p, step) != ZIP_OK) {
            zipCloseFileInZip(z);
            return false;
        }
        p += step, left -= step;
    }
    return zipCloseFileInZip(z) == ZIP_OK;
}

}  // namespace

// Returns 0 on success, leaving err alone, or 1 with a message in err. Once file_out_open has
// succeeded, a way out passes through either file_out_abandon or file_out_commit. The first part
// that fails turns ok false, and the tests on ok then skip the parts after it.
int xl_xlsx_save(const xl_book *b, const char *path, std::string *err)
{
    if (b->sheets.empty()) {
        *err = "a workbook needs at least one sheet to be saved";
        return 1;
    }
    file_out out;
    if (file_out_open(&out, path, true, FOPEN_QUIET) != 0) {
        *err = "the file cannot be opened for writing";
        return 1;
    }
    // minizip opens the file by name itself. Without a temporary name the archive goes straight to
    // the path.
    const std::string &target = out.temp.empty() ? out.path : out.temp;
    zipFile z = zipOpen64(target.c_str(), APPEND_STATUS_CREATE);
    if (!z) {
        file_out_abandon(&out);
        *err = "the file cannot be opened for writing";
        return 1;
    }
    // Lives through the whole save: the sheets fill it, and the shared strings part is built from
    // it at the end.
    xw_strings ss;
    bool ok = xw_member(z, "[Content_Types].xml", xw_content_types(b)) &&
              xw_member(z, "_rels/.rels", XL_ROOT_RELS) && xw_member(z, "xl/workbook.xml", xw_workbook(b)) &&
              xw_member(z, "xl/_rels/workbook.xml.rels", xw_workbook_rels(b)) &&
              xw_member(z, "xl/styles.xml", xw_styles(b));
    std::string part;
    for (size_t i = 0; ok && i < b->sheets.size(); ++i) {
        xw_sheet(b, i, &ss, &part);
        ok = xw_member(z, ("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml").c_str(), part);
    }
    part.clear();
    // clear alone keeps the buffer; this asks for the memory of the largest sheet back before the
    // pictures are stored.
    part.shrink_to_fit();
    for (size_t i = 0; ok && i < b->sheets.size(); ++i) {
        const xl_sheet &sh = b->sheets[i];
        if (sh.pictures.empty()) continue;
        // The number is the sheet's position, not a count of drawings: if only the third sheet has
        // pictures, its drawing is drawing3.xml, as xw_content_types and xw_sheet_rels also name
        // it.
        const std::string k = std::to_string(i + 1);
        ok = xw_member(z, ("xl/worksheets/_rels/sheet" + k + ".xml.rels").c_str(), xw_sheet_rels(i)) &&
             xw_member(z, ("xl/drawings/drawing" + k + ".xml").c_str(), xw_drawing(sh)) &&
             xw_member(z, ("xl/drawings/_rels/drawing" + k + ".xml.rels").c_str(), xw_drawing_rels(b, sh));
    }
    // Only the pictures placed on a sheet are stored: a part without a
    // relationship to it is not allowed in the package.
    std::vector<bool> used(b->pictures.size(), false);
    for (const auto &sh : b->sheets)
        for (const auto &pl : sh.pictures) used[static_cast<size_t>(pl.picture)] = true;
    // Media files are numbered by their index in the book, gaps included: with picture 0 unplaced
    // and picture 1 placed, only image2 is stored, the name xw_drawing_rels points to.
    for (size_t p = 0; ok && p < b->pictures.size(); ++p)
        if (used[p]) ok = xw_member(z, ("xl/media/image" + std::to_string(p + 1) + "." + xw_picture_ext(b->pictures[p].type)).c_str(),
                       b->pictures[p].bytes);
    // Must come after the loop over the sheets, as only then are the strings and their use count
    // complete.
    ok = ok && xw_member(z, "xl/sharedStrings.xml", xw_shared_strings(ss));
    // Runs after a failure too, since it releases the handle. It also writes the zip's central
    // directory, so its result counts towards ok, and it has to finish before the file is
    // committed or abandoned.
    if (zipClose(z, nullptr) != ZIP_OK) ok = false;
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
