// Printing of the text windows: the page in cells, the margin and flag
// rules of the print settings, the print dialog's Selection choice, the
// Printer Preferences margins taking effect only in the run they were
// confirmed in, and translate of the Results window and of a Viewer into
// text, PostScript, PDF and printed pages in korva-gui. Printed pages go
// to a PDF file and are read back with ghostscript.
#include "kernel/interp/settings/l10n_texts.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/graphics/translators/tr_windows.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/output/output_state.h"
#include "tests/qt/textwin/textwin_helpers.h"
#include "tests/qt/viewer/viewer_fixture.h"
#include "ui/textwin/print_dialogs.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/textwin_print.h"
#include "ui/textwin/textwin_schemes.h"
#include "tests/qt/user_input.h"

namespace {

// No printer is found on any machine, set before the program starts.
const bool no_printer = qt_no_print_server();

std::string work_file(const std::string &name)
{
    const std::string path = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()).toStdString() + "/" + name;
    QFile::remove(QString::fromStdString(path));
    return path;
}

// The text ghostscript reads from the pages of a PDF or PostScript file,
// each run of blanks and tabs as one blank.
std::string gs_text(const std::string &file)
{
    QProcess gs;
    gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite", "-sOutputFile=-",
                    QString::fromStdString(file)});
    gs.waitForFinished(60000);
    std::string out;
    for (char c : gs.readAllStandardOutput().toStdString()) {
        if (c == '\t') c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// The number of pages ghostscript renders from the file.
int gs_pages(const std::string &file)
{
    const QString dir = QString::fromStdString(work_file("pages"));
    QDir().mkpath(dir);
    QProcess gs;
    gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                    "-sOutputFile=" + dir + "/p%03d.txt", QString::fromStdString(file)});
    gs.waitForFinished(60000);
    const int n = (int)QDir(dir).entryList({"p*.txt"}, QDir::Files).size();
    QDir(dir).removeRecursively();
    return n;
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Acts on the modal dialog of the object name once it is up.
void when_dialog(const QString &name, std::function<void(QDialog *)> act)
{
    qt_when_modal([name, act](QWidget *w) {
        auto *d = qobject_cast<QDialog *>(w);
        if (d && (d->objectName() == name || (name == "print" && qobject_cast<QPrintDialog *>(d)))) act(d);
        else if (d) d->reject();
    });
}

// An interactive print of w into a PDF file: the print dialog taken as
// it comes (after pick, when given), Output Settings with OK, and, when
// prefs is given, Printer Preferences opened from it and handled by prefs.
void print_interactively(TextWindow *w, const std::string &pdf, std::function<void(QPrintDialog *)> pick = {},
                         std::function<void(PrinterPrefsDialog *)> prefs = {})
{
    QPrinter *p = textwin_printer();
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QString::fromStdString(pdf));
    when_dialog("print", [pick, prefs](QDialog *d) {
        auto *pd = qobject_cast<QPrintDialog *>(d);
        if (pick) pick(pd);
        when_dialog("Settings", [prefs](QDialog *s) {
            auto *settings = static_cast<PrintSettingsDialog *>(s);
            if (prefs) {
                when_dialog("Prprefs", [prefs](QDialog *pp) { prefs(static_cast<PrinterPrefsDialog *>(pp)); });
                ui_press_shown(settings->prefs);
            }
            settings->accept();
        });
        d->accept();
    });
    textwin_print_contents(w);
}

// A paint device that counts what is drawn on it: text items and lines.
class CountingEngine : public QPaintEngine {
public:
    int texts = 0, lines = 0;
    std::string text;
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &t) override
    {
        ++texts;
        text += t.text().toStdString();
    }
    void drawLines(const QLine *, int n) override { lines += n; }
    void drawLines(const QLineF *, int n) override { lines += n; }
    Type type() const override { return QPaintEngine::User; }
};

class CountingDevice : public QPaintDevice {
public:
    mutable CountingEngine engine;
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 5000;
        case PdmHeight: return 7000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 600;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
        default: return 1;
        }
    }
};

int columns_for(double inches, int dpi, int cw) { return (int)std::trunc(dpi * inches) / cw; }

}  // namespace

