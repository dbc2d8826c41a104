// The graph window's File > Save As... chosen with the mouse on a real X
// server, a name typed into the save dialog as a user types it, the type
// left at the first entry or chosen: a typed ending that is an export
// format's gives that format (the graph export line goes in, to be echoed
// and run), a name without an ending gets the chosen type's, and an ending
// that no format has stays as typed, the file written in the chosen type.
#include <QtTest>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/graph/graph_frame.h"

namespace {

QMainWindow *graph_window() { return desktop_shown<GraphFrame>(); }

}  // namespace

class GraphSaveAsXvfbTest : public QObject {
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
    void typedName_data();
    void typedName();
    void titleKeepsTheGraphsName();
    void cleanupTestCase()
    {
        for (GraphFrame *f : GraphFrame::frames()) delete f;
        QApplication::processEvents();
    }
};

void GraphSaveAsXvfbTest::typedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type");      // the pattern of the type chosen, or "" for the first
    QTest::addColumn<QString>("line");      // what the export line that goes in holds, or "" for none
    QTest::addColumn<QString>("written");   // a file the window writes itself, or ""
    QTest::addColumn<QString>("absent");    // a file that must not be there
    QTest::newRow("pdf ending, first type") << "g1.pdf" << "" << "as(pdf) replace" << "" << "g1.pdf";
    QTest::newRow("svg ending, first type") << "g2.SVG" << "" << "as(svg) replace" << "" << "g2.SVG";
    QTest::newRow("png ending, PDF type") << "g3.png" << "*.pdf" << "as(png) replace" << "" << "g3.png";
    QTest::newRow("unknown ending, PNG type") << "g4.xyz" << "*.png" << "g4.xyz\"', as(png) replace" << ""
                                              << "g4.xyz.PNG";
    QTest::newRow("no ending, PNG type") << "g5" << "*.png" << "g5.png" << "" << "";
    // The first type of an unnamed graph writes the graph as it is.
    QTest::newRow("unknown ending, graph type") << "g6.jpg" << "" << "" << "g6.jpg" << "g6.jpg.GPH";
    QTest::newRow("no ending, graph type") << "g7" << "" << "" << "g7.gph" << "";
}

void GraphSaveAsXvfbTest::typedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QString, line);
    QFETCH(QString, written);
    QFETCH(QString, absent);
    QTemporaryDir dir;
    dialog_folder = dir.path().toStdString();
    QMainWindow *g = graph_window();
    QVERIFY(g);
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    bool typed_in = false;
    const desktop_effect e = desktop_observe(
        [&] { QVERIFY(ui_click_menu_path(g->menuBar(), {"File", "Save As..."})); },
        [&](QWidget *w) {
            auto *dlg = qobject_cast<QFileDialog *>(w);
            auto *types = dlg ? dlg->findChild<QComboBox *>("fileTypeCombo") : nullptr;
            auto *name = dlg ? dlg->findChild<QLineEdit *>("fileNameEdit") : nullptr;
            if (!types || !name) {
                w->close();
                return;
            }
            if (!type.isEmpty())
                for (int i = 0; i < types->count(); ++i)
                    if (types->itemText(i).contains(type)) {
                        ui_choose_in_combo(types, i);
                        break;
                    }
            // The field holds the last name: replaced by the typed one,
            // with its folder, as a user may type it.
            ui_type_into(name, dir.filePath(typed));
            typed_in = true;
            qt_keep_picture(dlg, QStringLiteral("graph_save_as_dialog.png"));
            QTest::keyClick(name, Qt::Key_Return);
        },
        [&](const desktop_effect &now) {
            return typed_in && !QApplication::activeModalWidget() &&
                   (!now.keys.empty() || (!written.isEmpty() && QFile::exists(dir.filePath(written))));
        });
    QVERIFY(typed_in);
    const QString keys = QString::fromStdString(e.keys);
    if (!line.isEmpty())
        QVERIFY2(keys.contains(QLatin1String("graph export")) && keys.contains(line), qPrintable(keys));
    if (!written.isEmpty())
        QVERIFY2(QFile::exists(dir.filePath(written)), qPrintable(written + QStringLiteral(" not written")));
    if (!absent.isEmpty())
        QVERIFY2(!QFile::exists(dir.filePath(absent)), qPrintable(absent + QStringLiteral(" written")));
    qt_keep_picture(g, QStringLiteral("graph_save_as_window.png"));
}

// After a save under a typed name the tab reads the file's name and the
// graph's, also for a graph without a name of its own, when the window is
// titled again.
void GraphSaveAsXvfbTest::titleKeepsTheGraphsName()
{
    QTemporaryDir dir;
    dialog_folder = dir.path().toStdString();
    GraphFrame *g = qobject_cast<GraphFrame *>(graph_window());
    QVERIFY(g);
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    bool typed_in = false;
    desktop_observe([&] { QVERIFY(ui_click_menu_path(g->menuBar(), {"File", "Save As..."})); },
                    [&](QWidget *w) {
                        auto *name = w->findChild<QLineEdit *>("fileNameEdit");
                        if (!name) {
                            w->close();
                            return;
                        }
                        ui_type_into(name, dir.filePath(QStringLiteral("t1.jpg")));
                        typed_in = true;
                        QTest::keyClick(name, Qt::Key_Return);
                    },
                    [&](const desktop_effect &) {
                        return typed_in && !QApplication::activeModalWidget() && QFile::exists(dir.filePath("t1.jpg"));
                    });
    QVERIFY(QFile::exists(dir.filePath("t1.jpg")));
    // The graph drawn again in its window: the window is titled anew.
    QCOMPARE(qt_run("graph7 x x"), 0);
    QMdiSubWindow *tab = g->findChild<QMdiArea *>()->activeSubWindow();
    QVERIFY(tab);
    QTRY_COMPARE(tab->windowTitle(), QStringLiteral("t1.jpg (Graph)"));
    qt_keep_picture(g, QStringLiteral("graph_save_as_title.png"));
}

QTEST_MAIN(GraphSaveAsXvfbTest)
#include "graph_save_as_xvfb_test.moc"
