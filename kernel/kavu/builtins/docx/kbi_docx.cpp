// The _docx_*() built-ins: the Java call protocol, the argument rules and
// the rows of the built-ins that do nothing beyond the protocol, and the
// few with work of their own (_docx_query, _docx_getmainbodypart,
// _docx_table_get_info, _docx_new_table, _docx_table_mod_cell_table).
#include "kernel/kavu/builtins/docx/kbi_docx.h"

#include <jni.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kernel/docs/image/image_check.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/java/jni_natives.h"
#include "kernel/java/jvm.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Serves the _docx_*() built-ins by checking Kavu arguments, converting them and calling static
// methods of one Java class, whose integer answer usually becomes the result. Most built-ins are
// just rows of kRows: run_row reads the arguments through docx_args, tests any file they name,
// builds the Java argument list from the row's order string and makes the call. Five built-ins
// have handlers of their own, built from the same helpers. make_family joins both kinds into the
// table that is exported. A negative answer is a result like any other; a bad argument raises an
// error unless the built-in is lenient.
constexpr const char *kDocxClass = "com/korva/docx/Kr2Docx";
// The length limit passed to the JNI layer along with each call, including those that ask for no
// text.
constexpr size_t kTextAnswerMax = 2047;

}  // namespace

// Answers the current directory with a trailing slash, so a file name can be appended directly.
// The root stays "/" and does not become "//". On failure the result is empty, and prefixing it
// leaves a relative name as it was.
std::string docx_working_dir()
{
    std::string dir;
    std::vector<char> buf(4096);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            dir = buf.data();
            break;
        }
        // ERANGE means that the path did not fit, the one failure worth a retry. The buffer
        // doubles from 4096 bytes up to 2097152, and a failure at that size gives up.
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

int docx_call(const char *method, const char *sig, const std::vector<docx_jarg> &args, std::string *text)
{
    return docx_call_class(kDocxClass, method, sig, args, text);
}

// For calls into a class other than the document writer; otherwise the protocol is the same as
// docx_call's.
int docx_call_class(const char *class_name, const char *method, const char *sig, const std::vector<docx_jarg> &args,
                    std::string *text)
{
    return jni_call_static(class_name, method, sig, args, text, kTextAnswerMax);
}

void docx_cut_utf8(std::string &s, size_t max) { jni_cut_utf8(s, max); }

namespace {

// The arguments of one call, read in order; rc holds the first fault.
struct docx_args {
    // The number of arguments in the call, which kv_arg needs along with the position to find one
    // of them.
    int32_t n;
    int rc = 0;
    explicit docx_args(int32_t count) : n(count) {}

    int32_t integer(int32_t k)
    {
        if (rc) return 0;
        const KavuValue *v = kv_arg(n, k);
        // The order of the checks decides the code: a matrix of strings is reported as not scalar
        // here, while text() tests the type before the shape.
        if ((rc = kbi_need_value(v)) || (rc = kbi_need_scalar(v)) || (rc = kbi_need_real(v))) return 0;
        // The fraction is dropped, so a caller that has to tell 0.5 from 0 must read the value
        // itself, as docx_new_table does.
        return kbi_pdf_trunc(kbi_real_at(v, 0, 0));
    }

