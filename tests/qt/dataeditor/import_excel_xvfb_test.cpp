// The Excel import dialog on a real X server, opened as the kernel opens
// it (modal over the main window): a workbook typed into the file edit
// lists its sheets and, once the edits pause, previews the range; the
// first row as names, OK, and the typed line echoed and run by import. The
// sheet-row numbers stay in place while the preview scrolls sideways.
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <cstdlib>
#include <string>

#include "kernel/docs/xl/xl_book.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/winhost/window/kernel_main.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "ui/app/gui_pump.h"
#include "ui/dataeditor/import_excel.h"
#include "ui/mainframe/main_frame.h"
#include "ui/services/modal_windows.h"
#include "ui/mainframe/results_frame.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/textwin/text_window.h"

namespace {

const QString BOOK = QStringLiteral(KORVA_SOURCE_DIR "/tests/data/excel/book.xlsx");

// Message boxes shown: none is expected, and one must not wait for a click.
QStringList boxes;

std::string line_text(TextWindow *w, int32_t n)
{
    const uint8_t *r = textwin_line(w->record(), n);
    return r ? std::string(kmcl_line_text(r), (size_t)kmcl_line_text_length(r)) : std::string();
}

}  // namespace

// Drives the dialog while it is up; *driven only when every check held.
static void drive(CImportExcelDlg *d, CMainFrame *f, bool *driven)
{
    QCOMPARE(d->parentWidget(), static_cast<QWidget *>(f));
    QCOMPARE(int(main_modal.modal_dialog), 1);   // the other windows wait
    QCOMPARE(d->height(), 450);
    d->file_edit->setFocus();
    QTest::keyClicks(d->file_edit, BOOK);
    QCOMPARE(d->sheet_list->count(), 3);
    QCOMPARE(d->range_edit->text(), QStringLiteral("B3:E63"));
    // the preview loads once the edits pause
    QTRY_COMPARE(d->grid->model()->rowCount(), 50);
    QTest::mouseClick(d->first_row, Qt::LeftButton, Qt::NoModifier, QPoint(6, d->first_row->height() / 2));
    QVERIFY(d->first_row->isChecked());
    QVERIFY(d->case_list->isEnabled());
    QTRY_COMPARE(d->grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("region"));
    QCOMPARE(d->preview_label->text(), QStringLiteral("Preview: (showing rows 4-53 of 61)"));
    // the grid takes the room the fields leave; its columns are sized
    // to their texts within the bounds
    QVERIFY(d->grid->isVisible());
    QVERIFY(d->grid->height() > 150);
    QVERIFY(d->grid->columnWidth(0) >= 25);
    for (int c = 1; c <= 4; ++c) {
        QVERIFY(d->grid->columnWidth(c) >= 40);
        QVERIFY(d->grid->columnWidth(c) <= 180);
    }
    QVERIFY(d->next_cols->isHidden());
    const int grid_before = d->grid->width();
    d->resize(d->width() + 200, d->height() + 100);
    QCoreApplication::processEvents();
    QCOMPARE(d->grid->width(), grid_before + 200);
    QVERIFY(d->ok->geometry().right() > d->width() - 120);
    d->repaint();
    QCoreApplication::processEvents();
    qt_keep_picture(d, QStringLiteral("import_excel.png"));
    *driven = true;
}

