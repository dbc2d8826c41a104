// The graph window as a user meets it, on a real X server with the program
// set up as korva-gui sets itself up and a graph7 graph drawn: every item of
// its menu bar chosen with the mouse and what it did (a dialog, a question,
// the clipboard, a Viewer, a message); its toolbars' tooltips plain texts,
// never a resource key or a caption's "&"; Start Graph Editor on a graph it
// cannot edit saying why in words. A picture of the window is kept.
#include <QtTest>

#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QToolBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/graph_frame.h"

namespace {

// No printer is found on any machine, set before the program starts.
const bool no_printer = qt_no_print_server();

QMainWindow *graph_window() { return desktop_shown<GraphFrame>(); }

// A text a user could read: not a key, no "&" left.
bool plain(const QString &t)
{
    static const QRegularExpression key(QStringLiteral("^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$"));
    return !t.isEmpty() && !t.contains(QLatin1Char('&')) && !key.match(t).hasMatch();
}

}  // namespace

class GraphWindowMenusXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(desktop_start_shown(false));
        QCOMPARE(qt_run("set obs 5"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
        QCOMPARE(qt_run("graph7 x x"), 0);
        QTRY_VERIFY(graph_window());
        QVERIFY(QTest::qWaitForWindowExposed(graph_window()));
    }
    void items_data();
    void items();
    void tooltipsArePlainTexts();
    void cleanupTestCase()
    {
        if (QMainWindow *g = graph_window())
            qt_keep_picture(g, QStringLiteral("graph_window_menus.png"));
        // The windows go, and their graphs with them, before the program ends.
        for (GraphFrame *f : GraphFrame::frames()) delete f;
        QApplication::processEvents();
    }
};

void GraphWindowMenusXvfbTest::items_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("File/Open...") << "File/Open..." << "modal QFileDialog: Open";
    QTest::newRow("File/Save") << "File/Save" << "modal QFileDialog: Save As";
    QTest::newRow("File/Save As...") << "File/Save As..." << "modal QFileDialog: Save As";
    QTest::newRow("File/Start Graph Editor") << "File/Start Graph Editor" << "modal QMessageBox";
    // Print asks for the destination first (a printer, or a PDF file when
    // no print server is found, above).
    QTest::newRow("File/Print...") << "File/Print..." << "modal QPrintDialog";
    QTest::newRow("Edit/Copy") << "Edit/Copy" << "image/png";
    QTest::newRow("Edit/Preferences...") << "Edit/Preferences..." << "modal QDialog: Graph Preferences";
    QTest::newRow("Help/Graph Editor") << "Help/Graph Editor" << "window ViewerFrame";
    QTest::newRow("Help/Advice") << "Help/Advice" << "window ViewerFrame";
    QTest::newRow("Help/Contents") << "Help/Contents" << "window ViewerFrame";
    QTest::newRow("Help/Search...") << "Help/Search..." << "modal QDialog: Keyword Search";
    QTest::newRow("Help/Korva Command...") << "Help/Korva Command..." << "modal QDialog: Help for a Command";
}

void GraphWindowMenusXvfbTest::items()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QMainWindow *g = graph_window();
    QVERIFY(g);
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    QString box_text;
    const std::optional<QString> got = desktop_choose_item(
        g->menuBar(), path,
        [&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box_text = box->text();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        },
        false, desktop_until_holds(expected));
    QVERIFY2(got, qPrintable(path + QStringLiteral(" could not be chosen")));
    QVERIFY2(got->contains(expected), qPrintable(QStringLiteral("got: ") + *got));
    if (!box_text.isEmpty())
        QVERIFY2(plain(box_text) && box_text.contains(QLatin1Char(' ')), qPrintable(box_text));
}

void GraphWindowMenusXvfbTest::tooltipsArePlainTexts()
{
    // What a user reads when the pointer rests on each button.
    QMainWindow *g = graph_window();
    QVERIFY(g);
    int buttons = 0;
    for (QToolBar *bar : g->findChildren<QToolBar *>())
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->toolTip().isEmpty())
                continue;
            ++buttons;
            QVERIFY2(plain(a->toolTip()), qPrintable(bar->objectName() + QStringLiteral(": ") + a->toolTip()));
        }
    QVERIFY(buttons > 0);
}

QTEST_MAIN(GraphWindowMenusXvfbTest)
#include "graph_window_menus_xvfb_test.moc"
