// Dialogs whose definitions ask for sizes far beyond the screen (a window
// and controls of 99999 pixels each way) open at most as large as the
// screen's available area, on a real X server, and showing and drawing
// them takes no more than a few megabytes.
#include <QScreen>
#include <QtTest>

#include <fstream>
#include <string>

#include "tests/qt/dialogs/dialog_fixture.h"

namespace {

using F = dialog_fixture;

// The resident size of the process in KiB, from /proc.
long resident_kib()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return -1;
}

}  // namespace

class DialogScreenSizeXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase()
    {
        F::run("_dialog discard");
        F::finish();
    }

    void sizesAreBoundedByTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("definition");
        // The 115-byte definition of a dialog of 99999 by 99999.
        QTest::newRow("dialog") << "huge" << "VERSION 14.0\nPOSITION . . 99999 99999\nDIALOG main\nBEGIN\n"
                                             "  TEXT t 10 10 100 ., label(\"A huge dialog\")\nEND\n";
        // A dialog of sensible size holding controls of that size.
        QTest::newRow("controls") << "wide" << "VERSION 14.0\nPOSITION . . 320 200\nDIALOG main\nBEGIN\n"
                                               "  EDIT e 10 10 99999 99999, multiline\n"
                                               "  TEXT t 10 40 99999 99999, label(\"wide\")\n"
                                               "  LISTBOX l 10 70 99999 99999, contents(x)\nEND\n";
    }
    void sizesAreBoundedByTheScreen()
    {
        QFETCH(QString, name);
        QFETCH(QString, definition);
        const std::string n = name.toStdString();
        F::write(n, definition.toStdString());
        const long before = resident_kib();
        QCOMPARE(F::run("_dialog show " + n), 0);
        QWidget *w = F::window(n + "_dlg");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QSize room = w->screen()->availableGeometry().size();
        QVERIFY2(w->width() <= room.width() && w->height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
        for (QWidget *c : w->findChildren<QWidget *>())
            QVERIFY2(c->width() <= room.width() && c->height() <= room.height(),
                     qPrintable(c->metaObject()->className() + QStringLiteral(" %1x%2").arg(c->width()).arg(c->height())));
        // Drawn on the screen and into a picture.
        w->repaint();
        QTest::qWait(100);
        const QImage shot = w->grab().toImage();
        QVERIFY(!shot.isNull());
        qt_keep_picture(w, QStringLiteral("dialog_screen_size_%1.png").arg(name));
        const long grown = resident_kib() - before;
        QVERIFY2(grown < 300 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
        F::close(n + "_dlg");
    }
};

QTEST_MAIN(DialogScreenSizeXvfbTest)
#include "dialog_screen_size_xvfb_test.moc"