// Narrows the dialog until the preview scrolls sideways, scrolls it to its
// right end with clicks on the scroll bar, and compares the painted grid:
// the sheet-row numbers' column the same, the cells beside it moved.
static void scroll_and_compare(CImportExcelDlg *d, bool *checked)
{
    d->file_edit->setFocus();
    QTest::keyClicks(d->file_edit, BOOK);
    QTRY_COMPARE(d->grid->model()->rowCount(), 50);
    d->resize(d->minimumSizeHint().width(), d->height());
    QCoreApplication::processEvents();
    for (int c = 1; c < d->grid->model()->columnCount(); ++c)
        d->grid->setColumnWidth(c, 180);
    QScrollBar *bar = d->grid->horizontalScrollBar();
    QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
    QTest::qWait(100);
    const QImage before = d->grid->grab().toImage();
    qt_keep_picture(d, QStringLiteral("import_excel_frozen_before.png"));
    for (int i = 0; i < 50 && bar->value() < bar->maximum(); ++i)
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - bar->height() - 4, bar->height() / 2));
    QCOMPARE(bar->value(), bar->maximum());
    QTest::qWait(100);
    const QImage after = d->grid->grab().toImage();
    qt_keep_picture(d, QStringLiteral("import_excel_frozen_after.png"));
    // The row numbers' column, below the header, down the visible rows.
    const int header = d->grid->horizontalHeader()->height() + d->grid->frameWidth();
    const QRect numbers(d->grid->frameWidth(), header, d->grid->columnWidth(0) - 1,
                        d->grid->viewport()->height() - 2);
    int dark = 0, same = 0, total = 0;
    for (int y = numbers.top(); y <= numbers.bottom(); ++y)
        for (int x = numbers.left(); x <= numbers.right(); ++x) {
            ++total;
            same += before.pixel(x, y) == after.pixel(x, y) ? 1 : 0;
            dark += qGray(after.pixel(x, y)) < 110 ? 1 : 0;
        }
    QVERIFY2(same == total, qPrintable(QStringLiteral("%1 of %2 pixels changed").arg(total - same).arg(total)));
    QVERIFY2(dark > 20, qPrintable(QStringLiteral("no row numbers drawn: %1").arg(dark)));
    // Beside it the cells have moved.
    const QRect cells(numbers.right() + 2, header, d->grid->viewport()->width() - numbers.width() - 4, numbers.height());
    int moved = 0;
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        for (int x = cells.left(); x <= cells.right(); ++x)
            moved += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    QVERIFY2(moved > 100, qPrintable(QString::number(moved)));
    *checked = true;
}

class ImportExcelXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setenv("KORVA_HOME", KORVA_BUILD_DIR, 1);
        static char arg0[] = "korva-gui", arg1[] = "-q";
        static char *argv[] = {arg0, arg1, nullptr};
        QVERIFY(kernel_init(2, argv) >= 0);
        gui_services_install();
        import_excel_install();
        gui_msgbox_hooks.run = [](QMessageBox *b) {
            boxes << b->text();
            b->done(0);
        };
    }
    void previewAndTypedLine();
    void rowNumbersStayWhileScrolling();
    void editsDuringALongLoad();
};

void ImportExcelXvfbTest::previewAndTypedLine()
{
    CMainFrame *f = main_frame_create();
    QVERIFY(f);
    f->resize(1200, 800);
    app_link.prepare_startup(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));

    bool driven = false;
    qt_when_modal([&driven, f](QWidget *w) {
        auto *d = qobject_cast<CImportExcelDlg *>(w);
        if (d)
            drive(d, f, &driven);
        // a failed check must not leave the modal loop waiting
        if (!driven)
            w->close();
        else
            QTest::mouseClick(d->ok, Qt::LeftButton);
    });
    gui_import_excel_dialog();
    QVERIFY(driven);
    QCOMPARE(boxes, QStringList());
    QVERIFY(f->isEnabled());
    qt_run_queued_lines([] { host_review_command_done(interp.last_rc); });
    QCoreApplication::processEvents();
    QCOMPARE(interp.last_rc, 0);
    QCOMPARE(dsa_sys.mirror.N, uint64_t(60));
    QCOMPARE(dsa_sys.mirror.K, 4u);
    auto *text = qobject_cast<TextWindow *>(f->GetResultsView()->TextWindow());
    QVERIFY(text);
    const std::string echo = ". import excel \"" + BOOK.toStdString() + "\", sheet(\"Sales\") firstrow";
    // the echo may wrap at the window's width: compare without line breaks
    std::string flat;
    for (int32_t n = 1; n <= text->record()->total; ++n) {
        std::string l = line_text(text, n);
        if (l.rfind("> ", 0) == 0)
            l = l.substr(2);
        flat += l;
    }
    QVERIFY2(flat.find(echo) != std::string::npos, flat.c_str());
    main_frame_destroy();
}

