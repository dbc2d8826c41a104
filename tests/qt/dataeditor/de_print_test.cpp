// Printing the Data Editor onto PDF, read back with pdftotext: the big-job
// question (page ranges counted as b - a, never for a preview), footers of
// a page range, observation numbers through the filter, a selected block,
// a band of many narrow columns printed whole, and the band texts parsed.
#include <QtTest>

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QMessageBox>
#include <QImage>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "ui/dataeditor/data_document.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/de_print.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_print.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"

namespace {

// Each \r in the text ends one command line, so several commands can go in one string. The ring is
// read until it is empty, and rc is overwritten after every line: the result is last_rc as the
// last executed line left it, or 0 when no line ran.
int run(const std::string &lines)
{
    qt_keys_drained();
    kbd_push_text(lines.c_str());
    int rc = 0;
    while (kbd_ring_count() > 0) {
        // main_busy is 0 while a line is being read and 1 only while it runs. It is put back to 0
        // after each line, so the tests go on in the idle state.
        interp.main_busy = 0;
        if (cmd_next_line(0, 1) != 0) break;
        interp.main_busy = 1;
        cmd_execute_line();
        interp.main_busy = 0;
        rc = interp.last_rc;
    }
    return rc;
}

QStringList boxes;
bool say_yes = false;
// Installed as the message box hook, so a question raised during a test lands here instead of
// waiting for a person. The text is recorded first, so a test can see that a question came however
// it was answered.
void answer_box(QMessageBox *box)
{
    boxes << box->text();
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == (say_yes ? QMessageBox::YesRole : QMessageBox::NoRole) ||
            b->text().remove('&') == (say_yes ? gui_text_ui_ex("BTN_YES") : gui_text_ui_ex("BTN_NO"))) {
            // The box shows and the button is clicked, as a user answers.
            if (ui_show(box) && ui_click_button(b))
                return;
            // The matching button could not be shown or clicked. The search ends here and the box
            // is rejected below, so the caller is not left without an answer.
            break;
        }
    box->reject();
}

// Only a pointer at file level, because a QWidget may not be constructed before the QApplication
// exists; initTestCase makes it.
QWidget *frame = nullptr;
DataDocument doc;
QMainWindow *link_frame() { return reinterpret_cast<QMainWindow *>(frame); }
// Reads doc.grid at the time of the call, so after each open_grid the link gives the new grid and
// not the one that was closed.
DataGrid *link_grid() { return doc.grid; }

// Replaces the shared document's grid with a new one over the data now in memory. Tests therefore
// call it after run() has made their dataset, and again whenever they replace it. The font goes
// into the shared block before info takes its address; pixels sets the text size, and with it how
// much fits on a page.
bool open_grid(int pixels = 13)
{
    dataed_doc_close(&doc);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(pixels);
    dataed_font_block() = f;
    const dataed_frame_info info{1, 0, &dataed_font_block()};
    if (dataed_doc_create_grid(&doc, &info) != 0) return false;
    doc.grid->ep.resize(doc.grid, 1000, 700);
    return true;
}

QString pdf_path(const char *name)
{
    return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()) + "/" + name;
}

void to_pdf(QPrinter *p, const QString &path)
{
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(path);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setResolution(300);
}

// The -layout option keeps the cells of a row on one text line, which the row patterns in the
// tests depend on. Pages are separated by a form feed. If the tool does not start or takes over 20
// seconds the result is empty, and the callers' checks on the contents fail.
QString pdf_text(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first number at the start of a line after the header line of a page.
QStringList first_numbers(const QString &page)
{
    QStringList out;
    for (const QString &l : page.split('\n')) {
        // trimmed() also removes the form feed that begins a new page's first line, so a text of
        // several pages can be passed whole.
        const QString t = l.trimmed();
        if (t.isEmpty() || !t.at(0).isDigit()) continue;
        // "  120   1120   2120" gives "120". Names and footers that begin with a letter were
        // skipped above.
        out << t.section(' ', 0, 0);
    }
    return out;
}

}  // namespace

