// Benchmark of the Kavu spreadsheet column writer and reader on 1,000,000
// numbers: _xlshwritenumcol and _xlbksave, then _xlbkload and
// _xlshreadnumcol, each against an in-run baseline that writes (reads) the
// same sheet by a hand loop: the sheet XML built directly and stored with
// minizip; the archive read with minizip and the sheet parsed by the XML
// reader with a row handler. openpyxl's times on the same file are printed
// beside them.
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/xml/xml_reader.h"
#include "bench/bench_util.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

constexpr int N = 1000000;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void col_ref(std::string *o, int row)
{
    // The row is counted from 0 but sheet references from 1, so row 0 gives A1. to_chars writes no
    // terminator, hence the append up to r.ptr.
    o->push_back('A');
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, row + 1);
    o->append(b, r.ptr);
}

bool member(zipFile z, const char *name, const std::string &s)
{
    zip_fileinfo zi{};
    if (zipOpenNewFileInZip64(z, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0) != ZIP_OK) return false;
    // The write result is kept rather than returned at once so that the entry is closed even after
    // a failed write. The length is passed as unsigned, which limits one member to less than 4
    // GiB.
    bool ok = zipWriteInFileInZip(z, s.data(), static_cast<unsigned>(s.size())) == ZIP_OK;
    return zipCloseFileInZip(z) == ZIP_OK && ok;
}

// The baseline writer: the sheet of N numbers in column A and the few parts
// around it, by hand.
double baseline_write(const std::vector<double> &x, const char *path)
{
    // The clock covers building the XML, compressing it and closing the archive, which is the work
    // the command side splits between _xlshwritenumcol and _xlbksave.
    const double t0 = now();
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\""
                    "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    char b[32];
    for (int i = 0; i < N; ++i) {
        s.append("<row r=\"");
        auto r = std::to_chars(b, b + sizeof b, i + 1);
        s.append(b, r.ptr);
        s.append("\"><c r=\"");
        col_ref(&s, i);
        s.append("\"><v>");
        // Without a precision, to_chars gives the shortest text that parses back to the same
        // double, so 1.37 is stored as 1.37 and nothing is lost. Such text fits well within 32
        // characters.
        r = std::to_chars(b, b + sizeof b, x[i]);
        s.append(b, r.ptr);
        s.append("</v></c></row>");
    }
    s.append("</sheetData></worksheet>");
    zipFile z = zipOpen64(path, APPEND_STATUS_CREATE);
    bool ok = z && member(z, "xl/worksheets/sheet1.xml", s) && member(z, "xl/workbook.xml", "<workbook/>") &&
              member(z, "xl/styles.xml", "<styleSheet/>") && member(z, "[Content_Types].xml", "<Types/>");
    // The archive is closed even when a member failed, as long as it could be opened.
    if (z) zipClose(z, nullptr);
    if (!ok) std::printf("baseline write failed\n");
    return now() - t0;
}

// The row handler receives only the document and the node, so its destination and position are
// passed through these globals. baseline_read must set both before it parses.
std::vector<double> *g_out = nullptr;
int g_row = 0;

int on_row(xml_doc *, xml_node *row)
{
    // The index is the order in which rows arrive, not their r attribute, so the sheet must hold
    // one row per number without gaps. The vector must already have its full length.
    for (xml_node *c = row->child; c; c = c->next)
        for (xml_node *v = c->child; v; v = v->next)
            if (v->name == "v") (*g_out)[g_row] = std::strtod(xml_node_text(v, 64).c_str(), nullptr);
    ++g_row;
    return 0;
}

