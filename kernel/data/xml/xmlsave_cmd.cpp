// xmlsave: the dataset (or chosen variables and observations) as the
// dataset XML form that xmluse reads back, or as a spreadsheet XML file
// with one worksheet. The files are US-ASCII: every character beyond it is
// written as a character reference.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/dta/dta_format.h"
#include "kernel/data/vars/label_cmds.h"
#include "kernel/data/textout/textout_common.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/xml/xml_cmds.h"
#include "kernel/data/xml/xml_reader.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/help/more_beep.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Upper bounds in bytes for escaped texts, handed to xml_escape, which answers 950 beyond them.
constexpr size_t CAP_LABEL = 2246, CAP_CHAR = 476321, CAP_VALUE = 37099, CAP_VLAB = 224006;
// Bytes of a string value that are kept before escaping. One byte grows to 6 at most ("&quot;"),
// so 5299 bytes give no more than 31794, which is within CAP_VALUE.
constexpr size_t VALUE_KEEP = 5299;
constexpr int64_t OBS_LIMIT = 2147483620;

// Variable numbers start at 1 and the names lie in slots of equal width, so variable 3 begins at
// twice DSA_NAME_SLOT. The pointer leads into the dataset's own table and is not a copy; the two
// functions below work likewise.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
const char *var_format(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
const char *var_vlab_name(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }
storage_type var_type(int v) { return dsa_sys.mirror.typ[v - 1]; }

struct save_job {
    syntax_ctx *sc = nullptr;
    text_sink out;
    // The writers add small offsets to this level, and line indents only from level 1 up. Starting
    // at -100 keeps all sums negative, which switches indentation off without a test in each
    // writer.
    int L = -100;                 // level of the outer lines
    bool legible = false;
    std::vector<int> vars;
    // Entry 0 belongs to observation sc->first, so observation o is found at o - first.
    std::vector<uint8_t> keep;    // per observation of first..last
    int64_t nobs = 0;
    // Filled by escape_names before anything is written; the entries of variables that are not
    // saved stay empty.
    std::vector<std::string> names;   // by variable number: the escaped names of the saved ones
};

// One line: level tabs (when level >= 1), the text, a line end.
void line(save_job &j, int level, const std::string &text)
{
    // With legible set, a line two levels below the outer one gets two tabs; without it the level
    // is -98 and the line starts at once.
    if (level >= 1) j.out.pending.append(static_cast<size_t>(level), '\t');
    text_sink_put(&j.out, text);
    text_sink_put(&j.out, "\n", 1);
}

// The escaped text, or the message and code when it cannot be escaped.
int escaped(std::string text, size_t capacity, std::string *out)
{
    // Kept for the message. Only a text that is too long is printed; out is written on success
    // alone.
    const std::string plain = text;
    const int rc = xml_escape(&text, capacity);
    if (rc) {
        // A text that is not UTF-8 is not shown: its bytes would not be either.
        err_print("could not convert plain text to XML-compatible text\n" + (rc == 950 ? plain + "\n" : std::string()));
        return rc;
    }
    *out = std::move(text);
    return 0;
}

// The escaped names of the saved variables, which are written like every
// other text; 0 or the code of escaped().
int escape_names(save_job &j)
{
    // One entry more than there are variables, so the number, which starts at 1, serves as the
    // index.
    j.names.assign(dsa_sys.mirror.K + 1, std::string());
    for (int v : j.vars)
        if (int rc = escaped(var_name(v), CAP_LABEL, &j.names[static_cast<size_t>(v)])) return rc;
    return 0;
}
// Meaningful only for the variables in j.vars and only after escape_names has succeeded.
const std::string &xname(const save_job &j, int v) { return j.names[static_cast<size_t>(v)]; }

// A number as the forms write it: the given C format, or the shortest exact
// form when that text would not read back as the same value.
std::string number_text(double x, storage_type t, bool sheet)
{
    // Large enough for the widest case: a double of 309 digits before the point with a sign, the
    // point and 25 decimals takes 336 characters.
    char buf[400];
    if (t == ST_FLOAT || t == ST_OLD_FLOAT) {
        // The text is read back and compared as a float, the precision of the stored value. A
        // value near 1e-20 prints as zeros only, does not read back, and is written again with 9
        // significant digits, which suffice for a float.
        std::snprintf(buf, sizeof buf, sheet ? "%f" : "%15.15f", x);
        if (static_cast<float>(std::strtod(buf, nullptr)) != static_cast<float>(x))
            std::snprintf(buf, sizeof buf, "%.9g", x);
    } else if (t == ST_DOUBLE || t == ST_OLD_DOUBLE) {
        // The same check in double precision. On a sheet 0.1 gives "0.100000", which reads back
        // equal and stays; 1/3 gives "0.333333", which does not, so 17 significant digits are
        // written.
        std::snprintf(buf, sizeof buf, sheet ? "%f" : "%25.25f", x);
        if (std::strtod(buf, nullptr) != x) std::snprintf(buf, sizeof buf, "%.17g", x);
    } else {
        // The remaining numeric types hold whole numbers, so the conversion to long loses nothing.
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(x));
    }
    return text_trim(buf);
}

