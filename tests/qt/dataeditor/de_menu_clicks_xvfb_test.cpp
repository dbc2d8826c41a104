// Every built-in item of the Data Editor's menu bar chosen with the mouse,
// on a real X server with the program set up as korva-gui sets itself up
// and a small dataset in the editor (a labelled numeric variable and a
// string one): what the item did against what it is for (a dialog or
// question, a window or pane, the clipboard, the mode, the columns shown, a
// box naming a dialog that is not installed). The selection an item needs
// is made by clicking the grid, as a user makes it. A picture is kept.
#include <QtTest>

#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>

#include "kernel/winhost/window/gui_refresh.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/windows/data_view.h"
#include "ui/dataeditor/windows/grid_windows.h"

namespace {

CDataEditor *editor() { return desktop_shown<CDataEditor>(); }

// Clicks the grid: the header of column c (1 the first variable) or, with
// row > 0, the cell of that row.
void click_grid(CDataEditor *d, int c, int row)
{
    DataGrid *g = gui_data_editor_grid(d);
    GridCellsWidget *cells = d->View()->gridWindow()->cells();
    const int x = (g->col_right[c - 1] + g->col_right[c]) / 2;
    const int y = g->header_top + row * g->row_pitch + g->row_pitch / 2;
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

// The dataset, the editor open on it, and the selection the item needs.
void prepare(const QString &state)
{
    qt_run("clear");
    qt_run("set obs 3");
    qt_run("generate x = _n");
    qt_run("generate str3 s = \"a\" + string(_n)");
    qt_run("label define yn 1 \"one\" 2 \"two\" 3 \"three\"");
    qt_run("label values x yn");
    if (!editor())
        qt_run("edit");
    gui_refresh_after_command();
    CDataEditor *d = editor();
    QVERIFY(d);
    d->activateWindow();
    QTRY_VERIFY(d->isActiveWindow());
    QCoreApplication::processEvents();
    // The find bar closed with Escape in its field.
    if (QWidget *bar = d->findChild<QWidget *>(QStringLiteral("Search")); bar && bar->isVisible())
        for (QLineEdit *field : bar->findChildren<QLineEdit *>())
            if (field->isVisible()) {
                QTest::keyClick(field, Qt::Key_Escape);
                break;
            }
    if (state == QLatin1String("numeric column"))
        click_grid(d, 1, 0);
    else if (state == QLatin1String("string column"))
        click_grid(d, 2, 0);
    else
        click_grid(d, 1, 1);
    // Columns hidden by the Hide item first, as a user hides them.
    if (state == QLatin1String("hidden column")) {
        click_grid(d, 1, 0);
        QVERIFY(ui_click_menu_path(d->MenuBar(), {"Tools", "Hide Selected Variables"}));
        // The status panes follow on the editor's idle timer.
        QTest::qWait(300);
    }
    if (state == QLatin1String("cell to paste"))
        QApplication::clipboard()->setText(QStringLiteral("7\n8\n"));
    QCoreApplication::processEvents();
    qt_keys_drained();
}

}  // namespace

class DeMenuClicksXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(desktop_start_shown(false));
        prepare(QString());
        QVERIFY(QTest::qWaitForWindowExposed(editor()));
    }
    void items_data();
    void items();
    void selectAllThenCopy();
    void hideValueLabels();
    void exitClosesTheEditor();
};

void DeMenuClicksXvfbTest::items_data()
{
    desktop_menu_table({
        {"File/New", "", "modal QMessageBox"},
        {"File/Open...", "", "modal QFileDialog: Open"},
        {"File/Save", "", "modal QFileDialog: Save As"},
        {"File/Save As...", "", "modal QFileDialog: Save As"},
        {"File/Print...", "", "modal QPrintDialog"},
        {"File/Print Preview", "", "modal QPrintPreviewDialog"},
        {"Edit/Copy", "", "clipboard"},
        {"Edit/Paste", "cell to paste", "pasted into data editor"},
        {"Edit/Paste Special...", "cell to paste", "modal CPasteSpecialDlg: Paste Special"},
        {"Edit/Find...", "", "shown"},
        {"Edit/Preferences...", "", "modal GuiGeneralPrefsDialog: General Preferences"},
        {"View/Variables", "", "focus VariablesReport"},
        {"View/Properties", "", "focus PropertyPane"},
        {"View/Snapshots", "", "focus report40005"},
        {"Tools/Variables Manager", "", "window CVariableEditor: Variables Manager"},
        // The dialogs these open are not installed: a box says which.
        {"Tools/Insert Variable", "", "modal QMessageBox"},
        {"Tools/Add Variable", "", "modal QMessageBox"},
        {"Tools/Replace...", "numeric column", "modal QMessageBox"},
        {"Tools/Insert Observations", "", "modal QMessageBox"},
        {"Tools/Add Observations", "", "modal QMessageBox"},
        {"Tools/Sort...", "", "modal QMessageBox"},
        {"Tools/Convert Strings to Numbers...", "string column", "modal QMessageBox"},
        {"Tools/Convert Numbers to Strings...", "numeric column", "modal QMessageBox"},
        {"Tools/Encode Strings to Labeled Numbers...", "string column", "modal QMessageBox"},
        {"Tools/Decode Labeled Numbers to Strings...", "numeric column", "modal QMessageBox"},
        {"Tools/Value Labels/Manage Value Labels...", "", "Value Labels"},
        {"Tools/Keep Only Selected Variables", "numeric column", "modal QMessageBox"},
        {"Tools/Drop Selected Variables", "numeric column", "modal QMessageBox"},
        {"Tools/Filter Observations...", "", "window CDataEditorFilterDlg: Filter Observations"},
        {"Tools/Hide Selected Variables", "numeric column", "status"},
        {"Tools/Show Only Selected Variables", "numeric column", "status"},
        {"Tools/Unfilter Data", "hidden column", "status"},
        {"Tools/Edit Mode", "", "retitled Data Editor (Browse)"},
    });
}

