// The main window's Edit menu as a user meets it under a window manager,
// every click and key sent through the X server (xdotool): Copy, Copy
// Table, Copy as HTML, Paste and Select All show the keys they answer to,
// and the item and the key it shows do the same thing, to the window that
// has the focus in the default layout: the Results, the Command window,
// the docked Variables and Review panes (their lists and their filter
// boxes) and a value being edited in the Properties pane. Pictures are kept.
#include <QtTest>

#include <QAbstractItemView>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "kernel/winhost/window/gui_refresh.h"
#include "ui/mainframe/main_toolbar.h"
#include "ui/mainframe/results_frame.h"
#include "ui/textwin/table_copy_dialog.h"
#include "ui/textwin/text_window.h"

namespace {

CMainFrame *frame = nullptr;

template <class T> T *named(const char *name) { return frame->findChild<T *>(QString::fromLatin1(name)); }

int selected_rows(const char *list)
{
    auto *v = named<QAbstractItemView>(list);
    return v && v->selectionModel() ? (int)v->selectionModel()->selectedRows().size() : -1;
}

// The Edit item by its caption, and the key it shows after its tab.
QAction *edit_item(const QString &caption)
{
    return ui_menu_item(frame->menuBar(), {QStringLiteral("Edit"), caption});
}
QString shown_key(QAction *a) { return a ? a->text().section(QLatin1Char('\t'), 1) : QString(); }

// The key as xdotool spells it ("Ctrl+Shift+C" is "ctrl+shift+c").
QString x_key(const QString &shown) { return shown.toLower(); }

// The focus put where the row says, with a click through the X server;
// false when that control is not on screen.
bool focus_target(const QString &target)
{
    if (target == QLatin1String("variables") || target == QLatin1String("review")) {
        auto *v = named<QAbstractItemView>(target == QLatin1String("variables") ? "VariablesReport" : "ReviewReport");
        if (!v || !v->isVisible() || v->model()->rowCount() < 3)
            return false;
        // The first row's name (or command) column: a click there selects
        // the row alone, as the paste column of the Variables pane would not.
        int column = -1;
        for (int c = 0; c < v->model()->columnCount() && column < 0; ++c) {
            const QString h = v->model()->headerData(c, Qt::Horizontal).toString();
            if (h == QLatin1String("Name") || h == QLatin1String("Command"))
                column = c;
        }
        if (column < 0)
            return false;
        const QRect r = v->visualRect(v->model()->index(0, column));
        if (!ui_x_click(v->viewport(), r.center()))
            return false;
        return QTest::qWaitFor([v] { return v->hasFocus() && v->selectionModel()->selectedRows().size() == 1; },
                               20000);
    }
    if (target == QLatin1String("variables filter") || target == QLatin1String("review filter")) {
        auto *box = named<QLineEdit>(target == QLatin1String("variables filter") ? "VariablesFilter" : "ReviewFilter");
        if (!box || !box->isVisible() || !ui_x_click(box, box->rect().center()))
            return false;
        if (!QTest::qWaitFor([box] { return box->hasFocus(); }, 20000))
            return false;
        // A word typed, its last letter kept unselected.
        box->clear();
        return ui_x_keys({QStringLiteral("q"), QStringLiteral("Home")}) &&
               QTest::qWaitFor([box] { return box->text() == QLatin1String("q") && !box->hasSelectedText(); }, 20000);
    }
    if (target == QLatin1String("command")) {
        CCmdEdit *c = gui_command_window();
        if (!c || !ui_x_click(c->viewport(), QPoint(20, 10)))
            return false;
        return ui_x_keys({QStringLiteral("d"), QStringLiteral("i")}) &&
               QTest::qWaitFor([c] { return c->text() == QLatin1String("di") && !c->hasSelectedText(); }, 20000);
    }
    if (target == QLatin1String("results")) {
        TextWindow *t = results_text_window();
        if (!t || !ui_x_click(t, QPoint(t->width() / 2, t->height() / 2)))
            return false;
        return QTest::qWaitFor([t] { return t->hasFocus() && !t->hasSelection(); }, 20000);
    }
    return false;
}

// What the target shows now, for comparing before and after.
QString target_state(const QString &target)
{
    if (target == QLatin1String("variables"))
        return QStringLiteral("%1 rows selected").arg(selected_rows("VariablesReport"));
    if (target == QLatin1String("review"))
        return QStringLiteral("%1 rows selected").arg(selected_rows("ReviewReport"));
    if (target.endsWith(QLatin1String(" filter"))) {
        auto *box = named<QLineEdit>(target == QLatin1String("variables filter") ? "VariablesFilter" : "ReviewFilter");
        return QStringLiteral("\"%1\" selected").arg(box->selectedText());
    }
    if (target == QLatin1String("command")) {
        CCmdEdit *c = gui_command_window();
        return QStringLiteral("\"%1\" selected, text \"%2\"").arg(c->selectedText(), c->text());
    }
    if (target == QLatin1String("results"))
        return results_text_window()->hasSelection() ? QStringLiteral("selection") : QStringLiteral("no selection");
    return QString();
}

}  // namespace

class EditMenuTargetsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        // Three variables in the Variables pane, three lines in the Review.
        // (each refreshed after as the program refreshes its panes).
        qt_run_queued_lines();
        kbd_push_text("set obs 3\rgenerate x = _n\rgenerate y = 2*_n\rgenerate z = 3*_n\r");
        qt_run_queued_lines([] { gui_refresh_after_command(); });
        gui_app_on_idle(0);
        QTRY_COMPARE(named<QAbstractItemView>("VariablesReport")->model()->rowCount(), 3);
        QTRY_VERIFY(named<QAbstractItemView>("ReviewReport")->model()->rowCount() >= 3);
    }
    void keysShown_data();
    void keysShown();
    void selectAllReachesTheFocus_data();
    void selectAllReachesTheFocus();
    void copyFromPanes_data();
    void copyFromPanes();
    void pasteIntoAPropertyBeingEdited_data();
    void pasteIntoAPropertyBeingEdited();
    void tableCopyOptionsKeepTheResultsSelection_data();
    void tableCopyOptionsKeepTheResultsSelection();
    void copyFollowsTheCommandSelection_data();
    void copyFollowsTheCommandSelection();
};

// Copy in the Edit menu, with the Command window holding the focus: lit
// exactly while its text is selected, whether the menu opens with a click
// or with Alt and its letter (the menu bar then holds the focus).
void EditMenuTargetsXwmTest::copyFollowsTheCommandSelection_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("by_alt");
    for (bool selected : {true, false})
        for (bool alt : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, menu by %2")
                                         .arg(selected ? "text selected" : "nothing selected", alt ? "Alt+E" : "click")))
                << selected << alt;
}

void EditMenuTargetsXwmTest::copyFollowsTheCommandSelection()
{
    QFETCH(bool, selected);
    QFETCH(bool, by_alt);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    // Nothing selected in the Results (a click there), and the line left
    // by the rows before cleared with Escape.
    QVERIFY(focus_target(QStringLiteral("results")));
    CCmdEdit *c = gui_command_window();
    QVERIFY(c && ui_x_click(c->viewport(), QPoint(20, 10)) && ui_x_keys({QStringLiteral("Escape")}));
    QTRY_VERIFY(c->text().isEmpty());
    QVERIFY(focus_target(QStringLiteral("command")));
    if (selected) {
        QVERIFY(ui_x_keys({QStringLiteral("ctrl+a")}));
        QTRY_VERIFY(c->hasSelectedText());
    }
    QAction *edit = ui_menu_entry(frame->menuBar()->actions(), QStringLiteral("Edit"));
    QVERIFY(edit);
    if (by_alt)
        QVERIFY(ui_x_keys({QStringLiteral("alt+e")}));
    else
        QVERIFY(ui_x_click(frame->menuBar(), frame->menuBar()->actionGeometry(edit).center()));
    QVERIFY(ui_wait_menu(edit));
    // The program's idle pass while the menu is open sets the items' state.
    gui_app_on_idle(0);
    QAction *copy = edit_item(QStringLiteral("Copy"));
    QVERIFY(copy);
    const bool lit = copy->isEnabled();
    qt_keep_picture(edit->menu(), QStringLiteral("copy_%1_%2.png").arg(selected ? "selected" : "none", by_alt ? "alt" : "click"));
    ui_close_menus();
    QCOMPARE(lit, selected);
}