// The tests share one kernel, one frame and one document. Each test that prints data starts with
// "clear" and opens its own grid, so none depends on what an earlier one left.
class DePrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        // Static, so the argument strings stay valid after this function returns.
        static char arg0[] = "de_print_test", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        frame = new QWidget;
        de_frame_link.frame = link_frame;
        de_frame_link.grid = link_grid;
        gui_msgbox_hooks.run = answer_box;
    }
    void cleanupTestCase()
    {
        // The document goes first, then the link and the hook are reset, and the frame is deleted
        // last, so link_frame is no longer reachable through the link when its pointer goes stale.
        dataed_doc_close(&doc);
        de_frame_link = de_frame_link_t{};
        gui_msgbox_hooks.run = nullptr;
        delete frame;
    }
    // Runs before every test and before every data row, so a row of bigJobs starts with no
    // recorded boxes, the answer No and printing without colour.
    void init()
    {
        boxes.clear();
        say_yes = false;
        CDePrefManager::Instance().values.print_color = 0;
    }

    void bandTexts();
    void bigJobs_data();
    void bigJobs();
    void pageRangeFooters();
    void filteredObservationNumbers();
    void selectedBlock();
    void manyNarrowColumns();
    void colourOnlyWithPrintColor();
    void dialogStartsWithTheSelection();
    void previewNeverAsks();
    void nothingWithoutAGrid();
};

void DePrintTest::bandTexts()
{
    // The leading underscore gives no entry of its own, and an empty text gives an empty list, not
    // a list with a zero.
    QCOMPARE(de_print_band_list("_3_4_5"), (std::vector<int64_t>{3, 4, 5}));
    QCOMPARE(de_print_band_list("7"), (std::vector<int64_t>{7}));
    QCOMPARE(de_print_band_list(""), (std::vector<int64_t>{}));
    std::string many;
    for (int c = 1; c <= 40; ++c) many += "_" + std::to_string(c);
    QCOMPARE(de_print_band_list(many).size(), (size_t)40);
}

// Pages of a job of exactly 101 pages: ranges and the whole job.
void DePrintTest::bigJobs_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("asked");
    // An empty asked means no question may come. 1-101 counts as 100 and passes quietly; 1-102
    // counts as 101 and asks. 2-102 is again 100.
    QTest::newRow("1-101") << 1 << 101 << false << "";
    QTest::newRow("1-102") << 1 << 102 << false << "101";
    QTest::newRow("1-102 preview") << 1 << 102 << true << "";
    // 0 and 0 stand for no range at all: the whole job counts its real 101 pages and asks.
    QTest::newRow("all 101") << 0 << 0 << false << "101";
    QTest::newRow("all 101 preview") << 0 << 0 << true << "";
    QTest::newRow("2-102") << 2 << 102 << false << "";
}

void DePrintTest::bigJobs()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, preview);
    QFETCH(QString, asked);
    QPrinter printer(QPrinter::HighResolution);
    to_pdf(&printer, pdf_path("de_big.pdf"));
    QCOMPARE(run("clear\rset obs 10\rgenerate x = _n\r"), 0);
    QVERIFY(open_grid());
    // A first job over ten rows only serves to learn the printable height, from which the rows per
    // page follow. It is begun as a preview, so it cannot raise a question.
    de_print_job probe;
    QCOMPARE(de_print_begin(&probe, &printer, doc.grid, false, true, frame), 0);
    const int64_t per = dataed_print_rows_per_page(doc.grid, probe.height_mm);
    QVERIFY(per > 10);
    // Full pages only: with 50 rows to a page this makes 5050 observations, exactly 101 pages. One
    // observation more would start page 102 and shift the limits under test.
    QCOMPARE(run("clear\rset obs " + std::to_string(101 * per) + "\rgenerate x = _n\r"), 0);
    QVERIFY(open_grid());
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
    de_print_job job;
    const int rc = de_print_begin(&job, &printer, doc.grid, false, preview, frame);
    // pages is the size of the whole job, whatever range was asked for, and it is filled in even
    // when the answer was No.
    QCOMPARE(job.pages, 101);
    if (asked.isEmpty()) {
        QCOMPARE(boxes, QStringList());
        QCOMPARE(rc, 0);
        QCOMPARE(job.first, from > 0 ? from : 1);
        // A range that reaches past the end is cut to the last page: 2-102 gives first 2 and last
        // 101.
        QCOMPARE(job.last, 101);
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(asked), qPrintable(boxes[0]));
        QCOMPARE(rc, 1);   // answered No: nothing prints
        say_yes = true;
        // The same job with the answer Yes must go through, which shows that the 1 above came from
        // the answer and not from the printer or the data.
        de_print_job again;
        QCOMPARE(de_print_begin(&again, &printer, doc.grid, false, preview, frame), 0);
    }
}

