// A dialog on a real X server: two tabs, the bar, a check box, an edit and
// a button, driven by commands, member programs and typed keys, checked in
// the widget tree and in a picture of the window.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "tests/qt/dialogs/dialog_fixture.h"

namespace {

using F = dialog_fixture;

}  // namespace

class DialogWindowsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase()
    {
        F::run("_dialog discard");
        F::finish();
    }

    void aDialogWithTabsBarCheckBoxAndEdit()
    {
        F::write("look", "VERSION 14.0\nPOSITION . . 320 180\nOK ok1\nCANCEL can1\nSUBMIT sub1\nHELP h1\nRESET r1\n"
                         "DIALOG main, title(\"Looking\") tabtitle(\"Main\")\nBEGIN\n"
                         "  CHECKBOX c 10 10 200 ., label(\"Use weights\")\n"
                         "  EDIT e 10 40 200 ., default(\"mpg weight\")\n"
                         "  BUTTON b 10 80 . ., label(Press)\n"
                         "  CHECKBOX g 10 110 290 50, label(\"Group option\") groupbox\n"
                         "END\n"
                         "DIALOG opts, tabtitle(\"Options\")\nBEGIN\n"
                         "  EDIT o 10 10 100 .\nEND\n");
        QCOMPARE(F::run("_dialog show look"), 0);
        QWidget *w = F::window("look_dlg");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Looking"));
        QVERIFY(w->windowFlags() & Qt::Dialog);
        auto *tabs = qobject_cast<QTabWidget *>(F::widget("look_dlg", "_dlg_thwnd"));
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Options"));
        QVERIFY(tabs->tabBar()->isVisible());
        // Commands and keys drive it.
        QCOMPARE(F::run(".look_dlg.main.c.seton"), 0);
        auto *c = qobject_cast<QCheckBox *>(F::widget("look_dlg.main.c"));
        QCOMPARE(c->checkState(), Qt::Checked);
        auto *e = qobject_cast<QLineEdit *>(F::widget("look_dlg.main.e"));
        e->setFocus();
        e->end(false);
        QTest::keyClicks(e, " length");
        QCOMPARE(F::str("look_dlg.main.e.value"), "mpg weight length");
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), F::widget("look_dlg.main.b"));
        for (const char *name : {"ok1", "can1", "sub1", "h1", "r1"})
            QVERIFY2(F::widget(std::string("look_dlg.") + name)->isVisible(), name);
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_windows.png");
        // The picture: the box is ticked where the box sits (a dark mark on
        // the light box), the page is drawn.
        const QImage shot = w->grab().toImage();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), w->size() * w->devicePixelRatio());
        const QRect box = c->geometry().translated(F::widget("look_dlg.main", "_dlg_dwnd")->pos());
        int dark = 0;
        for (int y = box.top(); y < box.bottom(); ++y)
            for (int x = box.left(); x < box.left() + box.height(); ++x)
                dark += qGray(shot.pixel(x, y)) < 96 ? 1 : 0;
        QVERIFY2(dark > 5, qPrintable(QString::number(dark)));
        // Ctrl+Tab shows the second page.
        QTest::keyClick(e, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(F::num("look_dlg._dlg_activetab"), 1.0);
        QTest::qWait(50);
        qt_keep_picture(w, "dialog_windows_tab2.png");
    }
};

QTEST_MAIN(DialogWindowsXvfbTest)
#include "dialog_windows_xvfb_test.moc"