void EditMenuTargetsXwmTest::keysShown_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::newRow("Copy") << "Copy" << "Ctrl+C";
    QTest::newRow("Copy Table") << "Copy Table" << "Ctrl+Shift+C";
    QTest::newRow("Copy as HTML") << "Copy as HTML" << "Ctrl+Alt+Shift+C";
    QTest::newRow("Paste") << "Paste" << "Ctrl+V";
    QTest::newRow("Select All") << "Select All" << "Ctrl+A";
    QTest::newRow("Find...") << "Find..." << "Ctrl+F";
}

void EditMenuTargetsXwmTest::keysShown()
{
    QFETCH(QString, item);
    QFETCH(QString, key);
    // Read off the menu as it opens with a click.
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    QAction *edit = ui_menu_entry(frame->menuBar()->actions(), QStringLiteral("Edit"));
    QVERIFY(edit);
    QVERIFY(ui_x_click(frame->menuBar(), frame->menuBar()->actionGeometry(edit).center()));
    QVERIFY(ui_wait_menu(edit));
    QAction *a = edit_item(item);
    QVERIFY2(a, qPrintable(item));
    const QString shown = a->shortcut().isEmpty() ? shown_key(a) : a->shortcut().toString(QKeySequence::NativeText);
    if (item == QLatin1String("Select All"))
        qt_keep_picture(edit->menu(), QStringLiteral("edit_menu_keys.png"));
    ui_close_menus();
    QCOMPARE(shown, key);
}

void EditMenuTargetsXwmTest::selectAllReachesTheFocus_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<QString>("expected");
    const struct {
        const char *target, *expected;
    } rows[] = {
        {"variables", "3 rows selected"},
        {"review", ""},  // every line of the Review, counted when run
        {"variables filter", "\"q\" selected"},
        {"review filter", "\"q\" selected"},
        {"command", "\"di\" selected, text \"di\""},
        {"results", "selection"},
    };
    for (const auto &r : rows)
        for (bool key : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(r.target, key ? "its key" : "the item")))
                << QString::fromLatin1(r.target) << key << QString::fromLatin1(r.expected);
}

void EditMenuTargetsXwmTest::selectAllReachesTheFocus()
{
    QFETCH(QString, target);
    QFETCH(bool, by_key);
    QFETCH(QString, expected);
    if (target == QLatin1String("review"))
        expected = QStringLiteral("%1 rows selected").arg(named<QAbstractItemView>("ReviewReport")->model()->rowCount());
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    QVERIFY2(focus_target(target), qPrintable(target));
    const QString before = target_state(target);
    QVERIFY(before != expected);
    gui_app_on_idle(0);
    if (by_key) {
        const QString key = shown_key(edit_item(QStringLiteral("Select All")));
        QVERIFY(!key.isEmpty());
        QVERIFY(ui_x_keys({x_key(key)}));
    } else {
        QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Select All")}));
    }
    QTRY_COMPARE(target_state(target), expected);
    qt_keep_picture(frame, QStringLiteral("select_all_%1_%2.png")
                               .arg(QString(target).replace(QLatin1Char(' '), QLatin1Char('_')), by_key ? "key" : "item"));
    ui_close_menus();
    if (target == QLatin1String("command")) {
        ui_x_keys({QStringLiteral("BackSpace")});
        QTRY_VERIFY(gui_command_window()->text().isEmpty());
    }
    if (target.endsWith(QLatin1String(" filter"))) {
        named<QLineEdit>(target == QLatin1String("variables filter") ? "VariablesFilter" : "ReviewFilter")->clear();
        gui_app_on_idle(0);
    }
}