void DeMenuClicksXvfbTest::items()
{
    QFETCH(QString, path);
    QFETCH(QString, state);
    QFETCH(QString, expected);
    prepare(state);
    CDataEditor *d = editor();
    QVERIFY(d);
    QStringList boxes;
    const auto with_boxes = [&](const QString &effect) {
        return effect + QStringLiteral(" | boxes ") + boxes.join(QLatin1String(" / "));
    };
    const std::optional<QString> effect = desktop_choose_item(
        d->MenuBar(), path,
        [&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                boxes << box->text() + QLatin1Char(' ') + box->informativeText();
            if (auto *dlg = qobject_cast<QDialog *>(w))
                dlg->reject();
            else
                w->close();
        },
        false, [&](const QString &t) { return with_boxes(t).contains(expected); });
    QVERIFY2(effect, qPrintable(path + QStringLiteral(" could not be chosen")));
    const QString got = with_boxes(*effect);
    QVERIFY2(got.contains(expected), qPrintable(QStringLiteral("got: ") + got));
    // A box about a dialog that is not there names it.
    if (expected == QLatin1String("modal QMessageBox") && path.endsWith(QLatin1String("...")) &&
        !path.contains(QLatin1String("Selected")))
        QVERIFY2(boxes.join(QString()).contains(QLatin1String("could not be opened")), qPrintable(got));
    // Back to edit mode for the next rows, by the same item.
    if (path == QLatin1String("Tools/Edit Mode"))
        desktop_observe([&] { ui_click_menu_path(d->MenuBar(), path.split(QLatin1Char('/'))); },
                        [](QWidget *w) {
                            if (auto *box = qobject_cast<QMessageBox *>(w))
                                box->accept();
                        });
}

void DeMenuClicksXvfbTest::selectAllThenCopy()
{
    // Select All takes in every cell: a copy then holds all three rows.
    prepare(QString());
    CDataEditor *d = editor();
    desktop_observe([&] { QVERIFY(ui_click_menu_path(d->MenuBar(), {"Edit", "Select All"})); });
    desktop_effect e = desktop_observe([&] { QVERIFY(ui_click_menu_path(d->MenuBar(), {"Edit", "Copy"})); });
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 3, qPrintable(QApplication::clipboard()->text()));
    QVERIFY2(QApplication::clipboard()->text().contains(QLatin1String("a3")), qPrintable(QApplication::clipboard()->text()));
    qt_keep_picture(d, QStringLiteral("de_menu_clicks.png"));
}

void DeMenuClicksXvfbTest::hideValueLabels()
{
    // The item turns the labels off and on again.
    prepare(QString());
    CDataEditor *d = editor();
    DataGrid *g = gui_data_editor_grid(d);
    const bool before = g->show_labels != 0;
    desktop_observe([&] { QVERIFY(ui_click_menu_path(d->MenuBar(), {"Tools", "Value Labels", "Hide All Value Labels"})); });
    QCOMPARE(g->show_labels != 0, !before);
    desktop_observe([&] { QVERIFY(ui_click_menu_path(d->MenuBar(), {"Tools", "Value Labels", "Hide All Value Labels"})); });
    QCOMPARE(g->show_labels != 0, before);
}

void DeMenuClicksXvfbTest::exitClosesTheEditor()
{
    prepare(QString());
    QPointer<CDataEditor> d = editor();
    desktop_observe([&] { QVERIFY(ui_click_menu_path(d->MenuBar(), {"File", "Exit"})); });
    QTRY_VERIFY(!d || !d->isVisible());
}

QTEST_MAIN(DeMenuClicksXvfbTest)
#include "de_menu_clicks_xvfb_test.moc"