void DePrintTest::pageRangeFooters()
{
    QCOMPARE(run("clear\rset obs 2000\rgenerate x = _n * 2\rgenerate str4 s = \"ab\"\r"), 0);
    QVERIFY(open_grid());
    QPrinter printer(QPrinter::HighResolution);
    const QString path = pdf_path("de_range.pdf");
    to_pdf(&printer, path);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(5, 7);
    // The result is the number of pages printed, here pages 5, 6 and 7.
    QCOMPARE(de_print_run(&printer, doc.grid, QStringLiteral("auto.dta"), false, frame), 3);
    const QStringList pages = pdf_text(path).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 3);
    de_print_job job;
    QCOMPARE(de_print_begin(&job, &printer, doc.grid, false, true, frame), 0);
    const int64_t per = dataed_print_rows_per_page(doc.grid, job.height_mm);
    for (int i = 0; i < 3; ++i) {
        // The footer counts within the printed range, from 1/3, while the observation numbers
        // below go on from the place in the whole job.
        QVERIFY2(pages[i].contains(QString("Page %1/3").arg(i + 1)), qPrintable(pages[i].right(200)));
        QVERIFY(pages[i].contains("auto.dta - Printed on "));
        const QStringList nums = first_numbers(pages[i]);
        QVERIFY(nums.size() >= per);
        // With 50 rows to a page, the first printed page is page 5 and runs from 4 * 50 + 1 = 201
        // to 5 * 50 = 250.
        QCOMPARE(nums.first(), QString::number((4 + i) * per + 1));
        QCOMPARE(nums[(int)per - 1], QString::number((5 + i) * per));
    }
    // Each row: its number, x (twice the number) and the string.
    QVERIFY2(pages[0].contains(QRegularExpression(QString("\\n\\s*%1\\s+%2\\s+ab").arg(4 * per + 1).arg(2 * (4 * per + 1)))),
             qPrintable(pages[0].left(400)));
    // The variable names head this page although it is the fifth of the job, so they are not
    // printed on the first page alone.
    QVERIFY(pages[0].contains(QRegularExpression("\\bx\\s+s\\b")));
}

void DePrintTest::filteredObservationNumbers()
{
    QCOMPARE(run("clear\rset obs 300\rgenerate x = _n\r"), 0);
    QVERIFY(open_grid());
    dataed_set_obs_filter(doc.grid, "if mod(x, 3) == 0", "");
    // Of 1 to 300, the multiples of 3 remain: 100 rows.
    QCOMPARE(doc.grid->n_rows, (int64_t)100);
    QPrinter printer(QPrinter::HighResolution);
    const QString path = pdf_path("de_filtered.pdf");
    to_pdf(&printer, path);
    de_print_job job;
    QCOMPARE(de_print_begin(&job, &printer, doc.grid, false, true, frame), 0);
    const int64_t per = dataed_print_rows_per_page(doc.grid, job.height_mm);
    // Rounded up, so a last page that is partly filled counts: 100 rows at 40 to a page give 139 /
    // 40 = 3 pages.
    QCOMPARE(de_print_run(&printer, doc.grid, QStringLiteral("t"), false, frame), (int)((100 + per - 1) / per));
    const QStringList nums = first_numbers(pdf_text(path));
    QVERIFY(nums.size() >= 100);
    // Grid row 1 is observation 3 and row 2 is observation 6. The printed number is the
    // observation's own, not its position among the filtered rows.
    QCOMPARE(nums[0], QString("3"));
    QCOMPARE(nums[1], QString("6"));
    QVERIFY(nums.contains("300"));
    QVERIFY(!nums.contains("2"));
}

