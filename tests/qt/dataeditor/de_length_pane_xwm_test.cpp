// The Data Editor's length pane follows the cell the user clicks, in a
// running session under a window manager: a str20 cell shows its width, a
// long strL cell its length with the too-long text, a binary strL cell the
// binary text, and a number, a row past the last observation or a column
// past the last variable hides the pane, whatever cell the cursor came from.
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"

#include <QLabel>
#include <QtTest>

using namespace de_session;

namespace {

// The cell clicked in the grid's cell window; false until it is current.
bool click_cell(int64_t col, int64_t row)
{
    DataGrid *g = grid();
    if (!g || !grid_window(g)) return false;
    if (g->cur_col != col || g->cur_row != row) ui_x_click(grid_window(g)->cells(), cell_centre(g, col, row));
    return g->cur_col == col && g->cur_row == row;
}

// The length pane as the status bar shows it: its text, or "" when hidden.
QString length_shown()
{
    QLabel *l = editor() ? editor()->StatusPane(DE_STATUS_LENGTH) : nullptr;
    return l && l->isVisible() ? l->text() : QString();
}

}  // namespace

class DeLengthPaneXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void paneFollowsTheClickedCell_data();
    void paneFollowsTheClickedCell();
};

void DeLengthPaneXwmTest::paneFollowsTheClickedCell_data()
{
    // Columns: x (numeric), s (str20), c (strL of 3,000 bytes), b (binary
    // strL); 3 rows.
    QTest::addColumn<int>("from_col");
    QTest::addColumn<int>("from_row");
    QTest::addColumn<int>("to_col");
    QTest::addColumn<int>("to_row");
    QTest::addColumn<QString>("shown");
    const QString hidden;
    const QString str20 = gui_format_ui_core("DATA_EDITOR_STATUS_LENGTH_FMT", "%d", 20);
    const QString too_long = gui_format_ui_core("DATA_EDITOR_STATUS_LENGTH_NOEDIT_FMT", "%d", 3000);
    QTest::newRow("strL to str20") << 3 << 1 << 2 << 2 << str20;
    QTest::newRow("str20 to strL") << 2 << 1 << 3 << 2 << too_long;
    QTest::newRow("strL to number") << 3 << 1 << 1 << 2 << hidden;
    QTest::newRow("strL to the row past the end") << 3 << 3 << 1 << 4 << hidden;
    QTest::newRow("strL to a string column past the end") << 3 << 3 << 2 << 4 << hidden;
    QTest::newRow("str20 to the column past the last variable") << 2 << 1 << 5 << 1 << hidden;
    QTest::newRow("str20 to binary strL") << 2 << 1 << 4 << 2 << gui_text_ui_core("DATA_EDITOR_STATUS_BINARY_NOEDIT");
    QTest::newRow("binary strL to str20") << 4 << 1 << 2 << 2 << str20;
}

void DeLengthPaneXwmTest::paneFollowsTheClickedCell()
{
    QFETCH(int, from_col);
    QFETCH(int, from_row);
    QFETCH(int, to_col);
    QFETCH(int, to_row);
    QFETCH(QString, shown);
    std::vector<step> s;
    if (!editor()) {
        for (const char *l : {"clear", "set obs 3", "generate x = _n", "generate str20 s = \"abc\"",
                              "generate strL c = 3000*\"x\"", "generate strL b = \"a\" + char(0) + \"b\"",
                              "browse"})
            s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
        s.push_back(editor_opened());
    }
    s.push_back({at_prompt, [=] { return click_cell(from_col, from_row) && !length_shown().isEmpty(); },
                 "the cell it comes from, whose length shows"});
    QString got;
    s.push_back({at_prompt,
                 [&] {
                     if (!click_cell(to_col, to_row)) return false;
                     got = length_shown();
                     return got == shown;
                 },
                 "the length pane after the click"});
    std::string failed;
    const bool ok = run(s, &failed);
    qt_keep_picture(editor(), QStringLiteral("de_length_pane.png"));
    QVERIFY2(ok, (failed + ": \"" + got.toStdString() + "\"").c_str());
}

QTEST_MAIN(DeLengthPaneXwmTest)
#include "de_length_pane_xwm_test.moc"
