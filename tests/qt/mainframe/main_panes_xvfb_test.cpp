// The main window's docked panes driven as a user drives them (on a real
// X server, the program set up as korva-gui sets itself up): the
// Variables pane's filter typed into and its headers clicked, the
// selection kept through both; the Review pane's filter typed into; the
// Properties pane's previous and next buttons following the Variables
// list; and the Properties pane's Notes items, which stay as the user
// left them (closed at first) when notes come.
#include <QtTest>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/cmd_edit.h"
#include "ui/panes/property_pane.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"

namespace {

CMainFrame *frame = nullptr;

CVariableView *variables() { return frame->findChild<CVariableView *>(QStringLiteral("VariableView")); }
CReviewView *review() { return frame->findChild<CReviewView *>(QStringLiteral("ReviewView")); }
CDataPropertyPane *properties() { return frame->findChild<CDataPropertyPane *>(QStringLiteral("MainPropertyPane")); }

// The texts of a list's column, top to bottom.
QStringList column(QAbstractItemView *v, int col)
{
    QStringList out;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        out << v->model()->index(r, col).data().toString();
    return out;
}

QModelIndex row_of(QAbstractItemView *v, int col, const QString &text)
{
    for (int r = 0; r < v->model()->rowCount(); ++r)
        if (v->model()->index(r, col).data().toString() == text)
            return v->model()->index(r, col);
    return QModelIndex();
}

// The box's text replaced by a user's keys.
void type_filter(QLineEdit *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() / 2));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// The selected names of the Variables list.
QStringList selected_names(QAbstractItemView *v)
{
    QStringList out;
    for (const QModelIndex &i : v->selectionModel()->selectedRows(VAR_COL_NAME))
        out << i.data().toString();
    out.sort();
    return out;
}

// The Notes caption under the category of the given row of the grid.
QModelIndex notes_caption(QTreeView *grid, int category, const QString &caption)
{
    const QModelIndex cat = grid->model()->index(category, 0);
    for (int r = 0; r < grid->model()->rowCount(cat); ++r)
        if (grid->model()->index(r, 0, cat).data().toString() == caption)
            return grid->model()->index(r, 0, cat);
    return QModelIndex();
}

void dataset()
{
    qt_run("clear");
    qt_run("set obs 2");
    for (const char *name : {"wage", "age", "agegrp", "hours", "zone"})
        qt_run(std::string("generate ") + name + " = 1");
    qt_run("label variable hours \"hours of work\"");
    gui_refresh_after_command();
}

}  // namespace

class MainPanesXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(variables() && review() && properties());
    }
    void init()
    {
        // A filter left by a failed row is taken away as a user would.
        for (FilteredListPane *p : {(FilteredListPane *)variables(), (FilteredListPane *)review()})
            if (!p->filter_box()->text().isEmpty())
                type_filter(p->filter_box(), QString());
        dataset();
    }
    void variablesFilterTyped();
    void variablesHeaderClicks();
    void reviewFilterTyped();
    void propertiesPreviousAndNext();
    void notesItemsStayClosed();
};

void MainPanesXvfbTest::variablesFilterTyped()
{
    CVariableView *pane = variables();
    QAbstractItemView *list = pane->report();
    QTRY_COMPARE(list->model()->rowCount(), 5);
    // A row clicked, then the filter typed: the rows that hold the text in
    // a shown column (the name or the label), the selection kept.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(row_of(list, VAR_COL_NAME, "agegrp")).center());
    QTRY_COMPARE(selected_names(list), QStringList{"agegrp"});
    const struct {
        const char *typed;
        QStringList rows;
    } cases[] = {
        {"age", {"wage", "age", "agegrp"}},
        {"AGE", {"wage", "age", "agegrp"}},   // case is not matched unless asked
        {"work", {"hours"}},            // the label column takes part
        {"grp", {"agegrp"}},
        {"nothing", {}},
        {"", {"wage", "age", "agegrp", "hours", "zone"}},
    };
    for (const auto &c : cases) {
        type_filter(pane->filter_box(), QString::fromLatin1(c.typed));
        QTRY_COMPARE(column(list, VAR_COL_NAME), c.rows);
        if (c.rows.contains("agegrp"))
            QTRY_VERIFY2(selected_names(list) == QStringList{"agegrp"},
                         qPrintable(QStringLiteral("after \"%1\": %2 selected")
                                        .arg(c.typed, selected_names(list).join(' '))));
    }
    QTRY_COMPARE(properties()->DisplayText(PROP_VAR_NAME), QStringLiteral("agegrp"));
    qt_keep_picture(frame, QStringLiteral("main_panes_filter.png"));
}

void MainPanesXvfbTest::variablesHeaderClicks()
{
    CVariableView *pane = variables();
    QTreeView *list = pane->report();
    QTRY_COMPARE(list->model()->rowCount(), 5);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(row_of(list, VAR_COL_NAME, "hours")).center());
    QTRY_COMPARE(selected_names(list), QStringList{"hours"});
    // A first click on the name header sorts by name; a second returns the
    // list to the dataset's order; the selection follows the variable.
    const QStringList sorted{"age", "agegrp", "hours", "wage", "zone"};
    const QStringList order{"wage", "age", "agegrp", "hours", "zone"};
    for (const QStringList &expected : {sorted, order, sorted}) {
        QVERIFY(ui_click_header(list, list->header(), VAR_COL_NAME));
        QTRY_COMPARE(column(list, VAR_COL_NAME), expected);
        QCOMPARE(selected_names(list), QStringList{"hours"});
    }
    QVERIFY(ui_click_header(list, list->header(), VAR_COL_NAME));
    QTRY_COMPARE(column(list, VAR_COL_NAME), order);
}

