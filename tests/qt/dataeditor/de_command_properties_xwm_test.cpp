// After a command the Properties pane shows the variable of the grid's
// current column as the column map has it then, in a running session under
// a window manager: the Data Editor open in browse mode with its current
// cell in a date or a number variable, a browse or edit command typed in the Command
// window that shows other columns (the mode question answered No or Yes,
// or no question), and the location box and the Properties pane name one
// variable, with its type and format.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/panes/property_pane.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>

using namespace de_session;

namespace {

bool click_cell(int64_t col, int64_t row)
{
    DataGrid *g = grid();
    return g && ui_x_click(grid_window(g)->cells(), cell_centre(g, col, row));
}

// The variable the location box names ("y[3]" names y).
QString located()
{
    return editor()->LocationBox()->text().section(QLatin1Char('['), 0, 0);
}

QString properties()
{
    auto *p = editor()->Properties();
    return p->DisplayText(PROP_VAR_NAME) + " " + p->DisplayText(PROP_VAR_TYPE) + " " +
           p->DisplayText(PROP_VAR_FORMAT);
}

}  // namespace

class DeCommandPropertiesXwmTest : public QObject {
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
    void paneFollowsTheColumnMap_data();
    void paneFollowsTheColumnMap();
};

void DeCommandPropertiesXwmTest::paneFollowsTheColumnMap_data()
{
    // The column clicked in row 3 (the variables are x y z d), the command
    // then typed, the answer to the mode question ("" when none is asked),
    // and what the Properties pane then shows, in which mode.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("mode");
    QTest::newRow("on d, edit x y if z > 2, No") << 4 << "edit x y if z > 2" << "BTN_NO" << "y double %10.0g" << 0;
    QTest::newRow("on y, browse d z") << 2 << "browse d z" << "" << "z float %9.0g" << 0;
    QTest::newRow("on y, edit z d, Yes") << 2 << "edit z d" << "BTN_YES" << "d float %td" << 1;
}

void DeCommandPropertiesXwmTest::paneFollowsTheColumnMap()
{
    QFETCH(int, column);
    QFETCH(QString, line);
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QFETCH(int, mode);
    CMainFrame *f = main_;
    std::vector<step> s;
    for (const char *l : {"clear", "set obs 5", "generate double x = _n", "generate double y = 10 * _n",
                          "generate z = _n", "generate d = 20000 + _n", "format d %td", "browse"})
        s.push_back({at_prompt, [f, l] { return command(f, QString::fromUtf8(l)); }, l});
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     if (!e || !grid() || !e->isEnabled()) return false;
                     e->activateWindow();
                     e->raise();
                     return e->isActiveWindow() && grid()->n_rows == 5;
                 },
                 "the Data Editor open in browse mode", SETTLE_LIMIT_MS});
    const QString before = column == 4 ? "d float %td" : "y double %10.0g";
    s.push_back({at_prompt, [column] { return click_cell(column, 3); }, "a click in row 3"});
    s.push_back({at_prompt, [before] { return before.startsWith(located() + " ") && properties() == before; },
                 "the cursor and the pane on the variable clicked", SETTLE_LIMIT_MS});
    s.push_back({at_prompt, [f, line] { return command(f, line); }, line.toStdString()});
    if (!answer.isEmpty())
        s.push_back({any,
                     [answer] {
                         auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                         return box && box->isVisible() && click_button(gui_text_ui_ex(answer.toUtf8().constData()));
                     },
                     "the mode question answered", SETTLE_LIMIT_MS});
    QString seen;
    s.push_back({at_prompt,
                 [&, mode] {
                     CDataEditor *e = editor();
                     if (!e || !grid() || QApplication::activeModalWidget()) return false;
                     seen = QStringLiteral("location [%1] properties [%2] mode %3")
                                .arg(e->LocationBox()->text(), properties())
                                .arg(grid()->edit_mode);
                     return properties() == shown && shown.startsWith(located() + " ") && grid()->edit_mode == mode;
                 },
                 "the pane showing the current column's variable", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     qt_keep_picture(editor(), QStringLiteral("de_command_properties_%1.png")
                                                   .arg(QString::fromLatin1(QTest::currentDataTag()).toLower()
                                                            .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")),
                                                                     QStringLiteral("_"))));
                     return true;
                 },
                 "a picture"});
    std::string failed;
    const bool ok = run(s, &failed);
    QVERIFY2(ok, (failed + ": " + seen.toStdString()).c_str());
}

QTEST_MAIN(DeCommandPropertiesXwmTest)
#include "de_command_properties_xwm_test.moc"
