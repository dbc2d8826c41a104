// The Data Editor's keys and columns as a user meets them on a real X
// server: Ctrl+C and Ctrl+V typed into the grid act as Edit > Copy and
// Edit > Paste (and the Edit menu shows those keys, with Ctrl+A's); a
// column hidden with Tools > Hide Selected Variables comes back where it
// was with Tools > Unfilter Data, the order still the dataset's; and a
// menu of the bar with no items (the Data menu while no menu file fills
// it) shows greyed. Pictures of the editor are kept.
#include <QtTest>

#include <QMenuBar>
#include <QMessageBox>

#include "kernel/winhost/window/gui_refresh.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/dataeditor/grid_colmap.h"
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

// The grid's columns by name, in their order.
QStringList columns(CDataEditor *d)
{
    DataGrid *g = gui_data_editor_grid(d);
    QStringList out;
    for (int i = 0; i < gcm_count(g->colmap); ++i)
        out << QString::fromUtf8(gcm_name(g->colmap, i));
    return out;
}

QString status_texts(CDataEditor *d)
{
    QStringList out;
    for (const auto &[label, text] : desktop_status_texts(d))
        out << text;
    return out.join(QLatin1String(" | "));
}

// Three variables a, b, c and two observations in the editor, in edit
// mode, the window active.
void prepare()
{
    qt_run("clear");
    qt_run("set obs 2");
    qt_run("generate a = _n");
    qt_run("generate b = 10 * _n");
    qt_run("generate c = 100 * _n");
    if (!editor())
        qt_run("edit");
    gui_refresh_after_command();
    CDataEditor *d = editor();
    QVERIFY(d);
    d->activateWindow();
    QTRY_VERIFY(d->isActiveWindow());
    QCoreApplication::processEvents();
    QTRY_COMPARE(columns(d), (QStringList{"a", "b", "c"}));
}

}  // namespace

class DeKeysColumnsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(desktop_start_shown(false));
        prepare();
        QVERIFY(QTest::qWaitForWindowExposed(editor()));
    }
    void copyAndPasteKeys();
    void editMenuShowsTheKeys();
    void unfilterKeepsTheOrder();
    void emptyMenusGreyed();
};

void DeKeysColumnsXvfbTest::copyAndPasteKeys()
{
    prepare();
    CDataEditor *d = editor();
    // Ctrl+C on the current cell: the clipboard takes what Edit > Copy
    // gives it.
    click_grid(d, 2, 1);
    QApplication::clipboard()->setText(QStringLiteral("unchanged"));
    desktop_observe([&] { QVERIFY(ui_click_menu_path(d->MenuBar(), {"Edit", "Copy"})); });
    const QString by_menu = QApplication::clipboard()->text();
    QVERIFY2(by_menu.trimmed() == QLatin1String("10"), qPrintable(by_menu));
    QApplication::clipboard()->setText(QStringLiteral("unchanged"));
    click_grid(d, 2, 1);
    QWidget *keys = QApplication::focusWidget();
    QVERIFY(keys && d->isAncestorOf(keys));
    desktop_effect copied = desktop_observe([&] { QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier); }, {},
                                            [](const desktop_effect &e) { return !e.clipboard.isEmpty(); });
    QCOMPARE(QApplication::clipboard()->text(), by_menu);
    QVERIFY2(copied.modals.isEmpty(), qPrintable(copied.text()));

    // Ctrl+V with a block on the clipboard pastes it from the current cell
    // as Edit > Paste does.
    const QString block = QStringLiteral("111\t222\n333\t444\n");
    const auto paste = [&](bool by_key) {
        click_grid(d, 1, 1);
        QApplication::clipboard()->setText(block);
        QWidget *w = QApplication::focusWidget();
        desktop_effect e = desktop_observe(
            [&] {
                if (by_key)
                    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
                else
                    ui_click_menu_path(d->MenuBar(), {"Edit", "Paste"});
            },
            {}, [](const desktop_effect &e) { return !e.keys.empty() || !e.results.isEmpty(); });
        return e.text();
    };
    const QString menu_paste = paste(false);
    QVERIFY2(!menu_paste.isEmpty(), "Edit > Paste did nothing");
    const QString key_paste = paste(true);
    QCOMPARE(key_paste, menu_paste);
    qt_keep_picture(d, QStringLiteral("de_keys_pasted.png"));
}