double baseline_read(const char *path, std::vector<double> *out)
{
    const double t0 = now();
    unzFile u = unzOpen64(path);
    std::string s;
    if (u && unzLocateFile(u, "xl/worksheets/sheet1.xml", 0) == UNZ_OK && unzOpenCurrentFile(u) == UNZ_OK) {
        char buf[65536];
        int got;
        while ((got = unzReadCurrentFile(u, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(got));
        unzCloseCurrentFile(u);
    }
    if (u) unzClose(u);
    // The handler stores by index and does not grow the vector. Entries whose row is absent from
    // the sheet stay 0 and so show up in the sum of differences.
    out->assign(N, 0);
    g_out = out;
    g_row = 0;
    xml_doc doc;
    // The handler has to be registered before parsing starts, because it is called during the
    // parse.
    xml_on_element(&doc, "row", on_row);
    if (xml_parse_bytes(s.data(), s.size(), &doc) != 0) std::printf("baseline read failed\n");
    xml_doc_free(&doc);
    return now() - t0;
}

double run(const char *stmt)
{
    const double t0 = now();
    const kv_outcome o = kv_test_run(stmt);
    // A failed statement is reported but does not stop the program, and its elapsed time is
    // returned like any other.
    if (o.rc != 0) std::printf("%s: rc %d\n%s", stmt, o.rc, o.shown.c_str());
    return now() - t0;
}

}  // namespace

int main()
{
    bench_print_load();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/xl_numcol_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string korva_file = std::string(dir) + "/korva.xlsx", base_file = std::string(dir) + "/base.xlsx";
    // Values with many digits, as data are.
    run("x = runningsum(J(1000000, 1, 1.37))");
    std::vector<double> x(N);
    double acc = 0;
    // The sum is built one term at a time, 1.37, 2.74 and so on, so it carries the rounding of
    // repeated addition, unlike the product 1.37 * (i + 1).
    for (int i = 0; i < N; ++i) x[i] = (acc += 1.37);
    run("h = _xlbkcreate(1)");
    run("_xlbkaddsheet(h, \"S\")");
    const double tw = run("_xlshwritenumcol(h, 0, 0, 0, x, -1, 0, \"\", 0)");
    const double ts = run(("_xlbksave(h, \"" + korva_file + "\")").c_str());
    // The written book is released before the load, and h is then assigned anew, so the values in
    // y come from the saved file.
    run("_xlbkrelease(h)");
    const double bw = baseline_write(x, base_file.c_str());
    const double tl = run(("h = _xlbkload(1, \"" + korva_file + "\")").c_str());
    const double tr = run("y = _xlshreadnumcol(h, 0, 0, 0, 1000000)");
    const kv_outcome same = kv_test_run("x == y");
    run("_xlbkrelease(h)");
    std::vector<double> back;
    // This reads the file that Korva wrote, not the baseline's own, so the two readers are timed
    // on the same input and the contents are checked independently of _xlshreadnumcol.
    const double br = baseline_read(korva_file.c_str(), &back);
    double diff = 0;
    for (int i = 0; i < N; ++i) diff += std::abs(back[i] - x[i]);
    std::printf("write: _xlshwritenumcol %.3f s + _xlbksave %.3f s = %.3f s; hand loop %.3f s; ratio %.2f\n", tw, ts,
                tw + ts, bw, (tw + ts) / bw);
    std::printf("read:  _xlbkload %.3f s + _xlshreadnumcol %.3f s = %.3f s; hand loop %.3f s; ratio %.2f\n", tl, tr,
                tl + tr, br, (tl + tr) / br);
    std::printf("x == y after the round trip: %s", same.shown.c_str());
    std::printf("sum |x - hand-read| of Korva's file: %g\n", diff);
    // The whole script is one double-quoted shell argument, so the Python code inside it may use
    // only single quotes for its strings.
    const std::string py = "/usr/bin/python3 -c \"import time, openpyxl\n"
                           "t=time.time(); wb=openpyxl.load_workbook('" + korva_file + "', read_only=True)\n"
                           "s=sum(r[0] for r in wb.active.iter_rows(values_only=True)); t1=time.time()-t\n"
                           "t=time.time(); w=openpyxl.Workbook(write_only=True); ws=w.create_sheet()\n"
                           "[ws.append([1.37*(i+1)]) for i in range(1000000)]; w.save('" + std::string(dir) +
                           "/py.xlsx'); t2=time.time()-t\n"
                           "print('openpyxl: load and read %.3f s (read-only mode), write and save %.3f s (write-only mode)' % (t1, t2))\"";
    // The child process writes to the same standard output, so buffered text must go out first or
    // it could appear after the child's line.
    std::fflush(stdout);
    if (std::system(py.c_str()) != 0) std::printf("openpyxl not run\n");
    // This is reached whether or not the Python run succeeded, since a failure there only prints a
    // message.
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    return 0;
}
