// The Colors page and the list tip on a real X server: the sample shows the
// chosen style's colour on the editor background, and the tip window sits
// over the wide item with its whole text, drawn on screen.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

#include "kernel/interp/core/files/adopath.h"
#include "ui/doedit/doedit_settings.h"
#include "platform/settings_store.h"
#include "tests/qt/qt_test_util.h"
#include "ui/doedit/doedit_colors_page.h"
#include "ui/doedit/doedit_list_tip.h"
#include "ui/doedit/doedit_options.h"

namespace {

// The share of the pixels of the image that are close to colour c.
double share_of(const QImage &img, const QColor &c)
{
    long n = 0, all = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            ++all;
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 &&
                std::abs(p.blue() - c.blue()) < 40)
                ++n;
        }
    return all ? (double)n / all : 0;
}

} // namespace

class DoEditColorsPageXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
        settings_delete("DoEditor", nullptr);
        DoEditorSettings &s = DoEditorSettings::Instance();
        s.BuildStyleTable(false);
        s.SetDefaultColors();
    }

    void pageOnScreen()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        s.BackgroundColor = 0x202020;   // a dark editor background
        CDoEditorOptionsDlg dlg;
        dlg.resize(520, 640);
        dlg.Tabs()->setCurrentIndex(1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        CDoEditorOptionSyntaxHL *p = dlg.Colors();
        p->StyleList()->setCurrentRow(2);   // Comments, green
        QTest::qWait(100);
        const QImage whole = dlg.grab().toImage();
        whole.save(QDir::tempPath() + QStringLiteral("/doedit_colors_page.png"));
        QLabel *sample = p->Sample();
        const QImage img = sample->grab().toImage();
        // Mostly the background, some of the comment green for the text.
        QVERIFY(share_of(img, QColor(0x20, 0x20, 0x20)) > 0.5);
        const double green = share_of(img, QColor(0, 128, 0));
        QVERIFY2(green > 0.005 && green < 0.5, qPrintable(QString::number(green)));
    }

    void tipOnScreen()
    {
        QWidget host;
        host.setWindowTitle(QStringLiteral("tip"));
        auto *list = new CDoEditorTipListBox(&host);
        list->addItem(QStringLiteral("Plain text"));
        list->addItem(QStringLiteral("Compound strings and their long label"));
        list->setGeometry(10, 10, 110, 100);
        host.setGeometry(100, 100, 300, 140);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QCursor::setPos(list->viewport()->mapToGlobal(at));
        QMouseEvent ev(QEvent::MouseMove, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &ev);
        CDoEditorTipWnd *tip = list->Tip();
        QVERIFY(tip->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(tip));
        QTest::qWait(200);
        // The tip starts at the item's left edge and reaches past the list.
        const QRect r = tip->geometry();
        QCOMPARE(r.topLeft(), tip->ItemScreenRect().topLeft() - QPoint(0, 2));
        QVERIFY(r.right() > list->mapToGlobal(QPoint(list->width(), 0)).x());
        QScreen *scr = QGuiApplication::primaryScreen();
        const QImage shot = scr->grabWindow(0, 90, 90, 340, 160).toImage();
        shot.save(QDir::tempPath() + QStringLiteral("/doedit_list_tip.png"));
        // The tip's own area on screen is its background with dark text.
        const QImage area = scr->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        const QColor back = tip->BackColor();
        QVERIFY(share_of(area, back) > 0.5);
        QVERIFY(share_of(area, tip->TextColor()) > 0.01);
        // A key hides it.
        QTest::keyClick(list, Qt::Key_Home);
        QVERIFY(!tip->isVisible());
    }
};

QTEST_MAIN(DoEditColorsPageXvfbTest)
#include "doedit_colors_page_xvfb_test.moc"