void DeKeysColumnsXvfbTest::editMenuShowsTheKeys()
{
    prepare();
    CDataEditor *d = editor();
    QMenuBar *bar = d->MenuBar();
    QAction *top = ui_menu_entry(bar->actions(), QStringLiteral("Edit"));
    QMenu *m = top ? ui_click_bar(bar, top) : nullptr;
    QVERIFY(m);
    const std::pair<const char *, QKeySequence> wanted[] = {{"Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
                                                            {"Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
                                                            {"Select All", QKeySequence(Qt::CTRL | Qt::Key_A)}};
    QStringList missing;
    for (const auto &[caption, keys] : wanted) {
        QAction *a = ui_menu_entry(m->actions(), QString::fromLatin1(caption));
        // The key beside the caption: the item's own shortcut, or the text
        // after the tab that the menu shows in its key column.
        if (!a || (a->shortcut() != keys && a->text().section(QLatin1Char('\t'), 1) !=
                                                keys.toString(QKeySequence::NativeText)))
            missing << QString::fromLatin1(caption);
    }
    qt_keep_picture(m, QStringLiteral("de_keys_edit_menu.png"));
    ui_close_menus();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no key shown for: ") + missing.join(", ")));
}

void DeKeysColumnsXvfbTest::unfilterKeepsTheOrder()
{
    prepare();
    CDataEditor *d = editor();
    click_grid(d, 2, 0);
    QVERIFY(ui_click_menu_path(d->MenuBar(), {"Tools", "Hide Selected Variables"}));
    QTRY_COMPARE_WITH_TIMEOUT(columns(d), (QStringList{"a", "c"}), 20000);
    QVERIFY(ui_click_menu_path(d->MenuBar(), {"Tools", "Unfilter Data"}));
    QTRY_COMPARE_WITH_TIMEOUT(columns(d), (QStringList{"a", "b", "c"}), 20000);
    // The status panes follow on the editor's idle timer.
    QTRY_VERIFY_WITH_TIMEOUT(status_texts(d).contains(QLatin1String("Order: Dataset")), 20000);
    QVERIFY2(!status_texts(d).contains(QLatin1String("Order: Modified")), qPrintable(status_texts(d)));
    qt_keep_picture(d, QStringLiteral("de_keys_unfiltered.png"));
}

void DeKeysColumnsXvfbTest::emptyMenusGreyed()
{
    prepare();
    CDataEditor *d = editor();
    QMenuBar *bar = d->MenuBar();
    QStringList wrong;
    bool data_seen = false;
    for (QAction *top : bar->actions()) {
        QMenu *m = top->menu();
        if (!m)
            continue;
        bool items = false;
        for (QAction *a : m->actions())
            items = items || (!a->isSeparator() && a->isVisible());
        if (ui_caption(top) == QLatin1String("Data"))
            data_seen = true;
        if (top->isEnabled() != items)
            wrong << ui_caption(top) + (items ? QStringLiteral(" (items, greyed)") : QStringLiteral(" (empty, enabled)"));
        // An enabled one opens with its items when clicked.
        if (items) {
            QVERIFY2(ui_click_bar(bar, top), qPrintable(ui_caption(top)));
            ui_close_menus();
        }
    }
    qt_keep_picture(d, QStringLiteral("de_keys_menu_bar.png"));
    QVERIFY(data_seen);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
}

QTEST_MAIN(DeKeysColumnsXvfbTest)
#include "de_keys_columns_xvfb_test.moc"