// The text of a cell; *missing for a missing number.
std::string cell_text(int v, int64_t obs, bool sheet, bool *missing)
{
    *missing = false;
    const storage_type t = var_type(v);
    if (storage_type_is_str(t)) {
        char buf[ST_STR_MAX + 1];
        dsa_get_str(dsa_sys.cur, v, static_cast<uint64_t>(obs), buf);
        // Cut before escaping, so that the limit applies to the value's own bytes and an entity is
        // not split.
        std::string s(buf, std::min(std::strlen(buf), VALUE_KEEP));
        // Leading and trailing blanks are part of a value in the dataset form and are kept there;
        // only the sheet gets trimmed strings.
        return sheet ? text_trim(s) : s;
    }
    const double x = dsa_cell_number(t, dsa_cell_at(dsa_sys.cur, v, static_cast<uint64_t>(obs)));
    // A missing number has no digits to write, so its text is what the variable's display format
    // shows for it. write_data stores that text; write_sheet looks at the flag and writes an empty
    // cell instead.
    if (double_is_missing(x)) {
        *missing = true;
        char f[FMT_TEXT_MAX + 1], buf[DISPLAY_BUFFER_SIZE];
        fmt_widen(f, var_format(v));
        return text_trim(dfmt_number_into(buf, f, x, 0));
    }
    return number_text(x, t, sheet);
}