void MainPanesXvfbTest::reviewFilterTyped()
{
    CReviewView *pane = review();
    QAbstractItemView *list = pane->report();
    CCmdEdit *cmd = gui_command_window();
    QVERIFY(cmd);
    const int before = list->model()->rowCount();
    for (const char *line : {"display 11", "summarize wage", "display 12"}) {
        QTest::mouseClick(cmd->viewport(), Qt::LeftButton);
        QTest::keyClicks(cmd, QString::fromLatin1(line));
        QTest::keyClick(cmd, Qt::Key_Return);
        qt_run_queued_lines();
    }
    QTRY_COMPARE(list->model()->rowCount(), before + 3);
    type_filter(pane->filter_box(), QStringLiteral("summ"));
    QTRY_COMPARE(column(list, REVIEW_COL_COMMAND), QStringList{"summarize wage"});
    type_filter(pane->filter_box(), QStringLiteral("display 1"));
    QTRY_COMPARE(column(list, REVIEW_COL_COMMAND).filter(QStringLiteral("display 1")),
                 (QStringList{"display 11", "display 12"}));
    QCOMPARE(column(list, REVIEW_COL_COMMAND).size(), 2);
    type_filter(pane->filter_box(), QString());
    QTRY_COMPARE(list->model()->rowCount(), before + 3);
}

void MainPanesXvfbTest::propertiesPreviousAndNext()
{
    CDataPropertyPane *props = properties();
    QTreeView *list = variables()->report();
    QTRY_COMPARE(list->model()->rowCount(), 5);
    auto *bar = props->findChild<QToolBar *>();
    QVERIFY(bar);
    QAction *prev = nullptr, *next = nullptr;
    for (QAction *a : bar->actions()) {
        if (a->text() == gui_text_ui_core("PROPERTIES_LBL_PREVIOUS_VARIABLE"))
            prev = a;
        if (a->text() == gui_text_ui_core("PROPERTIES_LBL_NEXT_VARIABLE"))
            next = a;
    }
    QVERIFY(prev && next);
    // (the row clicked, the buttons' states, the variable the next or
    // previous button then shows)
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, VAR_COL_NAME)).center());
    QTRY_COMPARE(props->DisplayText(PROP_VAR_NAME), QStringLiteral("wage"));
    QTRY_VERIFY(!prev->isEnabled() && next->isEnabled());
    QVERIFY(ui_click_button_of(next));
    QTRY_COMPARE(props->DisplayText(PROP_VAR_NAME), QStringLiteral("age"));
    QTRY_VERIFY(prev->isEnabled() && next->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(4, VAR_COL_NAME)).center());
    QTRY_COMPARE(props->DisplayText(PROP_VAR_NAME), QStringLiteral("zone"));
    QTRY_VERIFY(prev->isEnabled() && !next->isEnabled());
    QVERIFY(ui_click_button_of(prev));
    QTRY_COMPARE(props->DisplayText(PROP_VAR_NAME), QStringLiteral("hours"));
    // A command and the refresh after it keep the focused row and the
    // buttons' states.
    qt_run("label variable wage \"pay\"");
    gui_refresh_after_command();
    QTRY_VERIFY(prev->isEnabled() && next->isEnabled());
    QCOMPARE(props->DisplayText(PROP_VAR_NAME), QStringLiteral("hours"));
}

void MainPanesXvfbTest::notesItemsStayClosed()
{
    CDataPropertyPane *props = properties();
    QTreeView *grid = props->grid();
    QTreeView *list = variables()->report();
    QTRY_COMPARE(list->model()->rowCount(), 5);
    const QString notes = gui_text_ui_core("PROPERTIES_LBL_NOTES");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(row_of(list, VAR_COL_NAME, "age")).center());
    QTRY_COMPARE(props->DisplayText(PROP_VAR_NAME), QStringLiteral("age"));
    QCOMPARE(qt_run("notes age: asked in years"), 0);
    QCOMPARE(qt_run("notes _dta: collected in spring"), 0);
    gui_refresh_after_command();
    const QModelIndex var_notes = notes_caption(grid, 0, notes), data_notes = notes_caption(grid, 1, notes);
    QVERIFY(var_notes.isValid() && data_notes.isValid());
    QTRY_VERIFY2(grid->model()->rowCount(var_notes) >= 1 && grid->model()->rowCount(data_notes) >= 1,
                 qPrintable(QStringLiteral("note rows: %1 and %2")
                                .arg(grid->model()->rowCount(var_notes))
                                .arg(grid->model()->rowCount(data_notes))));
    QVERIFY2(!grid->isExpanded(var_notes), "the variable's Notes item opened by itself");
    QVERIFY2(!grid->isExpanded(data_notes), "the dataset's Notes item opened by itself");
    // Opened by the user, it stays open when another note comes.
    // (a click on its caption, then the Right key, as a user opens it)
    const QRect r = grid->visualRect(data_notes);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTRY_COMPARE(grid->currentIndex().row(), data_notes.row());
    QTest::keyClick(grid, Qt::Key_Right);
    QTRY_VERIFY(grid->isExpanded(data_notes));
    qt_run("notes _dta: and in autumn");
    gui_refresh_after_command();
    QTRY_VERIFY(grid->model()->rowCount(data_notes) >= 2);
    QVERIFY(grid->isExpanded(data_notes));
    qt_keep_picture(frame, QStringLiteral("main_panes_notes.png"));
}

QTEST_MAIN(MainPanesXvfbTest)
#include "main_panes_xvfb_test.moc"
