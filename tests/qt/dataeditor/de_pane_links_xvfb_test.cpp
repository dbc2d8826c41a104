// The Data Editor's Properties pane follows what the user last chose: the
// grid's column under the cursor, or the rows clicked in the Variables pane
// (one, or several with Ctrl), in a running session on a real X server. A
// label typed into the Properties pane then goes to the variable the pane
// shows.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/panes/property_pane.h"

#include <QAbstractItemView>
#include <QStandardItem>
#include <QTreeView>
#include <QtTest>

using namespace de_session;

namespace {

// What the Properties pane shows as a variable's name and label.
QString shown(int id)
{
    CDataEditor *e = editor();
    CDataPropertyPane *p = e ? e->Properties() : nullptr;
    return p ? p->DisplayText(id) : QString();
}

// The Variables pane's row of a variable, by its name in the list.
QModelIndex row_of(const QString &name)
{
    CDataVarViewPane *v = editor() ? editor()->Variables() : nullptr;
    if (!v) return {};
    QAbstractItemModel *m = v->report()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, VAR_COL_NAME).data().toString() == name) return m->index(r, VAR_COL_NAME);
    return {};
}

// A click on a variable's row of the Variables pane, as a user clicks it.
bool click_row(const QString &name, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    CDataVarViewPane *v = editor() ? editor()->Variables() : nullptr;
    const QModelIndex i = row_of(name);
    if (!v || !i.isValid()) return false;
    QWidget *port = v->report()->viewport();
    const QPoint at = v->report()->visualRect(i).center();
    QTest::mouseMove(port, at);
    QTest::mouseClick(port, Qt::LeftButton, mods, at);
    return true;
}

}  // namespace

class DePaneLinksXvfbTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void propertiesFollowTheVariablesPane();
};

void DePaneLinksXvfbTest::propertiesFollowTheVariablesPane()
{
    const char *lines[] = {"clear",
                           "set obs 2",
                           "generate x = _n",
                           "label variable x \"the x label\"",
                           "generate y = 2*_n",
                           "label variable y \"the y label\"",
                           "generate str4 name = \"ab\"",
                           "generate g = 1",
                           "label variable g \"the g label\"",
                           "edit"};
    std::vector<step> s;
    for (const char *l : lines) s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     if (!e || !grid() || !e->isEnabled() || !row_of("g").isValid()) return false;
                     e->activateWindow();
                     e->raise();
                     return e->isActiveWindow();
                 },
                 "the Data Editor opens with its Variables pane filled"});
    // The grid's cursor in column x: the Properties pane shows x.
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     QTest::mouseClick(grid_window(g)->cells(), Qt::LeftButton, {}, cell_centre(g, 1, 1));
                     return true;
                 },
                 "a click on the grid's cell of x"});
    s.push_back({at_prompt, [] { return shown(PROP_VAR_NAME) == "x" && shown(PROP_VAR_LABEL) == "the x label"; },
                 "the Properties pane shows x", SETTLE_LIMIT_MS});
    // A click on g's row of the Variables pane: the Properties pane shows g.
    s.push_back({at_prompt, [] { return click_row("g"); }, "a click on g in the Variables pane"});
    s.push_back({at_prompt,
                 [] { return shown(PROP_VAR_NAME) == "g" && shown(PROP_VAR_LABEL) == "the g label"; },
                 "the Properties pane shows g", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     qt_keep_picture(editor(), QStringLiteral("de_pane_links_one.png"));
                     return true;
                 },
                 "a picture"});
    // A label typed into the Properties pane's label cell and entered goes
    // to g, the variable the pane shows; x keeps its label.
    s.push_back({at_prompt,
                 [] {
                     CDataPropertyPane *p = editor()->Properties();
                     const QModelIndex i = p->value_item(PROP_VAR_LABEL)->index();
                     QWidget *port = p->grid()->viewport();
                     const QPoint at = p->grid()->visualRect(i).center();
                     // A click on the cell, F2 to edit it.
                     QTest::mouseClick(port, Qt::LeftButton, {}, at);
                     if (p->grid()->currentIndex() != i) return false;
                     QTest::keyClick(p->grid(), Qt::Key_F2);
                     QWidget *edit = QApplication::focusWidget();
                     if (!edit || !p->grid()->isAncestorOf(edit)) return false;
                     QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                     QTest::keyClicks(edit, QStringLiteral("new g label"));
                     QTest::keyClick(edit, Qt::Key_Return);
                     return true;
                 },
                 "a label typed into the Properties pane"});
    s.push_back({at_prompt,
                 [] {
                     return shown(PROP_VAR_NAME) == "g" && shown(PROP_VAR_LABEL) == "new g label" &&
                            row_of("x").siblingAtColumn(VAR_COL_LABEL).data().toString() == "the x label" &&
                            row_of("g").siblingAtColumn(VAR_COL_LABEL).data().toString() == "new g label";
                 },
                 "g has the new label and x its own", SETTLE_LIMIT_MS});
    // Ctrl+click on y: both, the name and label differing.
    s.push_back({at_prompt, [] { return click_row("y", Qt::ControlModifier); }, "a Ctrl+click on y"});
    s.push_back({at_prompt,
                 [] {
                     // The name row counts the variables selected.
                     return shown(PROP_VAR_NAME).contains(QLatin1Char('2')) &&
                            shown(PROP_VAR_LABEL) == QString::fromUtf8(PROP_DIFFERENT);
                 },
                 "the Properties pane shows y and g together", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     qt_keep_picture(editor(), QStringLiteral("de_pane_links_two.png"));
                     return true;
                 },
                 "a picture"});
    // Back to g alone; a command run meanwhile keeps it there.
    s.push_back({at_prompt, [] { return click_row("g"); }, "a click on g again"});
    s.push_back({at_prompt, [this] { return command(main_, QStringLiteral("replace y = 5 in 1")); }, "a command"});
    s.push_back({at_prompt,
                 [] { return shown(PROP_VAR_NAME) == "g" && shown(PROP_VAR_LABEL) == "new g label"; },
                 "after a command the Properties pane still shows g", SETTLE_LIMIT_MS});
    // The grid's cursor in column x again: x.
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     QTest::mouseClick(grid_window(g)->cells(), Qt::LeftButton, {}, cell_centre(g, 1, 2));
                     return true;
                 },
                 "a click on the grid's cell of x again"});
    s.push_back({at_prompt, [] { return shown(PROP_VAR_NAME) == "x"; }, "the Properties pane shows x again",
                 SETTLE_LIMIT_MS});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
}

QTEST_MAIN(DePaneLinksXvfbTest)
#include "de_pane_links_xvfb_test.moc"