// Each row is a level relative to the outer lines and a text. The sequences in parentheses give
// the order in which write_dta, write_header and write_descriptors put out their elements, so an
// element added, moved or renamed there has to be changed here too.
void write_dtd(save_job &j)
{
    static const std::pair<int, const char *> rows[] = {
        {0, "<!DOCTYPE dta ["},
        {1, "<!ELEMENT dta (header, descriptors,"},
        {2, "variable_labels, expansion,"},
        {2, "data, value_labels)>"},
        {1, "<!ELEMENT header (ds_format, byteorder,"},
        {2, "filetype, nvar, nobs, data_label,"},
        {2, "time_stamp)>"},
        {1, "<!ELEMENT ds_format (#PCDATA)>"},
        {1, "<!ELEMENT byteorder (#PCDATA)>"},
        {1, "<!ELEMENT filetype (#PCDATA)>"},
        {1, "<!ELEMENT nvar (#PCDATA)>"},
        {1, "<!ELEMENT nobs (#PCDATA)>"},
        {1, "<!ELEMENT data_label (#PCDATA)>"},
        {1, "<!ELEMENT time_stamp (#PCDATA)>"},
        {1, "<!ELEMENT descriptors (typelist, varlist,"},
        {2, "srtlist, fmtlist, lbllist)>"},
        {1, "<!ELEMENT typelist (type)+>"},
        {1, "<!ELEMENT type (#PCDATA)>"},
        {1, "<!ATTLIST type varname IDREF #REQUIRED>"},
        {1, "<!ELEMENT varlist (variable)+>"},
        {1, "<!ELEMENT variable EMPTY>"},
        {1, "<!ATTLIST variable varname ID #REQUIRED>"},
        {1, "<!ELEMENT srtlist (sort)*>"},
        {1, "<!ELEMENT sort EMPTY>"},
        {1, "<!ATTLIST sort varname IDREF #REQUIRED>"},
        {1, "<!ELEMENT fmtlist (fmt)+>"},
        {1, "<!ELEMENT fmt (#PCDATA)>"},
        {1, "<!ATTLIST fmt varname IDREF #REQUIRED>"},
        {1, "<!ELEMENT lbllist (lblname)*>"},
        {1, "<!ELEMENT lblname (#PCDATA)>"},
        {1, "<!ATTLIST lblname varname IDREF #REQUIRED>"},
        {1, "<!ELEMENT variable_labels (vlabel)*>"},
        {1, "<!ELEMENT vlabel (#PCDATA)>"},
        {1, "<!ATTLIST vlabel varname IDREF #REQUIRED>"},
        {1, "<!ELEMENT expansion (char)*>"},
        {1, "<!ELEMENT char (#PCDATA)>"},
        {1, "<!ATTLIST char name  NMTOKEN #REQUIRED>"},
        {1, "<!ATTLIST char vname NMTOKEN #REQUIRED>"},
        {1, "<!ELEMENT data (o)*>"},
        {1, "<!ELEMENT o (v)*>"},
        {1, "<!ATTLIST o num NMTOKEN #IMPLIED>"},
        {1, "<!ELEMENT v (#PCDATA)*>"},
        {1, "<!ATTLIST v varname IDREF #IMPLIED>"},
        {1, "<!ELEMENT value_labels (vallab)*>"},
        {1, "<!ELEMENT vallab (label)+>"},
        {1, "<!ATTLIST vallab name  NMTOKEN #REQUIRED>"},
        {1, "<!ELEMENT label (#PCDATA)>"},
        {1, "<!ATTLIST label value NMTOKEN #REQUIRED>"},
        {0, "]>"},
    };
    for (const auto &r : rows) line(j, j.L + r.first, r.second);
}

// Goes out before the data, so the number of observations must be known already; it comes from the
// sample taken in cmd_xmlsave.
int write_header(save_job &j)
{
    const int l = j.L + 1;
    line(j, l, "<header>");
    line(j, l + 1, "<ds_format>113</ds_format>");
    line(j, l + 1, "<byteorder>LOHI</byteorder>");
    line(j, l + 1, "<filetype>1</filetype>");
    // Counts the saved variables, not those of the dataset; likewise the next line counts only the
    // observations chosen.
    line(j, l + 1, "<nvar>" + std::to_string(j.vars.size()) + "</nvar>");
    line(j, l + 1, "<nobs>" + std::to_string(j.nobs) + "</nobs>");
    std::string label;
    if (int rc = escaped(data_label_text(), CAP_LABEL, &label)) return rc;
    line(j, l + 1, "<data_label>" + label + "</data_label>");
    char stamp[DTA_TIMESTAMP_MAX + 8] = {};
    dta_timestamp_text(stamp);
    line(j, l + 1, "<time_stamp>" + text_trim(stamp) + "</time_stamp>");
    line(j, l, "</header>");
    return 0;
}