    std::string text(int32_t k)
    {
        if (rc) return {};
        const KavuValue *v = kv_arg(n, k);
        if ((rc = kbi_need_value(v)) || (rc = kbi_need_string(v)) || (rc = kbi_need_scalar(v))) return {};
        // A text ends at its first NUL byte, as the Java side sees it.
        if (v->view) return kv_sview_get_at(v, 0, 0);
        const void *e = static_cast<void *const *>(v->data)[0];
        // A null element is read as the empty text.
        if (!e) return {};
        const char *b = kv_str_bytes(e);
        // strnlen is bounded by the stored length, so a text without a NUL is not read past its
        // end.
        return std::string(b, strnlen(b, static_cast<size_t>(kv_str_len(e))));
    }
};

// Only the pointer is stored, so name has to outlive the call. False means that an error was
// already pending, and the handler must then return without doing anything.
bool docx_enter(const char *name)
{
    kv_vm.running_builtin = name;
    return kv_vm.error_word == 0;
}

// A bad argument of a lenient built-in: no error, the arguments popped and
// -1 answered.
void docx_lenient_fail(int32_t n)
{
    // The error word is cleared before the answer is returned, so the calling program goes on and
    // sees only -1.
    kv_vm.error_word = 0;
    kbi_return_real(n, -1);
}

// One built-in that is the protocol alone. kinds gives each Kavu argument's
// kind ('i' integer, 't' text); min the fewest arguments. order lists the
// Java arguments: "K" argument K, "K?V" argument K or V when omitted (a
// text argument: the empty text), "=V" the constant V, "D" the working
// directory.
struct docx_row {
    const char *name;
    // One letter per argument, optional ones included, so its length is also the largest argument
    // count, which make_family takes from it.
    const char *kinds;
    int16_t min;
    // The Java name may serve several rows: outPara and setPaperSize each appear twice, told apart
    // by their signatures.
    const char *method;
    // The JNI signature has to agree with order in the number, sequence and kinds of the
    // arguments, not with kinds, whose sequence can differ.
    const char *sig;
    const char *order;
    // Applies to argument faults only; a file refused by docx_files_usable is answered with
    // kDocxFileError either way.
    bool lenient;
};

// For _docx_image_add(id, file) the order "1 D 2 4?-1 5?-1 3?0 6?1" yields id, working directory,
// file, -1, -1, 0, 1, which fits the signature's int, two strings and four ints. When adding a
// row, give each argument beyond min a "?" in order, because run_row reads a plain number without
// checking that the argument was passed.
constexpr docx_row kRows[] = {
    {"_docx_new", "", 0, "newDoc", "()I", "", false},
    {"_docx_load", "t", 1, "loadDoc", "(Ljava/lang/String;)I", "1", true},
    {"_docx_save", "iti", 2, "saveDoc", "(ILjava/lang/String;I)I", "1 2 3?0", false},
    {"_docx_close", "i", 1, "zap", "(I)I", "1", false},
    {"_docx_closeall", "", 0, "closeAll", "()I", "", false},
    {"_docx_append", "it", 2, "appendDoc", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_merge", "tti", 2, "mergeDoc", "(Ljava/lang/String;Ljava/lang/String;I)I", "1 2 3?0", false},
    {"_docx_set_font", "it", 2, "setDefaultFont", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_set_size", "ii", 2, "setDefaultSize", "(II)I", "1 2", false},
    {"_docx_set_color", "it", 2, "setDefaultColor", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_set_papersize", "it", 2, "setPaperSize", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_set_landscape", "ii", 1, "setPaperSize", "(II)I", "1 2?1", false},
    {"_docx_add_pagebreak", "i", 1, "addPageBreak", "(I)I", "1", false},
    {"_docx_add_sectionbreak", "i", 1, "addSectionBreak", "(I)I", "1", false},
    {"_docx_getmainbodyparts_num", "i", 1, "getMainDocPartSize", "(I)I", "1", true},
    // Paragraphs.
    {"_docx_paragraph_new", "it", 2, "outPara", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_paragraph_new_styledtext", "itt", 3, "outPara", "(ILjava/lang/String;Ljava/lang/String;)I", "1 2 3",
     true},
    {"_docx_paragraph_add_text", "iti", 2, "paraAddText", "(ILjava/lang/String;II)I", "1 2 3?1 =1", false},
    {"_docx_paragraph_add_linebreak", "i", 1, "addLineBreak", "(I)I", "1", false},
    {"_docx_paragraph_apply_property", "i", 1, "setParaPropToText", "(I)I", "1", false},
    {"_docx_paragraph_set_font", "it", 2, "setPRFonts", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_paragraph_set_textsize", "ii", 2, "setPSz", "(II)I", "1 2", false},
    {"_docx_paragraph_set_color", "it", 2, "setPColor", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_paragraph_set_bold", "ii", 2, "setPB", "(II)I", "1 2", false},
    {"_docx_paragraph_set_italic", "ii", 2, "setPI", "(II)I", "1 2", false},
    {"_docx_paragraph_set_halign", "it", 2, "setPJc", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_paragraph_set_valign", "it", 2, "setPValign", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_paragraph_set_ind", "iti", 3, "setPInd", "(ILjava/lang/String;I)I", "1 2 3", false},
    {"_docx_paragraph_set_spacing", "iti", 3, "setPSpacing", "(ILjava/lang/String;I)I", "1 2 3", false},
    {"_docx_paragraph_set_shading", "ittt", 4, "setParaShd",
     "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)I", "1 2 3 4", false},
    // Text runs.
    {"_docx_text_add_text", "iti", 2, "addTextToRun", "(ILjava/lang/String;I)I", "1 2 3?1", false},
    {"_docx_text_add_tab", "i", 1, "addTabToRun", "(I)I", "1", false},
    {"_docx_text_add_cr", "i", 1, "addCr", "(I)I", "1", false},
    {"_docx_text_add_symbol", "itt", 3, "addSymbol", "(ILjava/lang/String;Ljava/lang/String;)I", "1 2 3", false},
    {"_docx_text_add_unicodechar", "iti", 3, "addUnicodeChar", "(ILjava/lang/String;I)I", "1 2 3", false},
    {"_docx_text_set_font", "it", 2, "setRRFonts", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_text_set_size", "ii", 2, "setRSz", "(II)I", "1 2", false},
    {"_docx_text_set_color", "it", 2, "setRColor", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_text_set_bold", "ii", 2, "setRB", "(II)I", "1 2", false},
    {"_docx_text_set_italic", "ii", 2, "setRI", "(II)I", "1 2", false},
    {"_docx_text_set_underline", "it", 2, "setRUnderline", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_text_set_strikeout", "ii", 2, "setRStrikeout", "(II)I", "1 2", false},
    {"_docx_text_set_caps", "it", 2, "setRCaps", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_text_set_valign", "it", 2, "setRValign", "(ILjava/lang/String;)I", "1 2", false},
    {"_docx_text_set_highlight", "it", 2, "setRunHightlight", "(ILjava/lang/String;)I", "1 2", true},
    {"_docx_text_set_shading", "ittt", 4, "setRunShd", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)I",
     "1 2 3 4", false},
    {"_docx_image_add", "itiiii", 2, "addImage", "(ILjava/lang/String;Ljava/lang/String;IIII)I",
     "1 D 2 4?-1 5?-1 3?0 6?1", false},
    // Tables and rows.
    {"_docx_query_table", "ii", 2, "getRowCount", "(II)I", "1 2", false},
    {"_docx_table_query_row", "iii", 3, "getColumnCount", "(III)I", "1 2 3", false},
    {"_docx_query_writablewidth", "i", 1, "getWritableWidthTwips", "(I)I", "1", false},
    {"_docx_table_add_row", "iiii", 4, "addRowAfter", "(IIII)I", "1 2 3 4", false},
    {"_docx_table_addrow_before", "iiii", 4, "addRowBefore", "(IIII)I", "1 2 3 4", false},
    {"_docx_table_del_row", "iii", 3, "rmRow", "(III)I", "1 2 3", false},
    {"_docx_table_add_column", "iii", 3, "addColumn", "(III)I", "1 2 3", false},
    {"_docx_table_del_column", "iii", 3, "rmColumn", "(III)I", "1 2 3", false},
    {"_docx_table_add_cell", "iiiit", 4, "addCell", "(IIIILjava/lang/String;)I", "1 2 3 4 5?", false},
    {"_docx_table_del_cell", "iiii", 4, "rmCell", "(IIII)I", "1 2 3 4", false},
    {"_docx_table_mod_cell", "iiiitii", 5, "modCell", "(IIIIILjava/lang/String;I)I", "1 2 3 4 6?0 5 7?1", false},
    {"_docx_table_mod_cell_image", "iiiitiiiii", 5, "addImageToCell",
     "(IIIIIILjava/lang/String;Ljava/lang/String;III)I", "1 2 3 4 7?0 6?0 D 5 8?-1 9?-1 10?1", false},
    {"_docx_table_set_width", "iiti", 4, "setTableWidth", "(IILjava/lang/String;I)I", "1 2 3 4", false},
    {"_docx_table_set_alignment", "iit", 3, "setJc", "(IILjava/lang/String;)I", "1 2 3", false},
    {"_docx_table_set_ind", "iiti", 4, "setTblInd", "(IILjava/lang/String;I)I", "1 2 3 4", false},
    {"_docx_table_set_cellmargin", "iitti", 5, "setTblCellMargin", "(IILjava/lang/String;Ljava/lang/String;I)I",
     "1 2 3 4 5", false},
    {"_docx_table_set_cellspacing", "iiti", 4, "setCellSpacing", "(IILjava/lang/String;I)I", "1 2 3 4", false},
    {"_docx_table_set_layout", "iit", 3, "setLayout", "(IILjava/lang/String;)I", "1 2 3", false},
    {"_docx_table_set_name", "iit", 3, "setTableName", "(IILjava/lang/String;)I", "1 2 3", false},
    {"_docx_table_set_border", "iitttiii", 4, "setTableBorder",
     "(IILjava/lang/String;Ljava/lang/String;IIILjava/lang/String;)I", "1 2 3 5? 6?0 7?-1 8?-1 4", false},
    {"_docx_row_set_cantsplit", "iiii", 4, "setRowCantSplit", "(IIII)I", "1 2 3 4", false},
    {"_docx_row_set_header", "iiii", 4, "setRowHeader", "(IIII)I", "1 2 3 4", false},
    {"_docx_row_set_halign", "iiit", 4, "setRowJc", "(IIILjava/lang/String;)I", "1 2 3 4", false},
    {"_docxrmrowborder", "iiit", 4, "rmRowBorder", "(IIILjava/lang/String;)I", "1 2 3 4", false},
    // Cells.
    {"_docxgetcellwidth", "iiii", 4, "getCellWidth", "(IIII)I", "1 2 3 4", false},
    {"_docx_cell_add_linebreak", "iiii", 4, "addLinebreakToCell", "(IIII)I", "1 2 3 4", false},
    {"_docx_cell_set_colspan", "iiiiii", 5, "setCellColSpan", "(IIIIII)I", "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_rowspan", "iiiii", 5, "setCellRowSpan", "(IIIII)I", "1 2 3 4 5", false},
    {"_docx_cell_set_span", "iiiiii", 6, "setCellSpan", "(IIIIII)I", "1 2 3 4 5 6", false},
    {"_docx_cell_set_width", "iiiiti", 6, "setCellWidth", "(IIIILjava/lang/String;I)I", "1 2 3 4 5 6", false},
    {"_docx_cell_set_halign", "iiiit", 5, "modCellJc", "(IIIILjava/lang/String;)I", "1 2 3 4 5", false},
    {"_docx_cell_set_valign", "iiiit", 5, "setCellValign", "(IIIILjava/lang/String;)I", "1 2 3 4 5", false},
    {"_docx_cell_set_texthalign", "iiiit", 5, "modCellPjc", "(IIIILjava/lang/String;)I", "1 2 3 4 5", false},
    {"_docx_cell_set_nformat", "iiiit", 5, "setCellNFormat", "(IIIILjava/lang/String;)I", "1 2 3 4 5", false},
    {"_docx_cell_set_textfont", "iiiiti", 5, "setCellFont", "(IIIILjava/lang/String;I)I", "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_textcolor", "iiiiti", 5, "setCellColor", "(IIIILjava/lang/String;I)I", "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_textvalign", "iiiiti", 5, "setCellTextValign", "(IIIILjava/lang/String;I)I", "1 2 3 4 5 6?1",
     false},
    {"_docx_cell_set_textunderline", "iiiiti", 5, "setCellUnderline", "(IIIILjava/lang/String;I)I",
     "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_textcaps", "iiiiti", 5, "setCellCaps", "(IIIILjava/lang/String;I)I", "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_textsize", "iiiiii", 5, "setCellSize", "(IIIIII)I", "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_textbold", "iiiiii", 5, "setCellBold", "(IIIIII)I", "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_textitalic", "iiiiii", 5, "setCellItalic", "(IIIIII)I", "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_textstrikeout", "iiiiii", 5, "setCellStrikeout", "(IIIIII)I", "1 2 3 4 5 6?1", false},
    {"_docx_cell_set_shading", "iiiittti", 7, "setCellShd",
     "(IIIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)I", "1 2 3 4 5 6 7 8?1", false},
    {"_docx_cell_set_border", "iiiittti", 7, "setCellBorder",
     "(IIIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)I", "1 2 3 4 5 6 7 8?-1", false},
};

constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// The writer's answer for a file it cannot use.
constexpr int kDocxFileError = -5;

// The rows that embed a picture file and the argument naming it.
int32_t docx_picture_arg(const docx_row &row)
{
    // The answer is a Kavu argument position counted from 1, with 0 for a row that embeds no
    // picture. It is matched by name, so it must follow if the arguments of that row are
    // rearranged.
    if (std::strcmp(row.name, "_docx_image_add") == 0) return 2;
    if (std::strcmp(row.name, "_docx_table_mod_cell_image") == 0) return 5;
    return 0;
}

// The rows that read or write a document file and the argument naming it.
int32_t docx_document_arg(const docx_row &row)
{
    // Positions count from 1 here too. _docx_merge names files as well but is not listed, so its
    // arguments go to the writer untested.
    if (std::strcmp(row.name, "_docx_load") == 0) return 1;
    if (std::strcmp(row.name, "_docx_save") == 0 || std::strcmp(row.name, "_docx_append") == 0) return 2;
    return 0;
}

// False when the row names a file that exists but is no regular file (a
// FIFO, whose open would wait for its other end, a device, a folder), or
// embeds a PNG file that libpng cannot
// decode whole: the file is refused here, as an unreadable one, before the
// document sees it. Other files (a missing one, other kinds) go to the
// writer, which answers for them.
bool docx_files_usable(const docx_row &row, docx_args &a, int32_t n)
{
    const int32_t pic = docx_picture_arg(row);
    for (const int32_t k : {docx_document_arg(row), pic}) {
        // 0 means that the row has no such file, and a position beyond n is an argument left out.
        if (k == 0 || k > n) continue;
        std::string file = a.text(k);
        // An empty name is left for the writer to answer.
        if (a.rc || file.empty()) return true;
        // A relative name is completed with the process's working directory, so the tests look at
        // an absolute path.
        if (file[0] != '/') file = docx_working_dir() + file;
        if (file_names_irregular(file.c_str())) return false;
        // Only a picture is decoded, never a document, and only when the name marks it as PNG and
        // it is readable. The decoding comes last because it is by far the most work.
        if (k == pic && img_is_png_name(file) && access(file.c_str(), R_OK) == 0 && !img_png_file_reads_whole(file))
            return false;
    }
    return true;
}

void run_row(const docx_row &row, int32_t n)
{
    std::string running = std::string(row.name) + "()";
    // running_builtin keeps the pointer after this function returns, so the composed name needs
    // static storage. It stays valid until the next row call replaces it.
    static std::string name_keep;
    name_keep = running;
    if (!docx_enter(name_keep.c_str())) return;
    docx_args a(n);
    // One slot more than the arguments: slot 0 stays unused, so positions from kinds and order
    // index it directly.
    std::vector<docx_jarg> given(static_cast<size_t>(n) + 1);
    for (int32_t k = 1; k <= n; ++k) {
        // The index stays within kinds because the table entry caps n at its length.
        const bool is_text = row.kinds[k - 1] == 't';
        given[static_cast<size_t>(k)] = is_text ? docx_text(a.text(k)) : docx_int(a.integer(k));
        if (a.rc) break;
    }
    // Faults are settled before any file is tested or Java is called, so a rejected call has no
    // effect on a document.
    if (a.rc) {
        if (row.lenient) return docx_lenient_fail(n);
        return kbi_fail(a.rc);
    }
    // A refused file is an ordinary answer of -5, not an error, so the calling program can test
    // for it.
    if (!docx_files_usable(row, a, n)) return kbi_return_real(n, kDocxFileError);
    std::vector<docx_jarg> java;
    const char *p = row.order;
    // Walks the order string token by token, adding one Java argument for each. With two arguments
    // given, "1 2 3?1 =1" yields argument 1, argument 2, the default 1 and the constant 1.
    while (*p) {
        while (*p == ' ') ++p;
        // Trailing spaces may have led to the end of the string, which must not be parsed as a
        // token.
        if (!*p) break;
        if (*p == 'D') {
            java.push_back(docx_text(docx_working_dir()));
            ++p;
        } else if (*p == '=') {
            char *end = nullptr;
            java.push_back(docx_int(static_cast<int32_t>(std::strtol(p + 1, &end, 10))));
            p = end;
        } else {
            char *end = nullptr;
            // strtol stops at the first character that is not a digit, so end is left on a "?", a
            // space or the end of the string.
            const long k = std::strtol(p, &end, 10);
            p = end;
            const bool is_text = row.kinds[k - 1] == 't';
            if (*p == '?') {
                ++p;
                long dflt = 0;
                // A text argument has no default to parse, and trying would do harm: strtol skips
                // spaces, so in "5? 6?0" it would swallow the 6 of the next token.
                if (!is_text) {
                    dflt = std::strtol(p, &end, 10);
                    p = end;
                }
                // The default has been consumed by now whether or not it is needed, so p stands at
                // the next token in both cases.
                if (k > n) {
                    java.push_back(is_text ? docx_text({}) : docx_int(static_cast<int32_t>(dflt)));
                    continue;
                }
            }
            // The value is moved out, so an order string may name each argument only once; a
            // second mention would find a moved-from value.
            java.push_back(std::move(given[static_cast<size_t>(k)]));
        }
    }
    kbi_return_real(n, docx_call(row.method, row.sig, java));
}

// A handler receives only n and an id, neither of which names a row of kRows. Instantiating one
// function per row builds the row number into the handler itself.
template <size_t K>
void row_handler(int32_t n, int32_t)
{
    run_row(kRows[K], n);
}

// _docx_query(ids): the open document ids into ids, their count answered.
void docx_query(int32_t n, int32_t)
{
    if (!docx_enter("_docx_query()")) return;
    KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    // The argument has to be an array, since it is resized to hold the ids.
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    constexpr int64_t lim = 2147483646;
    // Each side is tested before the product, so the multiplication stays below 2^62 and cannot
    // overflow an int64_t.
    if (v->rows > lim || v->cols > lim || v->rows * v->cols > lim) return kbi_fail(3300);
    // m bounds the ids to probe, 0 to m - 1; it is not the number of open documents, which is
    // asked for separately. A negative m is answered as it is.
    const int m = docx_call("getMaxDocs", "()I", {});
    if (m < 0) return kbi_return_real(n, m);
    const int k = docx_call("getDocInUseCount", "()I", {});
    // A failed count is the answer; the argument is sized only by a
    // count that is not negative.
    if (k < 0) {
        // A count that failed with an error raised is turned into a plain negative answer: the
        // error is cleared and -16512 returned.
        if (kv_vm.error_word) {
            kv_vm.error_word = 0;
            return kbi_return_real(n, -16512);
        }
        return kbi_return_real(n, k);
    }
    // With no document open the argument is left as it was, not resized to an empty one.
    if (k == 0) return kbi_return_real(n, 0);
    // A failed resize is also answered as a number, -3900, with the error cleared.
    if (kv_value_reshape(v, KV_REAL, 0, 1, static_cast<uint64_t>(k))) {
        kv_vm.error_word = 0;
        return kbi_return_real(n, -3900);
    }
    // Taken after the reshape, so that it points at storage for k elements.
    double *out = static_cast<double *>(v->data);
    int stored = 0;
    // The stored < k test keeps the writes inside the k elements even if more ids turn out to be
    // in use than were counted. With m = 5, k = 2 and ids 1 and 3 in use, out becomes 1, 3 and id
    // 4 is not asked about.
    for (int j = 0; j < m && stored < k; ++j)
        if (docx_call("isDocInUse", "(I)I", {docx_int(j)}) == 1) out[stored++] = j;
    // Ids that the class counted but did not name read as missing.
    for (int j = stored; j < k; ++j) out[j] = MATH_MISSING;
    kbi_return_real(n, k);
}

// _docx_getmainbodypart(id, i, out): the text of body part i into out.
void docx_getmainbodypart(int32_t n, int32_t)
{
    if (!docx_enter("_docx_getmainbodypart()")) return;
    docx_args a(n);
    const int32_t id = a.integer(1);
    const int32_t i = a.integer(2);
    // Read only for its checks: the third argument has to be a string scalar, but its old text is
    // not needed.
    a.text(3);
    KavuValue *out = kv_arg(n, 3);
    // A view cannot take the text: the dataset is not written from here.
    if (a.rc || out->view) return docx_lenient_fail(n);
    std::string text;
    const int rc = docx_call("getMainDocPartObjectAsString", "(II)Ljava/lang/String;",
                             {docx_int(id), docx_int(i)}, &text);
    void **el = static_cast<void **>(out->data);
    // The element is set whatever rc is, with text starting out empty. If storing fails, the
    // function returns without giving an answer of its own.
    if (kv_str_set(el, 0, text.data(), static_cast<int32_t>(text.size()))) return;
    kbi_return_real(n, rc);
}

// _docx_table_get_info(id, key): the class's text for key, or "".
void docx_table_get_info(int32_t n, int32_t)
{
    if (!docx_enter("_docx_table_get_info()")) return;
    docx_args a(n);
    const int32_t id = a.integer(1);
    std::string key = a.text(2);
    // Unlike docx_getmainbodypart, this built-in raises an error on a bad argument.
    if (a.rc) return kbi_fail(a.rc);
    std::string text;
    // The integer status of the call is dropped. Only the text is returned, so a caller learns of
    // a failure from an empty result at most.
    docx_call("getTableInfo", "(ILjava/lang/String;)Ljava/lang/String;", {docx_int(id), docx_text(key)}, &text);
    kbi_return_text(n, text.data(), text.size());
}

// _docx_new_table(id, rows, cols [, f]): the table id. The table goes into
// the body with borders when f is omitted or 0.
void docx_new_table(int32_t n, int32_t)
{
    if (!docx_enter("_docx_new_table()")) return;
    docx_args a(n);
    const int32_t id = a.integer(1);
    const int32_t rows = a.integer(2);
    const int32_t cols = a.integer(3);
    // 1 asks for borders, which is also the value used when the fourth argument is omitted.
    int32_t g = 1;
    if (n >= 4) {
        const KavuValue *v = kv_arg(n, 4);
        // Called for its checks alone. The truncated number is ignored because the next line
        // compares the full value with 0: an f of 0.5 counts as nonzero and gives g = 0, where
        // truncation would have given 1.
        a.integer(4);
        if (!a.rc) g = kbi_real_at(v, 0, 0) == 0.0 ? 1 : 0;
    }
    if (a.rc) return kbi_fail(a.rc);
    kbi_return_real(n, docx_call("newTable", "(IIIIII)I",
                                 {docx_int(id), docx_int(rows), docx_int(cols), docx_int(-1), docx_int(g),
                                  docx_int(1)}));
}

// _docx_table_mod_cell_table(id, table, row, col, inner, f): table inner
// put into a cell; the cell is emptied first when f truncates to 0.
void docx_table_mod_cell_table(int32_t n, int32_t)
{
    if (!docx_enter("_docx_table_mod_cell_table()")) return;
    docx_args a(n);
    int32_t v[6];
    // Positions count from 1 and v from 0, so v[5] holds f. After a fault the remaining reads
    // return 0 at once, and the test that follows keeps those zeros from reaching Java.
    for (int32_t k = 0; k < 6; ++k) v[k] = a.integer(k + 1);
    if (a.rc) return kbi_fail(a.rc);
    // f is inverted on the way: an f of 0, or 0.5 after truncation, is sent as 1, and any other
    // value as 0.
    kbi_return_real(n, docx_call("addTableToCell", "(IIIIIII)I",
                                 {docx_int(v[0]), docx_int(v[1]), docx_int(v[2]), docx_int(v[3]), docx_int(v[4]),
                                  docx_int(v[5] == 0 ? 1 : 0), docx_int(1)}));
}

// Counts the letters of kinds at compile time, where std::strlen is not guaranteed to be usable.
// "iti" gives 3, and the empty string of a built-in without arguments gives 0.
constexpr int16_t kinds_len(const char *s)
{
    int16_t k = 0;
    while (s[k]) ++k;
    return k;
}

// Expands to one entry per row of kRows, with row_handler<K> bound to the row that supplies the
// name and counts, so handler and data cannot drift apart.
template <size_t... K>
constexpr auto make_family(std::index_sequence<K...>)
{
    // The 6 stands for the five entries written out below plus the null entry that ends the table.
    // Raise it with each handler added by hand; too small a number does not compile.
    return std::array<KavuBuiltinImpl, kRowCount + 6>{{
        {kRows[K].name, row_handler<K>, kRows[K].min, kinds_len(kRows[K].kinds)}...,
        {"_docx_query", docx_query, 1, 1},
        {"_docx_getmainbodypart", docx_getmainbodypart, 3, 3},
        {"_docx_table_get_info", docx_table_get_info, 2, 2},
        {"_docx_new_table", docx_new_table, 3, 4},
        {"_docx_table_mod_cell_table", docx_table_mod_cell_table, 6, 6},
        {nullptr, nullptr},
    }};
}

// Built entirely at compile time and kept in static storage, so the exported pointer to its first
// entry stays valid for the whole run.
constexpr auto kFamily = make_family(std::make_index_sequence<kRowCount>{});

}  // namespace

// Constant-initialised, so it is set before any table that lists it.
extern const KavuBuiltinImpl *const kbi_family_docx = kFamily.data();