void EditMenuTargetsXwmTest::copyFromPanes_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<QString>("expected");
    for (bool key : {false, true}) {
        QTest::newRow(key ? "variables, its key" : "variables, the item") << "variables" << key << "x";
        QTest::newRow(key ? "review, its key" : "review, the item") << "review" << key << "set obs 3";
    }
}

void EditMenuTargetsXwmTest::copyFromPanes()
{
    QFETCH(QString, target);
    QFETCH(bool, by_key);
    QFETCH(QString, expected);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY2(focus_target(target), qPrintable(target));
    gui_app_on_idle(0);
    if (by_key)
        QVERIFY(ui_x_keys({x_key(shown_key(edit_item(QStringLiteral("Copy"))))}));
    else
        QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Copy")}));
    QTRY_COMPARE(QApplication::clipboard()->text().trimmed(), expected);
    ui_close_menus();
}

void EditMenuTargetsXwmTest::pasteIntoAPropertyBeingEdited_data()
{
    QTest::addColumn<bool>("by_key");
    QTest::newRow("the item") << false;
    QTest::newRow("its key") << true;
}

void EditMenuTargetsXwmTest::pasteIntoAPropertyBeingEdited()
{
    QFETCH(bool, by_key);
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    // The dataset's label, opened for editing with a double click on its
    // value in the Properties pane.
    auto *grid = named<QAbstractItemView>("PropertyGrid");
    QVERIFY(grid && grid->isVisible());
    QModelIndex label;
    const QAbstractItemModel *m = grid->model();
    for (int top = 0; top < m->rowCount() && !label.isValid(); ++top) {
        const QModelIndex cat = m->index(top, 0);
        if (m->data(cat).toString() != QLatin1String("Data"))
            continue;
        for (int r = 0; r < m->rowCount(cat); ++r)
            if (m->data(m->index(r, 0, cat)).toString() == QLatin1String("Label"))
                label = m->index(r, 1, cat);
    }
    QVERIFY(label.isValid());
    // The pane starts locked: its lock button, clicked, opens it to edits.
    if (!(m->flags(label) & Qt::ItemIsEditable)) {
        QWidget *pane = named<QWidget>("MainPropertyPane");
        QToolBar *bar = pane ? pane->findChild<QToolBar *>() : nullptr;
        QWidget *lock = bar && !bar->actions().isEmpty() ? bar->widgetForAction(bar->actions().first()) : nullptr;
        QVERIFY(lock && ui_x_click(lock, lock->rect().center()));
        QTRY_VERIFY(m->flags(label) & Qt::ItemIsEditable);
    }
    const QPoint at = grid->visualRect(label).center();
    QVERIFY(ui_x_click(grid->viewport(), at));
    QVERIFY(ui_xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}));
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = grid->findChild<QLineEdit *>(QStringLiteral("editor"))) && editor->hasFocus());
    QApplication::clipboard()->setText(QStringLiteral("pasted label"));
    gui_app_on_idle(0);
    QAction *paste = edit_item(QStringLiteral("Paste"));
    QVERIFY(paste && paste->isEnabled());
    if (by_key)
        QVERIFY(ui_x_keys({x_key(shown_key(paste))}));
    else
        QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Paste")}));
    QTRY_VERIFY(editor && editor->text().contains(QLatin1String("pasted label")));
    qt_keep_picture(frame, QStringLiteral("paste_property_%1.png").arg(by_key ? "key" : "item"));
    ui_x_keys({QStringLiteral("Escape")});
    ui_close_menus();
}

