// The Data Editor opened by a command typed in the Command window takes the
// keys typed next into its grid, in a running session under a window
// manager: in edit mode a typed digit starts editing the current cell, in
// browse mode it is refused; in neither does it land in the location box.
// A value entered in the toolbar's value box moves the cursor down and hands
// the focus back to the grid, so that the next value typed replaces the
// next cell instead of joining the text the value box then shows.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "include/korva/host/dataset.h"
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
    void valueBoxHandsTheFocusBack();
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

void DeOpenFocusXwmTest::valueBoxHandsTheFocusBack()
{
    CMainFrame *f = main_;
    std::vector<step> s;
    for (const char *l : {"clear", "set obs 3", "generate x = _n", "edit"})
        s.push_back({at_prompt, [f, l] { return command(f, QString::fromUtf8(l)); }, l});
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     return e && grid() && e->isActiveWindow() && grid()->n_rows == 3 &&
                            e->ValueBox()->text() == QLatin1String("1");
                 },
                 "the Data Editor open and active", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     DeControlEdit *v = editor()->ValueBox();
                     return ui_x_click(v, v->rect().center()) && v->hasFocus();
                 },
                 "a click in the value box", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     return ui_xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}) &&
                            ui_xdotool({QStringLiteral("type"), QStringLiteral("42")}) &&
                            ui_xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                 },
                 "42 and Enter typed there"});
    QString seen;
    auto state = [&seen] {
        DataGrid *g = grid();
        QWidget *w = QApplication::focusWidget();
        seen = QStringLiteral("location [%1] value [%2] focus %3 x1 %4 x2 %5")
                   .arg(editor()->LocationBox()->text(), editor()->ValueBox()->text(),
                        w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("none"))
                   .arg(host_data_num_cell(1, 1))
                   .arg(host_data_num_cell(1, 2));
        return g;
    };
    s.push_back({at_prompt,
                 [&] {
                     DataGrid *g = state();
                     return g && host_data_num_cell(1, 1) == 42 && !g->cmd_pending &&
                            editor()->LocationBox()->text() == QLatin1String("x[2]") &&
                            !editor()->ValueBox()->hasFocus();
                 },
                 "42 in x[1], the cursor on x[2] and the focus out of the value box", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     return ui_xdotool({QStringLiteral("type"), QStringLiteral("5")}) &&
                            ui_xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                 },
                 "5 and Enter typed"});
    s.push_back({at_prompt,
                 [&] {
                     DataGrid *g = state();
                     return g && host_data_num_cell(1, 2) == 5 && !g->cmd_pending &&
                            editor()->LocationBox()->text() == QLatin1String("x[3]");
                 },
                 "5 in x[2]", SETTLE_LIMIT_MS});
    std::string failed;
    const bool ok = run(s, &failed);
    QVERIFY2(ok, (failed + ": " + seen.toStdString()).c_str());
}

QTEST_MAIN(DeOpenFocusXwmTest)
#include "de_open_focus_xwm_test.moc"