void ImportExcelXvfbTest::rowNumbersStayWhileScrolling()
{
    // The data the first test imported are dropped, so nothing is asked;
    // the dialog opens over the main window.
    QCOMPARE(qt_run("clear"), 0);
    if (!main_frame()) {
        CMainFrame *f = main_frame_create();
        QVERIFY(f);
        f->resize(1200, 800);
        app_link.prepare_startup(f);
        QVERIFY(QTest::qWaitForWindowExposed(f));
    }
    boxes.clear();
    bool checked = false;
    qt_when_modal([&checked](QWidget *w) {
        if (auto *d = qobject_cast<CImportExcelDlg *>(w))
            scroll_and_compare(d, &checked);
        w->close();
    });
    gui_import_excel_dialog();
    QCOMPARE(boxes, QStringList());
    QVERIFY(checked);
}

// A workbook that takes a while to read: the reader lets window messages
// run meanwhile, among them the preview's timer left by the keys typed
// before the last and further keys. None of them reads the workbook a
// second time inside the first read; they wait for it, and the last name
// typed is the one the dialog holds.
void ImportExcelXvfbTest::editsDuringALongLoad()
{
    QCOMPARE(qt_run("clear"), 0);
    const QString work = qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath());
    const QString big = work + QStringLiteral("/long.xlsx"), small = work + QStringLiteral("/small.xlsx");
    struct book_file { QString path; int32_t rows; };
    for (const book_file &bf : {book_file{big, 400000}, book_file{small, 3}}) {
        xl_book b;
        xl_book_init(&b, true);
        b.sheets.emplace_back();
        b.sheets.back().name = bf.rows > 3 ? "long" : "short";
        for (int32_t r = 0; r < bf.rows; ++r) {
            xl_cell *c = xl_cell_put(&b, &b.sheets.back(), r, 0);
            QVERIFY(c);
            c->kind = XLC_NUMBER;
            c->num = r + 1;
        }
        std::string err;
        QVERIFY2(xl_xlsx_save(&b, bf.path.toUtf8().constData(), &err) == 0, err.c_str());
    }
    if (!main_frame()) {
        CMainFrame *f = main_frame_create();
        QVERIFY(f);
        f->resize(1200, 800);
        app_link.prepare_startup(f);
        QVERIFY(QTest::qWaitForWindowExposed(f));
    }
    boxes.clear();
    // The reader's Break polls run the window messages, as in the program.
    gui_pump_install();
    // What the dialog holds once the reading is over, for each case: the
    // name typed in full, and a second name typed while the first is read.
    struct load_case { const char *what; QString typed_during; QString sheet; int rows; };
    const load_case cases[] = {
        {"long workbook alone", QString(), QStringLiteral("long A1:A400000"), 50},
        {"another name typed meanwhile", small, QStringLiteral("short A1:A3"), 3},
    };
    for (const load_case &lc : cases) {
        bool checked = false;
        qt_when_modal([&checked, &lc, &big](QWidget *w) {
            auto *d = qobject_cast<CImportExcelDlg *>(w);
            if (d) {
                d->file_edit->setFocus();
                if (!lc.typed_during.isEmpty())
                    // keys that come while the long workbook is read
                    QTimer::singleShot(150, d, [d, &lc] {
                        d->file_edit->selectAll();
                        QTest::keyClicks(d->file_edit, lc.typed_during);
                    });
                QTest::keyClicks(d->file_edit, big);
                QTRY_COMPARE_WITH_TIMEOUT(d->grid->model()->rowCount(), lc.rows, 20000);
                QCOMPARE(d->sheet_list->count(), 1);
                QCOMPARE(d->sheet_list->itemText(0), lc.sheet);
                QCOMPARE(d->file_edit->text(), lc.typed_during.isEmpty() ? big : lc.typed_during);
                checked = true;
            }
            w->close();
        });
        gui_import_excel_dialog();
        QVERIFY2(checked, lc.what);
    }
    gui_pump_remove();
    QCOMPARE(boxes, QStringList());
}

QTEST_MAIN(ImportExcelXvfbTest)
#include "import_excel_xvfb_test.moc"