void DePrintTest::selectedBlock()
{
    QCOMPARE(run("clear\rset obs 500\rgenerate a = _n\rgenerate b = _n + 1000\rgenerate c = _n + 2000\r"), 0);
    QVERIFY(open_grid());
    // Columns 2 to 3 (b and c) and rows 120 to 130, both ends included, hence the 11 numbers
    // expected below.
    QVERIFY(gsel_set(doc.grid->sel, GSEL_BLOCK, 2, 120, 3, 130));
    QVERIFY(dataed_print_possible(doc.grid));
    QPrinter printer(QPrinter::HighResolution);
    const QString path = pdf_path("de_block.pdf");
    to_pdf(&printer, path);
    // The selected block alone does not limit the job; the printer's range has to ask for the
    // selection.
    printer.setPrintRange(QPrinter::Selection);
    QCOMPARE(de_print_run(&printer, doc.grid, QStringLiteral("t"), false, frame), 1);
    const QString text = pdf_text(path);
    const QStringList nums = first_numbers(text);
    QCOMPARE(nums.first(), QString("120"));
    QCOMPARE(nums.last(), QString("130"));
    QCOMPARE(nums.size(), 11);
    // The row number is followed directly by b and c. Had column a been printed too, a second 120
    // would stand between them and the pattern would not match.
    QVERIFY(text.contains(QRegularExpression("\\n\\s*120\\s+1120\\s+2120\\b")));
    QVERIFY(!text.contains(QRegularExpression("\\ba\\s+b\\s+c\\b")));
}

// A band that holds more than 30 columns prints every one of them.
void DePrintTest::manyNarrowColumns()
{
    std::string lines = "clear\rset obs 5\r";
    // One-digit values in bytes, shown with %1.0f, keep the columns as narrow as their names
    // allow.
    for (int v = 1; v <= 35; ++v) lines += "generate byte v" + std::to_string(v) + " = " + std::to_string(v % 10) + "\r";
    lines += "format v1-v35 %1.0f\r";
    QCOMPARE(run(lines), 0);
    // A small grid font on wide paper: many columns to the page.
    QVERIFY(open_grid(5));
    QPrinter printer(QPrinter::HighResolution);
    const QString path = pdf_path("de_narrow.pdf");
    to_pdf(&printer, path);
    // Must come after to_pdf, which sets A4.
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Landscape);
    de_print_job job;
    QCOMPARE(de_print_begin(&job, &printer, doc.grid, false, true, frame), 0);
    std::string band;
    QVERIFY(dataed_print_page_columns(doc.grid, job.width_mm, 1, &band, 0));
    // Taken from the band's own text, so the checks below follow however many columns fit on the
    // page with the font at hand.
    const size_t in_band = de_print_band_list(band).size();
    QVERIFY2(in_band >= 30, band.c_str());
    QVERIFY(de_print_run(&printer, doc.grid, QStringLiteral("t"), false, frame) >= 1);
    const QString first = pdf_text(path).split('\f').first();
    QVERIFY2(first.contains(QRegularExpression("\\bv1\\b")), qPrintable(first.left(300)));
    QVERIFY2(first.contains(QRegularExpression(QString("\\bv%1\\b").arg(in_band))), qPrintable(first.left(600)));
    // Row 1 holds all the band's values: 1 2 … 9 0 1 …
    QString values;
    for (size_t v = 1; v <= in_band; ++v) values += QString("\\s+%1").arg(v % 10);
    // The first 1 is the observation number, and the values of v1, v2 and so on follow it. A
    // column left out anywhere in the band breaks the sequence.
    QVERIFY2(first.contains(QRegularExpression("\\n\\s*1" + values + "\\s")), qPrintable(first.left(600)));
}

// Pixels of a PDF page that are clearly red (the string colour) or any
// colour but grey.
int red_pixels(const QString &pdf, int *coloured)
{
    const QString base = pdf_path("de_colour_page");
    QProcess p;
    // With -singlefile the picture is named exactly base.png, without a page number, so each call
    // overwrites the one before.
    p.start(QStringLiteral("pdftoppm"), {"-r", "60", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, base});
    // A failure gives -1, which satisfies neither the test for 0 red pixels nor the one for more
    // than 50.
    if (!p.waitForFinished(20000)) return -1;
    const QImage img(base + ".png");
    if (img.isNull()) return -1;
    int red = 0;
    *coloured = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Grey has equal channels, and the margin of 40 allows for small differences. A pale
            // edge pixel such as (255, 128, 128) counts as coloured but not as red.
            if (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40) ++*coloured;
            if (c.red() > 110 && c.green() < 80 && c.blue() < 80) ++red;
        }
    return red;
}