// Writes one list per property, each in the order of j.vars and each naming its variable. The sort
// list is the exception: it follows the sort order and may be empty.
int write_descriptors(save_job &j)
{
    const int l = j.L + 1;
    line(j, l, "<descriptors>");
    line(j, l + 1, "<typelist>");
    for (int v : j.vars)
        line(j, l + 2, "<type varname='" + xname(j, v) + "'>" + storage_type_name(var_type(v)) + "</type>");
    line(j, l + 1, "</typelist>");
    line(j, l + 1, "<varlist>");
    for (int v : j.vars) line(j, l + 2, "<variable varname='" + xname(j, v) + "'/>");
    line(j, l + 1, "</varlist>");
    line(j, l + 1, "<srtlist>");
    // The leading sort variables that are saved.
    size_t written = 0;
    // The sort order is a list of variable numbers ended by 0. It is followed only as far as its
    // variables are saved: for data sorted by a, b, c and saved as a, c, only a is written,
    // because without b the rows need not be in order of c within a.
    for (const int32_t *s = dsa_sys.mirror.srt; s && *s && written < j.vars.size(); ++s) {
        bool listed = false;
        for (int v : j.vars) listed = listed || v == *s;
        if (!listed) break;
        line(j, l + 2, "<sort varname='" + xname(j, *s) + "'/>");
        ++written;
    }
    line(j, l + 1, "</srtlist>");
    line(j, l + 1, "<fmtlist>");
    for (int v : j.vars) line(j, l + 2, "<fmt varname='" + xname(j, v) + "'>" + var_format(v) + "</fmt>");
    line(j, l + 1, "</fmtlist>");
    line(j, l + 1, "<lbllist>");
    // A variable without a value label still gets its element, with an empty text.
    for (int v : j.vars) {
        std::string label;
        if (int rc = escaped(var_vlab_name(v), CAP_LABEL, &label)) return rc;
        line(j, l + 2, "<lblname varname='" + xname(j, v) + "'>" + label + "</lblname>");
    }
    line(j, l + 1, "</lbllist>");
    line(j, l, "</descriptors>");
    return 0;
}

int write_varlabels(save_job &j)
{
    const int l = j.L + 1;
    line(j, l, "<variable_labels>");
    for (int v : j.vars) {
        // A pressed Break returns 1 through write_dta to save_write, which then gives up the
        // output file.
        if (interp_poll_break()) return 1;
        char lab[VARLAB_BUF_SIZE] = {};
        var_label_get(v, lab);
        std::string e;
        if (int rc = escaped(lab, CAP_LABEL, &e)) return rc;
        line(j, l + 1, "<vlabel varname='" + xname(j, v) + "'>" + e + "</vlabel>");
    }
    line(j, l, "</variable_labels>");
    return 0;
}

// Steps through the stored characteristics with char_next, which refills the three buffers at each
// step; the texts are therefore escaped and written before the next call. Owner, name and text are
// all escaped, the first two because they end up inside quoted attributes.
int write_chars(save_job &j)
{
    const int l = j.L + 1;
    line(j, l, "<expansion>");
    // Sized at run time from the current limit, with one more byte for the terminator, and held on
    // the heap rather than on the stack.
    std::vector<char> textbuf(static_cast<size_t>(char_text_limit()) + 1);
    char owner[CHAR_NAME_FIELD], name[CHAR_NAME_FIELD];
    for (void *it = char_next(nullptr, nullptr, owner, name, textbuf.data()); it;
         it = char_next(it, nullptr, owner, name, textbuf.data())) {
        if (interp_poll_break()) return 1;
        std::string n, o, t;
        if (int rc = escaped(name, CAP_CHAR, &n)) return rc;
        if (int rc = escaped(owner, CAP_CHAR, &o)) return rc;
        if (int rc = escaped(textbuf.data(), CAP_CHAR, &t)) return rc;
        line(j, l + 1, "<char name='" + n + "' vname='" + o + "'>" + t + "</char>");
    }
    line(j, l, "</expansion>");
    return 0;
}