class TextwinPrintTest : public QObject {
    Q_OBJECT
    TextWindow *results = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(viewer_test_start());
        // The installation's interface texts, found along the ado path.
        QDir().mkpath(QString::fromStdString(viewer_test_folder() + "/resource"));
        QFile::remove(QString::fromStdString(viewer_test_folder() + "/resource/ui_ex.resource"));
        QVERIFY(QFile::copy(KORVA_SOURCE_DIR "/ado/base/resource/ui_ex.resource",
                            QString::fromStdString(viewer_test_folder() + "/resource/ui_ex.resource")));
        QVERIFY(kmcl_terminal_init() == 0);
        results = new TextWindow(TEXTWIN_RESULTS);
        results->resize(700, 400);
        results->show();
        QVERIFY(results_device_attach(results));
        tw_feed(results, "{res}first result line\n{txt}. summarize price\n{err}an error line\n"
                         "{txt}the last line of the Results\n");
    }
    void cleanupTestCase()
    {
        results_device_detach();
        delete results;
        viewer_close_everything();
    }

    void thePageInCells()
    {
        struct layout_case {
            double left, top, right, bottom;
            int dpi, horz, vert, cw, lh;
            int left_cols, top_lines, lines, columns;
            bool room;
        } cases[] = {
            // 1-inch margins at 600 dpi with 50-pixel cells: 12 margin columns.
            {1, 1, 1, 1, 600, 4800, 6300, 50, 100, 12, 6, 63 - 12, 96 - 24, true},
            {0.5, 0.5, 0.5, 0.5, 600, 4800, 6300, 50, 100, 6, 3, 63 - 6, 96 - 12, true},
            // Fractions of a cell are dropped.
            {0.99, 0.1, 0, 0, 300, 2400, 3000, 25, 40, 11, 0, 75, 96 - 11, true},
            // Margins wider than the page, or negative, leave no page.
            {4, 1, 4.5, 1, 600, 4800, 6300, 50, 100, 48, 6, 51, -6, false},
            {1, 6, 1, 5, 600, 4800, 6300, 50, 100, 12, 36, -3, 72, false},
            {-1, 1, 1, 1, 600, 4800, 6300, 50, 100, -12, 6, 51, 96, false},
        };
        for (const layout_case &c : cases) {
            const double in[4] = {c.left, c.top, c.right, c.bottom};
            print_geometry g;
            QCOMPARE(print_layout(in, c.dpi, c.dpi, c.horz, c.vert, c.cw, c.lh, &g), c.room);
            QCOMPARE(g.left_cols, c.left_cols);
            QCOMPARE(g.top_lines, c.top_lines);
            QCOMPARE(g.lines, c.lines);
            QCOMPARE(g.columns, c.columns);
        }
    }

    void boldRunsAndLineDrawingCellByCell()
    {
        // Monochrome prints results bold: cell by cell with character
        // alignment, in one call without it; line drawing is lines.
        struct draw_case {
            const char *kmcl;
            uint8_t align;
            int texts, lines;
            const char *text;
        } cases[] = {{"{res}abc\n", 1, 3, 0, "abc"},
                     {"{res}abc\n", 0, 1, 0, "abc"},
                     {"{txt}plain\n", 1, 1, 0, "plain"},
                     {"{txt}{hline 3}{c +}\n", 1, 0, 5, ""},
                     {"{txt}{c |}\n", 1, 0, 1, ""}};
        const uint8_t saved = perm_settings.usecharalignment;
        for (const draw_case &c : cases) {
            perm_settings.usecharalignment = c.align;
            CountingDevice dev;
            print_job job;
            textwin_scheme_reset(&job.scheme, 0);
            job.scheme.scheme = 0;
            textwin_scheme_apply(&job.scheme);
            job.char_width = 10, job.line_height = 20, job.ascent = 15;
            QPainter p(&dev);
            job.painter = &p;
            const auto recs = tw_records(c.kmcl);
            print_draw_line(&job, 12, 0, recs[0].data(), false);
            p.end();
            QCOMPARE(dev.engine.texts, c.texts);
            QCOMPARE(dev.engine.lines, c.lines);
            QCOMPARE(dev.engine.text, std::string(c.text));
        }
        perm_settings.usecharalignment = saved;
    }

    void marginTextsAndFlags()
    {
        struct margin_case {
            const char *text;
            double before, after;
        } cases[] = {{"0.5", 1.0, 0.5}, {" 2 ", 1.0, 2.0}, {"", 0.75, 0.75},  {"abc", 0.25, 1.0},
                     {"-1", 0.25, 0.25}, {"-0.001", 2.0, 2.0}, {"1e-1", 1.0, 0.1}, {"0", 1.0, 0.0}};
        for (const margin_case &c : cases) {
            double v = c.before;
            print_margin_text(c.text, &v);
            QCOMPARE(v, c.after);
        }
        // A flag is on when absent, empty or above 0.
        struct flag_case {
            const char *value;   // null: absent
            uint8_t on;
        } flags[] = {{nullptr, 1}, {"", 1}, {"0", 0}, {"1", 1}, {"2", 1}, {"-1", 0}};
        for (const flag_case &f : flags) {
            for (const char *key : {"dolines", "doheader", "dologo"}) winpref_delete("kmclprn", key);
            if (f.value)
                for (const char *key : {"dolines", "doheader", "dologo"}) winpref_set("kmclprn", key, f.value);
            print_job job;
            print_read_output_settings(&job);
            QCOMPARE(job.print_line_numbers, f.on);
            QCOMPARE(job.print_header, f.on);
            QCOMPARE(job.print_logo, f.on);
        }
        for (const char *key : {"dolines", "doheader", "dologo"}) winpref_delete("kmclprn", key);
    }

    void theSelectionChoiceAndTheSelectedRows()
    {
        // Without a selection the print dialog offers no Selection.
        results->record()->sel_shown = 0;
        bool offered = true;
        const std::string all = work_file("all.pdf");
        print_interactively(results, all, [&](QPrintDialog *d) {
            offered = d->testOption(QAbstractPrintDialog::PrintSelection);
        });
        QVERIFY(!offered);
        const std::string everything = gs_text(all);
        QVERIFY(everything.find("first result line") != std::string::npos);
        QVERIFY(everything.find("the last line of the Results") != std::string::npos);
        // Rows 1 and 2 (from 0) selected, Selection chosen: only they print.
        textwin *r = results->record();
        r->sel_shown = 1;
        r->anchor_line = 2, r->anchor_col = 0;
        r->current_line = 1, r->current_col = 3;
        const std::string some = work_file("some.pdf");
        print_interactively(results, some, [&](QPrintDialog *d) {
            offered = d->testOption(QAbstractPrintDialog::PrintSelection);
            // The print range sits in the dialog's folded options: a click
            // on "Options" unfolds them, then a click on Selection.
            auto *b = d->findChild<QRadioButton *>("printSelection");
            if (!b)
                return;
            if (!d->isVisible()) {
                d->show();
                if (!QTest::qWaitForWindowExposed(d))
                    return;
            }
            if (!b->isVisible())
                for (QPushButton *o : d->findChildren<QPushButton *>())
                    if (o->isVisible() && o->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Options"))) {
                        ui_click_button(o);
                        break;
                    }
            QTest::qWaitFor([&] { return b->isVisible(); }, 20000);
            ui_click_check(b);
        });
        QVERIFY(offered);
        const std::string selected = gs_text(some);
        QVERIFY(selected.find("summarize price") != std::string::npos);
        QVERIFY(selected.find("an error line") != std::string::npos);
        QVERIFY(selected.find("first result line") == std::string::npos);
        QVERIFY(selected.find("the last line of the Results") == std::string::npos);
        QCOMPARE(textwin_printing.last_lines_sent, 2);
        r->sel_shown = 0;
    }

    void savedMarginsCountOnlyInTheRunTheirDialogConfirmed()
    {
        for (const char *key : {"dleft", "dright", "dtop", "dbottom"}) winpref_set("kmclprn", key, "0.500");
        const int dpi = textwin_printer()->resolution();
        auto left_for = [&](double inches) { return columns_for(inches, dpi, textwin_printing.last_char_width); };
        // Saved margins do not count without the dialog.
        print_interactively(results, work_file("one.pdf"));
        QCOMPARE(textwin_printing.last.left_cols, left_for(1.0));
        // Opened and closed with OK: 0.5 inch in that run.
        print_interactively(results, work_file("two.pdf"), {}, [](PrinterPrefsDialog *p) {
            QCOMPARE(p->margin[0]->text(), QString("0.500"));
            p->accept();
        });
        QCOMPARE(textwin_printing.last.left_cols, left_for(0.5));
        // The next run is back at 1 inch.
        print_interactively(results, work_file("three.pdf"));
        QCOMPARE(textwin_printing.last.left_cols, left_for(1.0));
        // Cancel puts the margins back as they were when it opened.
        print_interactively(results, work_file("four.pdf"), {}, [](PrinterPrefsDialog *p) {
            p->margin[0]->setText("0.25");
            p->reject();
        });
        QCOMPARE(textwin_printing.last.left_cols, left_for(1.0));
    }

    void marginsLeavingNoPageKeepThePreviousOnes()
    {
        // Negative margins, and margins wider than the page, are not taken.
        for (const char *key : {"dleft", "dright", "dtop", "dbottom"}) winpref_set("kmclprn", key, "0.500");
        const int dpi = textwin_printer()->resolution();
        struct bad_case {
            const char *left, *right, *top;
            const char *saved_left;
        } cases[] = {{"-1", "0.5", "0.5", "0.500"}, {"30", "30", "0.5", "0.500"}, {"0.5", "0.5", "40", "0.500"},
                     // Too wide to count in the printer's pixels.
                     {"1e300", "0.5", "0.5", "0.500"}, {"0.5", "0.5", "1e12", "0.500"}};
        for (const bad_case &c : cases) {
            print_interactively(results, work_file("bad.pdf"), {}, [c](PrinterPrefsDialog *p) {
                p->margin[0]->setText(c.left);
                p->margin[1]->setText(c.right);
                p->margin[2]->setText(c.top);
                p->accept();
            });
            QCOMPARE(textwin_printing.last.left_cols, columns_for(0.5, dpi, textwin_printing.last_char_width));
            QVERIFY(textwin_printing.last.lines > 0 && textwin_printing.last.columns > 0);
            char buf[64];
            winpref_get("kmclprn", "dleft", "", buf, sizeof buf);
            QCOMPARE(std::string(buf), std::string(c.saved_left));
        }
    }

    void theHeaderNeedsTwoTopLines()
    {
        winpref_set("kmclprn", "header", "HEADERTEXT");
        // 1-inch margins: the header stands above the text.
        const std::string tall = work_file("tall.pdf");
        print_interactively(results, tall);
        QVERIFY(textwin_printing.last.top_lines >= 2);
        QVERIFY(gs_text(tall).find("HEADERTEXT") != std::string::npos);
        // A top margin of one line: no header, although it is asked for.
        const int dpi = textwin_printer()->resolution();
        const double one_line = (textwin_printing.last_line_height * 1.5) / dpi;
        const std::string flat = work_file("flat.pdf");
        print_interactively(results, flat, {}, [one_line](PrinterPrefsDialog *p) {
            p->margin[2]->setText(QString::number(one_line, 'f', 3));
            p->accept();
        });
        QCOMPARE(textwin_printing.last.top_lines, 1);
        const std::string text = gs_text(flat);
        QVERIFY(text.find("HEADERTEXT") == std::string::npos);
        QVERIFY(text.find("first result line") != std::string::npos);
        winpref_delete("kmclprn", "header");
        for (const char *key : {"dleft", "dright", "dtop", "dbottom"}) winpref_delete("kmclprn", key);
    }

    void outputSettingsCancelKeepsTheTexts()
    {
        winpref_set("kmclprn", "header", "before");
        QPrinter *p = textwin_printer();
        p->setOutputFileName(QString::fromStdString(work_file("never.pdf")));
        when_dialog("print", [](QDialog *d) {
            when_dialog("Settings", [](QDialog *s) {
                auto *settings = static_cast<PrintSettingsDialog *>(s);
                settings->header->setText("after");
                qt_keep_picture(settings, "output_settings.png");
                QCOMPARE(settings->windowTitle(), QString("Output Settings"));
                settings->do_header->setChecked(false);
                QVERIFY(!settings->header->isEnabled());
                settings->reject();
            });
            d->accept();
        });
        textwin_print_contents(results);
        char buf[64];
        winpref_get("kmclprn", "header", "", buf, sizeof buf);
        QCOMPARE(std::string(buf), std::string("before"));
        // Nothing was printed.
        QVERIFY(!QFile::exists(p->outputFileName()));
        winpref_delete("kmclprn", "header");
    }

    void theBuiltInSchemesLockTheColourControls()
    {
        print_job job;
        textwin_read_prn_scheme(&job.scheme);
        struct scheme_case {
            int scheme;
            bool enabled;
        } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
        for (const scheme_case &c : cases) {
            PrinterPrefsDialog d(&job, nullptr);
            d.scheme->setCurrentIndex(c.scheme);
            for (int slot : {1, 2, 4, 5, 6, 7}) {
                QCOMPARE(d.color[slot]->isEnabled(), c.enabled);
                QCOMPARE(d.bold[slot]->isEnabled(), c.enabled);
            }
            QCOMPARE(d.underline[6]->isEnabled(), c.enabled);
            QVERIFY(d.color[3] == nullptr);
            QCOMPARE(d.windowTitle(), QString("Printer Preferences"));
            if (c.scheme == 2) {
                d.show();
                qt_keep_picture(&d, "printer_prefs.png");
            }
        }
        // Cancel restores the scheme and the custom pens.
        job.scheme.scheme = 0;
        const textwin_scheme custom = job.scheme.schemes[2];
        when_dialog("Prprefs", [](QDialog *d) {
            auto *p = static_cast<PrinterPrefsDialog *>(d);
            p->scheme->setCurrentIndex(2);
            p->bold[1]->setChecked(!p->bold[1]->isChecked());
            p->reject();
        });
        QCOMPARE(textwin_printer_prefs(&job, nullptr), -1);
        QCOMPARE(job.scheme.scheme, 0);
        QCOMPARE(job.scheme.schemes[2].pen[1].bold, custom.pen[1].bold);
    }

    void translateReadsTheWindowsInTheDesktop()
    {
        // The Results window into text, PostScript, PDF and printed pages.
        struct out_case {
            const char *file;
            const char *report;
        } cases[] = {{"r.txt", ".txt"}, {"r.ps", "PostScript"}, {"r.pdf", "PDF"}, {"r.prn", ".prn"}};
        for (const out_case &c : cases) {
            const std::string target = work_file(c.file);
            int rc = -1;
            QVERIFY(cmd_exec_for_gui(("translate @Results " + target).c_str(), &rc, 0));
            QCOMPARE(rc, 0);
            const std::string text = c.file == std::string("r.txt") ? file_text(target) : gs_text(target);
            QVERIFY2(text.find("first result line") != std::string::npos, c.file);
            QVERIFY2(text.find("the last line of the Results") != std::string::npos, c.file);
        }
        // Command numbers stand in the left margin of the printed copy.
        QVERIFY(gs_text(qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()).toStdString() + "/r.prn")
                    .find("1 . summarize price") != std::string::npos);
        // The printed copy is one page of the printer's own format.
        const std::string prn = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()).toStdString() + "/r.prn";
        QCOMPARE(file_text(prn).substr(0, 5), std::string("%PDF-"));
        QCOMPARE(gs_pages(prn), 1);
    }

    void translateOfAViewerAndItsName()
    {
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "regress", 12));
        const int number = w->number;
        int rc_cancel = -1;
        struct name_case {
            std::string option;
        } cases[] = {{""}, {", name(#" + std::to_string(number) + ")"}};
        for (const name_case &c : cases) {
            for (const char *ext : {"v.txt", "v.ps", "v.pdf", "v.prn"}) {
                const std::string target = work_file(ext);
                int rc = -1;
                QVERIFY(cmd_exec_for_gui(("translate @Viewer " + target + c.option).c_str(), &rc, 0));
                QCOMPARE(rc, 0);
                const std::string text = ext == std::string("v.txt") ? file_text(target) : gs_text(target);
                QVERIFY2(text.find("Title of regress") != std::string::npos, ext);
                QVERIFY2(text.find("more line 79") != std::string::npos, ext);
            }
        }
        // The page's 130 lines take more than one page, each with its header:
        // as many pages as the print began.
        const std::string prn = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()).toStdString() + "/v.prn";
        const int pages = gs_pages(prn);
        QVERIFY(pages >= 2);
        QCOMPARE(pages, textwin_printing.last_pages);
        QVERIFY(130 / textwin_printing.last.lines < pages);
        QVERIFY(gs_text(prn).find("Page 2") != std::string::npos);
        // The Viewer's Print button prints the active page.
        auto *frame = static_cast<ViewerFrame *>(w->frame);
        QVERIFY(frame->print->isEnabled());
        const std::string button = work_file("button.pdf");
        QPrinter *printer = textwin_printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(button));
        when_dialog("print", [](QDialog *d) {
            when_dialog("Settings", [](QDialog *s) { s->accept(); });
            d->accept();
        });
        QVERIFY(ui_click_button_of(frame->print));
        QVERIFY(gs_text(button).find("Syntax of regress") != std::string::npos);
        // Cancel in the progress box at the end of the first page: the
        // document is aborted and no partial file is left.
        auto *poll = new QTimer;
        int cancels = 0;
        QObject::connect(poll, &QTimer::timeout, [poll, &cancels] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<PrintProgressBox *>(t); box && box->isVisible()) {
                    // The box stays usable while the windows are disabled.
                    QVERIFY(box->cancel->isEnabled());
                    ui_press_shown(box->cancel);
                    ++cancels;
                    poll->stop();
                }
        });
        poll->start(0);
        const std::string cancelled = work_file("cancelled.prn");
        QVERIFY(cmd_exec_for_gui(("translate @Viewer " + cancelled).c_str(), &rc_cancel, 0));
        delete poll;
        QCOMPARE(cancels, 1);
        QCOMPARE(rc_cancel, 0);
        QVERIFY(!QFile::exists(QString::fromStdString(cancelled)));
        // An unknown name finds no Viewer.
        int rc = 0;
        QVERIFY(cmd_exec_for_gui(("translate @Viewer " + work_file("n.txt") + ", name(nosuch)").c_str(), &rc, 0));
        QCOMPARE(rc, 601);
        viewer_close_everything();
        // With no Viewer open at all.
        QVERIFY(cmd_exec_for_gui(("translate @Viewer " + work_file("n.txt")).c_str(), &rc, 0));
        QCOMPARE(rc, 601);
    }

    void aPrintedFileStartsEachPageAnew()
    {
        // A file of numbered lines, longer than a page, printed by the
        // desktop's printing into a file: each page begins on a page of
        // its own, headed with its number, and holds the lines that follow
        // the last page's, each line once.
        const std::string kmcl = work_file("pages.kmcl");
        const int count = 150;
        {
            std::ofstream out(kmcl);
            for (int i = 1; i <= count; ++i) out << "{txt}printed line " << i << "\n";
        }
        prn_settings copy = *tr_prn_record(9);
        copy.header = 1;
        copy.to_file = 1;
        copy.print_path = work_file("pages.pdf");
        const int fd = ::open(kmcl.c_str(), O_RDONLY);
        QVERIFY(fd >= 0);
        QVERIFY(tr_windows.print_file);
        const int rc = tr_windows.print_file(fd, &copy, 0);
        ::close(fd);
        QCOMPARE(rc, 0);
        const int pages = gs_pages(copy.print_path);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        int next = 1;
        for (int page = 1; page <= pages; ++page) {
            QProcess pdf;
            pdf.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page),
                                    QString::fromStdString(copy.print_path), "-"});
            QVERIFY(pdf.waitForFinished(60000));
            const QStringList lines = QString::fromUtf8(pdf.readAllStandardOutput()).split(QLatin1Char('\n'));
            const QString where = QStringLiteral("page %1: ").arg(page) + lines.join(QLatin1Char('|'));
            QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("Page %1$").arg(page))).size() == 1,
                     qPrintable(where));
            int on_page = 0;
            for (const QString &line : lines) {
                const auto m = QRegularExpression(QStringLiteral("^\\s*printed line (\\d+)\\s*$")).match(line);
                if (!m.hasMatch()) continue;
                QVERIFY2(m.captured(1).toInt() == next, qPrintable(where));
                ++next;
                ++on_page;
            }
            QVERIFY2(on_page > 0, qPrintable(where));
        }
        QCOMPARE(next, count + 1);
    }

    void printingToThePrinterNeedsOne()
    {
        // No printer is found (no print server, above): the print says so,
        // as on the terminal.
        int rc = 0;
        QVERIFY(cmd_exec_for_gui("translate @Results __PRINT", &rc, 0));
        QCOMPARE(rc, 693);
        const std::string kmcl = work_file("p.kmcl");
        std::ofstream(kmcl) << "{res}a printed file\n";
        QVERIFY(cmd_exec_for_gui(("translate " + kmcl + " __PRINT").c_str(), &rc, 0));
        QCOMPARE(rc, 693);
        QVERIFY(tw_line(results, results->record()->total - 1).find("could not initialize printer") !=
                    std::string::npos ||
                tw_line(results, results->record()->total).find("could not initialize printer") != std::string::npos);
    }
};

QTEST_MAIN(TextwinPrintTest)
#include "textwin_print_test.moc"
