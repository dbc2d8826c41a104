// Dialogs whose definitions ask for sizes far beyond the screen (a window
// and controls of 99999 pixels each way) open at most as large as the
// screen's available area, on a real X server, and showing and drawing
// them takes little more memory than the same dialogs of sensible sizes:
// what a window of the screen's size holds, not what one of 99999 by
// 99999 would.
#include <QScreen>
#include <QtTest>

#include <algorithm>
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

// The resident growth in KiB of showing, drawing and picturing the dialog
// of the definition, the window in *shown (null when it did not open or
// draw).
long shown_growth(const std::string &n, const std::string &definition, QWidget **shown)
{
    F::write(n, definition);
    const long before = resident_kib();
    *shown = nullptr;
    if (F::run("_dialog show " + n) != 0) return -1;
    QWidget *w = F::window(n + "_dlg");
    if (!w || !QTest::qWaitForWindowExposed(w)) return -1;
    w->repaint();
    QTest::qWait(100);
    if (w->grab().toImage().isNull()) return -1;
    *shown = w;
    return resident_kib() - before;
}

}  // namespace

class DialogScreenSizeXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(F::start()); }
    void cleanupTestCase() { F::close_down(); }

    void sizesAreBoundedByTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("definition");
        // SIZE stands for the sizes asked for: 99999, and for the dialog
        // it is measured against, sensible ones.
        // The 115-byte definition of a dialog of 99999 by 99999.
        QTest::newRow("dialog") << "huge" << "VERSION 14.0\nPOSITION . . SIZE SIZE\nDIALOG main\nBEGIN\n"
                                             "  TEXT t 10 10 100 ., label(\"A huge dialog\")\nEND\n";
        // A dialog of sensible size holding controls of that size.
        QTest::newRow("controls") << "wide" << "VERSION 14.0\nPOSITION . . 320 200\nDIALOG main\nBEGIN\n"
                                               "  EDIT e 10 10 SIZE SIZE, multiline\n"
                                               "  TEXT t 10 40 SIZE SIZE, label(\"wide\")\n"
                                               "  LISTBOX l 10 70 SIZE SIZE, contents(x)\nEND\n";
    }
    void sizesAreBoundedByTheScreen()
    {
        QFETCH(QString, name);
        QFETCH(QString, definition);
        const std::string n = name.toStdString();
        // The same dialog at a sensible size first: what showing it costs
        // on this build (allocator, sanitizers) is the measure.
        QWidget *w = nullptr;
        const long normal =
            shown_growth(n + "_n", QString(definition).replace(QStringLiteral("SIZE"), QStringLiteral("150")).toStdString(), &w);
        QVERIFY(w);
        F::close(n + "_n_dlg");
        const long grown = shown_growth(n, QString(definition).replace(QStringLiteral("SIZE"), QStringLiteral("99999")).toStdString(), &w);
        QVERIFY(w);
        const QSize room = w->screen()->availableGeometry().size();
        QVERIFY2(w->width() <= room.width() && w->height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
        for (QWidget *c : w->findChildren<QWidget *>())
            QVERIFY2(c->width() <= room.width() && c->height() <= room.height(),
                     qPrintable(c->metaObject()->className() + QStringLiteral(" %1x%2").arg(c->width()).arg(c->height())));
        qt_keep_picture(w, QStringLiteral("dialog_screen_size_%1.png").arg(name));
        // Drawn on the screen and into a picture, the huge dialog holds at
        // most a few pictures of the screen's size more than the sensible
        // one: a window of 99999 by 99999 would hold some 40 GB.
        const long screen_kib = (long)room.width() * room.height() * 4 / 1024;
        const long bound = 4 * std::max(normal, 0L) + 16 * screen_kib;
        QVERIFY2(grown <= bound, qPrintable(QStringLiteral("grew by %1 KiB, the sensible dialog by %2 KiB, bound %3 KiB")
                                                .arg(grown)
                                                .arg(normal)
                                                .arg(bound)));
        F::close(n + "_dlg");
    }
};

QTEST_MAIN(DialogScreenSizeXvfbTest)
#include "dialog_screen_size_xvfb_test.moc"
