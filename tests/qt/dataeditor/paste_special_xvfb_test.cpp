// The Paste Special dialog shown on a real X server over a text with a
// names row: the widget tree (the radio chosen at opening, the names box,
// the preview's columns and rows in the fixed-width face, no pager for
// three columns), a screenshot, and OK typed as a user would (Enter),
// which hands the options to the grid's paste.

#include <string>
#include <vector>

#include "kernel/data/store/strval.h"
#include "kernel/interp/core/area_registration.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/parallel.h"
#include "tests/qt/dataeditor/grid_fixture.h"
#include "ui/dataeditor/paste_special_dialog.h"
#include "ui/shell/gui_ui_helpers.h"

// Qt after the kernel's headers: its "slots" macro would rename their fields.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace grid_fixture;

namespace {

std::vector<uint8_t> record;
int fake_paste(DataGrid *, const void *options)
{
    const auto *b = static_cast<const uint8_t *>(options);
    record.assign(b, b + 7);
    return 0;
}

}  // namespace

class PasteSpecialXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        areas_register();
        strval_pools_start(1);
        par.processors = 1;
        par_set_processors(1);
        QVERIFY(make_dataset({{"x", ST_DOUBLE, "%9.0g"}}, 2));
    }
    void cleanupTestCase() { dsa_destroy(dsa_sys.cur); }
    void dialogOnScreen();
};

void PasteSpecialXvfbTest::dialogOnScreen()
{
    grid_fixture::editor e;
    QVERIFY(e.open(1));
    e.g->ep.paste = fake_paste;
    QString text = "Total Sales,Region,Note\n";
    for (int i = 1; i <= 12; ++i)
        text += QString("%1,%2,\"item %3, boxed\"\n").arg(i * 125.5).arg(i % 2 ? "east" : "west").arg(i);
    QApplication::clipboard()->setText(text);
    QTRY_VERIFY(QApplication::clipboard()->text() == text);

    QWidget owner;
    owner.resize(900, 700);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    CPasteSpecialDlg d(&owner, e.g);
    QCOMPARE(d.rad_comma->isChecked(), true);
    d.chk_names->click();
    d.chk_quotes->click();
    d.chk_strip->click();
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Centred over the owner, 450 high.
    QCOMPARE(d.height(), 450);
    QVERIFY(std::abs(d.frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 2);

    QCOMPARE(d.preview->model()->columnCount(), 3);
    QCOMPARE(d.preview->model()->rowCount(), 12);
    QCOMPARE(d.PreviewHeader(0), QString("totalsales"));
    QCOMPARE(d.PreviewCell(0, 2), QString("item 1, boxed"));
    QCOMPARE(d.preview->font().family(), gui_fixed_font_face());
    QCOMPARE(d.preview_label->text(), QString("Preview: showing rows 1 to 12 of 12"));
    QVERIFY(d.page_label->isHidden());
    QVERIFY(d.chk_names->isEnabled());
    // The preview fills the room below the options; OK and Cancel sit at
    // the bottom right, right of the preview's left edge.
    QVERIFY(d.preview->geometry().bottom() < d.ok->geometry().top());
    QVERIFY(d.cancel->geometry().right() > d.width() - 40);
    QVERIFY(d.preview->geometry().top() > d.group->geometry().bottom());

    QDir().mkpath("/tmp/shots");
    QImage shot = d.grab().toImage();
    QVERIFY(shot.save("/tmp/shots/paste_special.png"));
    QVERIFY(!shot.isNull());

    // Enter is OK: the options go to the grid's paste and the dialog closes.
    d.ok->setFocus();
    QTest::keyClick(&d, Qt::Key_Return);
    QCOMPARE(d.result(), (int)QDialog::Accepted);
    const std::vector<uint8_t> want = {1, 1, 1, ',', 0, 1, 0};
    QCOMPARE(record, want);
}

QTEST_MAIN(PasteSpecialXvfbTest)
#include "paste_special_xvfb_test.moc"