void DePrintTest::colourOnlyWithPrintColor()
{
    // Ten wide letters in each of 20 rows, with a larger grid font, leave enough solid red to be
    // counted at only 60 dots per inch.
    QCOMPARE(run("clear\rset obs 20\rgenerate str10 s = \"WWWWWWWWWW\"\rgenerate x = _n\r"), 0);
    QVERIFY(open_grid(16));
    for (int on : {0, 1}) {
        CDePrefManager::Instance().values.print_color = (uint8_t)on;
        QPrinter printer(QPrinter::HighResolution);
        const QString path = pdf_path(on ? "de_colour_on.pdf" : "de_colour_off.pdf");
        to_pdf(&printer, path);
        QVERIFY(de_print_run(&printer, doc.grid, QStringLiteral("t"), false, frame) >= 1);
        int coloured = 0;
        const int red = red_pixels(path, &coloured);
        if (on) {
            QVERIFY2(red > 50, qPrintable(QString::number(red)));
        } else {
            QCOMPARE(red, 0);
            QCOMPARE(coloured, 0);
        }
    }
}

void DePrintTest::dialogStartsWithTheSelection()
{
    QCOMPARE(run("clear\rset obs 50\rgenerate a = _n\rgenerate b = _n\r"), 0);
    QVERIFY(open_grid());
    QVERIFY(gsel_set(doc.grid->sel, GSEL_BLOCK, 1, 3, 2, 9));
    bool selection = false, offered = false;
    // Has to be set up before the print call, which does not return until the dialog closes. The
    // dialog's state is read first and then it is rejected, so nothing is printed.
    qt_when_modal([&](QWidget *w) {
        if (auto *d = qobject_cast<QPrintDialog *>(w)) {
            selection = d->printRange() == QAbstractPrintDialog::Selection;
            offered = d->testOption(QAbstractPrintDialog::PrintSelection);
        }
        static_cast<QDialog *>(w)->reject();
    });
    gui_data_editor_print(frame, QStringLiteral("t"));
    QVERIFY(offered);
    QVERIFY(selection);
    // One cell only: no printable selection, printing everything.
    gsel_set_cell(doc.grid->sel, 2, 1);
    QVERIFY(!dataed_print_possible(doc.grid));
    // Both flags are still true from the first dialog. If no print dialog came this time they
    // would stay true and the checks below would fail.
    qt_when_modal([&](QWidget *w) {
        if (auto *d = qobject_cast<QPrintDialog *>(w)) {
            selection = d->printRange() == QAbstractPrintDialog::Selection;
            offered = d->testOption(QAbstractPrintDialog::PrintSelection);
        }
        static_cast<QDialog *>(w)->reject();
    });
    gui_data_editor_print(frame, QStringLiteral("t"));
    QVERIFY(!offered);
    QVERIFY(!selection);
}

void DePrintTest::previewNeverAsks()
{
    QCOMPARE(run("clear\rset obs 10\rgenerate x = _n\r"), 0);
    QVERIFY(open_grid());
    // This printer keeps its default page and does not go through to_pdf. The 102 pages expected
    // below hold only if the preview lays out on a page of the same height.
    QPrinter probe_printer(QPrinter::HighResolution);
    de_print_job probe;
    QCOMPARE(de_print_begin(&probe, &probe_printer, doc.grid, false, true, frame), 0);
    const int64_t per = dataed_print_rows_per_page(doc.grid, probe.height_mm);
    // 102 pages is beyond the 101 at which a whole job asks when it is really printed.
    QCOMPARE(run("clear\rset obs " + std::to_string(102 * per) + "\rgenerate x = _n\r"), 0);
    QVERIFY(open_grid());
    int pages = 0;
    qt_when_modal([&](QWidget *w) {
        if (auto *d = qobject_cast<QPrintPreviewDialog *>(w))
            if (auto *view = d->findChild<QPrintPreviewWidget *>()) pages = view->pageCount();
        static_cast<QDialog *>(w)->reject();
    });
    gui_data_editor_print_preview(frame, QStringLiteral("t"));
    QCOMPARE(boxes, QStringList());
    QCOMPARE(pages, 102);
}

void DePrintTest::nothingWithoutAGrid()
{
    QPrinter printer(QPrinter::HighResolution);
    to_pdf(&printer, pdf_path("de_none.pdf"));
    QCOMPARE(de_print_run(&printer, nullptr, QStringLiteral("t"), false, frame), 0);
    de_print_job job;
    // -1 tells a missing grid apart from 1, the answer No. de_print_run reports the same case as 0
    // pages.
    QCOMPARE(de_print_begin(&job, &printer, nullptr, false, false, frame), -1);
}

// Creates the QApplication before the test object. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DePrintTest)
#include "de_print_test.moc"