void EditMenuTargetsXwmTest::tableCopyOptionsKeepTheResultsSelection_data()
{
    QTest::addColumn<int>("bar_mode");   // the radio clicked in the dialog
    QTest::addColumn<bool>("ok");        // OK clicked, or Escape pressed
    QTest::addColumn<bool>("bar_kept");  // the table's bar in the copy
    QTest::newRow("keep all bars, OK") << 2 << true << true;
    QTest::newRow("remove all bars, OK") << 1 << true << false;
    QTest::newRow("keep all bars, Escape") << 2 << false << false;
}

// The Table Copy Options dialog, opened from the Edit menu over a Results
// selection and closed, leaves the focus and the selection in the Results:
// the Copy Table key that follows copies that selection with the bar mode
// the dialog left.
void EditMenuTargetsXwmTest::tableCopyOptionsKeepTheResultsSelection()
{
    QFETCH(int, bar_mode);
    QFETCH(bool, ok);
    QFETCH(bool, bar_kept);
    TextWindow *t = results_text_window();
    QVERIFY(t);
    static bool table_shown = false;
    if (!table_shown) {
        kbd_push_text("summarize x\r");
        qt_run_queued_lines([] { gui_refresh_after_command(); });
        table_shown = true;
    }
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    QVERIFY(focus_target(QStringLiteral("results")));
    gui_app_on_idle(0);
    QVERIFY(ui_x_keys({x_key(shown_key(edit_item(QStringLiteral("Select All"))))}));
    QTRY_VERIFY(t->hasSelection());
    bool answered = false;
    qt_when_modal([&](QWidget *w) {
        auto *box = qobject_cast<TableCopyDialog *>(w);
        if (!box) {
            w->close();
            return;
        }
        QRadioButton *radio = box->button(bar_mode);
        answered = radio && ui_x_click(radio, QPoint(8, radio->height() / 2));
        QPushButton *okay = nullptr;
        for (QPushButton *b : box->findChildren<QPushButton *>())
            if (b->text().contains(QLatin1String("OK")))
                okay = b;
        // The closing click or key is sent and left to the dialog's own
        // loop, as a user's is: waiting here for it to arrive would run
        // the window system's events inside the dialog before it returns.
        if (answered && ok && okay) {
            QTRY_VERIFY(radio->isChecked());
            answered = ui_x_pointer_to(ui_x_screen_point(okay, okay->rect().center())) &&
                       QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        } else {
            answered = answered &&
                       QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        }
    });
    QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Table Copy Options...")}));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(answered);
    QTRY_VERIFY(frame->isActiveWindow());
    QTRY_VERIFY2(t->hasFocus(), "the Results lost the focus to the dialog's closing");
    QVERIFY(t->hasSelection());
    gui_app_on_idle(0);
    QAction *copy_table = edit_item(QStringLiteral("Copy Table"));
    QVERIFY(copy_table && copy_table->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(ui_x_keys({x_key(shown_key(copy_table))}));
    QTRY_VERIFY(QApplication::clipboard()->text() != QLatin1String("before"));
    // Every line of the Results is copied: the summary's header among them.
    const QString copied = QApplication::clipboard()->text();
    QString header;
    for (const QString &line : copied.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("Variable")))
            header = line;
    QVERIFY2(header.contains(QLatin1String("Obs")), qPrintable(copied.left(600)));
    QCOMPARE(header.contains(QLatin1Char('|')), bar_kept);
    qt_keep_picture(frame, QStringLiteral("table_copy_options_%1_%2.png").arg(bar_mode).arg(ok ? "ok" : "escape"));
    ui_close_menus();
}

QTEST_MAIN(EditMenuTargetsXwmTest)
#include "edit_menu_targets_xwm_test.moc"