int write_data(save_job &j)
{
    const int l = j.L + 1;
    line(j, l, "<data>");
    int64_t num = 0;
    for (int64_t o = j.sc->first; o <= j.sc->last; ++o) {
        if (interp_poll_break()) return 1;
        if (!j.keep[static_cast<size_t>(o - j.sc->first)]) continue;
        // Numbers the observations written, not those of the dataset: if the first of three is
        // left out, observations 2 and 3 become 1 and 2.
        ++num;
        line(j, l + 1, j.legible ? "<o num='" + std::to_string(num) + "'>" : std::string("<o>"));
        for (int v : j.vars) {
            if (interp_poll_break()) return 1;
            bool missing;
            std::string e;
            // The missing flag is not needed here, since cell_text has already put the displayed
            // form of a missing number into the text.
            if (int rc = escaped(cell_text(v, o, false, &missing), CAP_VALUE, &e)) return rc;
            // Without legible a value carries no name and is identified by its place alone, so the
            // variables must come in the same order here as in the varlist section.
            const std::string open = j.legible ? "<v varname='" + xname(j, v) + "'>" : std::string("<v>");
            line(j, l + 2, open + e + "</v>");
        }
        line(j, l + 1, "</o>");
        // Stops early instead of formatting the remaining rows for a sink that has failed. No code
        // is returned, because save_write tests the sink itself once the writer is done.
        if (j.out.failed) return 0;
    }
    line(j, l, "</data>");
    return 0;
}

// Walks the value labels in the object store, each with its pairs of number and text. The walk
// does not look at the variables, so a label attached to none of the saved ones is written as
// well.
int write_vlabs(save_job &j)
{
    const int l = j.L + 1;
    line(j, l, "<value_labels>");
    char name[DSA_LBL_SLOT + 8];
    for (void *p = nobj_iterate(nullptr, name, VLAB_KIND, nullptr); p; p = nobj_iterate(p, name, VLAB_KIND, nullptr)) {
        const vlab_set *set = static_cast<const vlab_set *>(p);
        std::string xn;
        if (int rc = escaped(name, CAP_LABEL, &xn)) return rc;
        line(j, l + 1, "<vallab name='" + xn + "'>");
        for (int i = 0; i < set->n; ++i) {
            if (interp_poll_break()) return 1;
            std::string e;
            if (int rc = escaped(vlab_entry_text(set, i), CAP_VLAB, &e)) return rc;
            line(j, l + 2, "<label value='" + std::to_string(vlab_val(set)[i]) + "'>" + e + "</label>");
        }
        line(j, l + 1, "</vallab>");
    }
    line(j, l, "</value_labels>");
    return 0;
}

// The order of the sections is the one the DTD declares. The first section that fails ends the
// writing, and the unfinished output is left to save_write to discard.
int write_dta(save_job &j, bool dtd)
{
    line(j, j.L, "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>");
    if (dtd) write_dtd(j);
    line(j, j.L, "<dta>");
    if (int rc = write_header(j)) return rc;
    if (int rc = write_descriptors(j)) return rc;
    if (int rc = write_varlabels(j)) return rc;
    if (int rc = write_chars(j)) return rc;
    if (int rc = write_data(j)) return rc;
    if (int rc = write_vlabs(j)) return rc;
    line(j, j.L, "</dta>");
    return 0;
}

