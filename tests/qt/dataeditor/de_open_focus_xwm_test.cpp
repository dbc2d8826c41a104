// The Data Editor opened by a command typed in the Command window takes the
// keys typed next into its grid, in a running session under a window
// manager: in edit mode a typed digit starts editing the current cell, in
// browse mode it is refused; in neither does it land in the location box.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"

#include <QtTest>

using namespace de_session;

class DeOpenFocusXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanup() { close_editor(); }
    void typedKeysReachTheGrid_data();
    void typedKeysReachTheGrid();
};

void DeOpenFocusXwmTest::typedKeysReachTheGrid_data()
{
    // The command that opens the editor, and whether the typed digit then
    // stands in the current cell's editor.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("editing");
    QTest::newRow("edit") << "edit" << true;
    QTest::newRow("browse") << "browse" << false;
}

void DeOpenFocusXwmTest::typedKeysReachTheGrid()
{
    QFETCH(QString, line);
    QFETCH(bool, editing);
    CMainFrame *f = main_;
    std::vector<step> s;
    for (const char *l : {"clear", "set obs 3", "generate x = _n"})
        s.push_back({at_prompt, [f, l] { return command(f, QString::fromUtf8(l)); }, l});
    s.push_back({at_prompt, [f, line] { return command(f, line); }, line.toStdString()});
    // The window manager has made the new frame the active window.
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     return e && grid() && e->isActiveWindow() && grid()->n_rows == 3 &&
                            e->LocationBox()->text() == QLatin1String("x[1]");
                 },
                 "the Data Editor open and active", SETTLE_LIMIT_MS});
    s.push_back({at_prompt, [] { return ui_xdotool({QStringLiteral("type"), QStringLiteral("7")}); }, "7 typed"});
    QString seen;
    s.push_back({at_prompt,
                 [&, editing] {
                     DataGrid *g = grid();
                     if (!g) return false;
                     seen = QStringLiteral("location [%1] editing %2 value [%3]")
                                .arg(editor()->LocationBox()->text())
                                .arg(g->editing)
                                .arg(QString::fromUtf8(g->shown_text));
                     if (editor()->LocationBox()->text() != QLatin1String("x[1]")) return false;
                     return editing ? g->editing && std::string(g->shown_text) == "7"
                                    : !g->editing && std::string(g->shown_text) == "1";
                 },
                 "the digit in the grid", SETTLE_LIMIT_MS});
    s.push_back({at_prompt, [] { return ui_xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); }, "Esc"});
    s.push_back({at_prompt, [] { return grid() && !grid()->editing; }, "the edit dropped", SETTLE_LIMIT_MS});
    std::string failed;
    const bool ok = run(s, &failed);
    QVERIFY2(ok, (failed + ": " + seen.toStdString()).c_str());
}

QTEST_MAIN(DeOpenFocusXwmTest)
#include "de_open_focus_xwm_test.moc"