// Writes a fixed frame around one table: a first row with the variable names, then one row per
// chosen observation. Value labels, characteristics and formats have no place in this form and are
// not written.
int write_sheet(save_job &j)
{
    // Plays the part of j.L for this form, but begins at 1 because the Workbook tag is the
    // outermost level; the lines given level 0 have no tabs in either mode.
    const int n = j.legible ? 1 : -100;
    line(j, 0, "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>");
    line(j, 0, "<?mso-application progid=\"Excel.Sheet\"?>");
    // One start tag spread over five lines; it is closed by the ">" of the html namespace line.
    line(j, 0, "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"");
    line(j, 0, " xmlns:o=\"urn:schemas-microsoft-com:office:office\"");
    line(j, 0, " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"");
    line(j, 0, " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"");
    line(j, n, " xmlns:html=\"http://www.w3.org/TR/REC-html40\">");
    line(j, n, "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">");
    for (const char *p : {"<Author></Author>", "<LastAuthor></LastAuthor>", "<Created></Created>",
                          "<LastSaved></LastSaved>", "<Company></Company>", "<Version></Version>"})
        line(j, n + 1, p);
    line(j, n, "</DocumentProperties>");
    line(j, n, "<ExcelWorkbook  xmlns=\"urn:schemas-microsoft-com:office:excel\">");
    line(j, n + 1, "<ProtectStructure>False</ProtectStructure>");
    line(j, n + 1, "<ProtectWindows>False</ProtectWindows>");
    line(j, n, "</ExcelWorkbook>");
    line(j, n, "<Styles>");
    // Bold and centred; the cells of the name row refer to it by this ID, so the two must agree.
    line(j, n + 1, "<Style ss:ID=\"s1\">");
    line(j, n + 2, "<Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Bottom\"/>");
    line(j, n + 2, "<Font ss:Bold=\"1\"/>");
    line(j, n + 2, "<NumberFormat/>");
    line(j, n + 1, "</Style>");
    line(j, n, "</Styles>");
    line(j, n, "<Names>");
    line(j, n, "</Names>");
    line(j, n, "<Worksheet ss:Name=\"Sheet1\">");
    // The size of the observation range plus the row of names: for observations 5 to 10 it is 10 -
    // 5 + 2 = 7.
    const int64_t R = j.sc->last - j.sc->first + 2;
    line(j, n + 1, "<Table ss:ExpandedColumnCount=\"" + std::to_string(j.vars.size()) + "\" ss:ExpandedRowCount=\"" +
                       std::to_string(R) + "\"");
    line(j, n + 1, " x:FullColumns=\"1\" x:FullRows=\"1\">");
    line(j, n + 2, "<Row>");
    for (int v : j.vars)
        line(j, n + 3, "<Cell ss:StyleID=\"s1\"><Data ss:Type=\"String\">" + xname(j, v) + "</Data></Cell>");
    line(j, n + 2, "</Row>");
    for (int64_t o = j.sc->first; o <= j.sc->last; ++o) {
        if (interp_poll_break()) return 1;
        if (!j.keep[static_cast<size_t>(o - j.sc->first)]) continue;
        line(j, n + 2, "<Row>");
        for (int v : j.vars) {
            if (interp_poll_break()) return 1;
            bool missing;
            const std::string t = cell_text(v, o, true, &missing);
            if (!storage_type_is_str(var_type(v)) && missing) {
                // The cell is written although it is empty, because cells carry no column number:
                // leaving it out would move the rest of the row one column to the left.
                line(j, n + 3, "<Cell></Cell>");
                continue;
            }
            std::string e;
            if (int rc = escaped(t, CAP_VALUE, &e)) return rc;
            // Chosen by storage type and not by content, so a string variable holding "12" stays
            // text in the sheet.
            const char *type = storage_type_is_str(var_type(v)) ? "String" : "Number";
            line(j, n + 3, std::string("<Cell><Data ss:Type=\"") + type + "\">" + e + "</Data></Cell>");
        }
        line(j, n + 2, "</Row>");
        if (j.out.failed) return 0;
    }
    line(j, n + 1, "</Table>");
    line(j, n + 1, "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">");
    line(j, n + 2, "<ProtectedObjects>False</ProtectedObjects>");
    line(j, n + 2, "<ProtectedScenarios>False</ProtectedScenarios>");
    line(j, n + 1, "</WorksheetOptions>");
    line(j, n, "</Worksheet>");
    line(j, 0, "</Workbook>");
    return 0;
}

// Opens the output, runs one of the two writers, and then either commits or abandons the file. The
// dataset's name, its date and the message change only after the commit, so a failed save leaves
// them as they were.
int save_write(save_job &j, bool replace, bool dtd, bool sheet)
{
    // Messages show the name as typed; the dataset's file is the absolute one.
    const std::string name = path_typed_name(j.sc);
    const std::string file = j.sc->using_name;
    if (int rc = text_sink_open(&j.out, name.c_str(), replace)) return rc;
    const int rc = sheet ? write_sheet(j) : write_dta(j, dtd);
    // The flush is tried only when the writer succeeded. A writer's own code is returned without
    // another message; a failed flush gets the I/O message and 693.
    if (rc || !text_sink_flush(&j.out)) {
        file_out_abandon(&j.out.file);
        if (rc) return rc;
        err_print("I/O error on write\n");
        return 693;
    }
    if (file_out_commit(&j.out.file)) {
        err_print("I/O error on write\n");
        return 693;
    }
    disp_text_at(1, "file " + name + " saved\n");
    // Also marks the data as unchanged, so it must not run before the file is really in place.
    xml_dataset_name_set(file.c_str());
    char stamp[DTA_TIMESTAMP_MAX + 8] = {};
    dta_timestamp_text(stamp);
    mac_store("S_FNDATE", stamp);
    return 0;
}

}  // namespace

int cmd_xmlsave(int)
{
    // Checked before the command is parsed; a dataset of exactly OBS_LIMIT observations still
    // passes.
    if (static_cast<int64_t>(dsa_sys.mirror.N) > OBS_LIMIT) {
        limit_note_outdated("xmlsave");
        return 459;
    }
    syntax_ctx *sc = &syntax_global;
    if (int rc = textout_parse(true)) return rc;
    // Looks only at the variables chosen, so a dataset containing a strL can be saved by leaving
    // that variable out of the list.
    for (int k = 0; k < sc->var_count; ++k)
        if (var_type(sc->varlist[k]) == ST_STRL) {
            err_print("data cannot be saved because of strLs\n");
            err_print_kmcl("{p 4 4 2}\nData contain one or more {bf:strL} variables.  Either {bf:drop} the {bf:strL} "
                           "variables or use {bf:recast} with the {bf:force} option to change them to "
                           "{bf:str}{it:#} variables.\n{p_end}\n");
            return 459;
        }
    save_job j;
    j.sc = sc;
    // Shared by the option lookups that follow. They all have to come before opt_report_leftover,
    // which reports what none of them has claimed.
    parse_ctx tok{};
    const bool replace = opt_switch(&tok, sc, "replace", 7, 0) != 0;
    j.legible = opt_switch(&tok, sc, "legible", 3, 0) != 0;
    const bool dtd = opt_switch(&tok, sc, "dtd", 3, 0) != 0;
    char doctype[PARSE_TOKEN_SIZE] = {};
    opt_string_arg(&tok, sc, "doctype", 3, doctype, sizeof doctype, 1);
    const std::string dt = doctype;
    // No doctype means the dataset form, just as "dta" does; only "excel" leads to write_sheet.
    if (!dt.empty() && dt != "dta" && dt != "excel") {
        err_print("invalid DTD specification " + dt + "\n");
        return 198;
    }
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (path_default_ext(sc, "xml")) return err_report(7197);
    j.L = j.legible ? 0 : -100;
    for (int k = 0; k < sc->var_count; ++k) j.vars.push_back(sc->varlist[k]);
    // Fills the flags and their count together; write_header relies on the count matching the rows
    // that write_data puts out.
    if (int rc = textout_sample(sc, &j.keep, &j.nobs)) return rc;
    // Done before the file is opened, so a name that cannot be written ends the command without
    // touching an existing file.
    if (int rc = escape_names(j)) return rc;
    return save_write(j, replace, dtd, dt == "excel");
}
