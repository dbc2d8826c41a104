// The main window's Variables pane, sorted by a click on a column header,
// goes back to the dataset's order (and drops its sort arrow) when a command
// adds, drops or moves variables, and keeps its sort after a command that
// leaves the variables as they are; in a running session under a window
// manager, the header clicked with the pointer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/var_pane.h"
#include "ui/panes/var_pane_model.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QtTest>

using namespace de_session;

namespace {

// The names the pane shows, top to bottom, and its sort arrow ("" when none).
QString shown(CVariableView *v)
{
    QStringList names;
    VarPaneModel *m = v->model();
    for (int p = 0; p < m->cb.visible_count(m); ++p)
        names << QString::fromUtf8(m->cb.name(m, m->cb.row_of_visible(m, p)));
    QHeaderView *h = v->report()->header();
    return names.join(QLatin1Char(' ')) + (h->isSortIndicatorShown() ? QStringLiteral(" sorted") : QString());
}

}  // namespace

class VarPaneSortResetXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void sortAfterCommand_data();
    void sortAfterCommand();
};

void VarPaneSortResetXwmTest::sortAfterCommand_data()
{
    // The command run with the pane sorted by name, and the pane after it.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("after");
    QTest::newRow("generate") << "generate a = 1" << "x L a";
    QTest::newRow("drop") << "drop L" << "x";
    QTest::newRow("order") << "order L" << "L x";
    QTest::newRow("replace") << "replace x = 2" << "L x sorted";
    QTest::newRow("display") << "display 1" << "L x sorted";
}

void VarPaneSortResetXwmTest::sortAfterCommand()
{
    QFETCH(QString, line);
    QFETCH(QString, after);
    CMainFrame *f = main_;
    CVariableView *v = f->findChild<CVariableView *>();
    QVERIFY(v);
    std::vector<step> s;
    for (const char *l : {"clear", "set obs 2", "generate x = _n", "generate L = 1"})
        s.push_back({at_prompt, [f, l] { return command(f, QString::fromUtf8(l)); }, l});
    s.push_back({at_prompt, [v] { return shown(v) == QLatin1String("x L"); }, "the pane in dataset order",
                 SETTLE_LIMIT_MS});
    // Clicks on the Name header, spaced beyond a double click, until the
    // pane is sorted by name ascending.
    auto clicked = std::make_shared<QElapsedTimer>();
    s.push_back({at_prompt,
                 [v, clicked] {
                     if (shown(v) == QLatin1String("L x sorted")) return true;
                     if (clicked->isValid() && clicked->elapsed() < 800) return false;
                     clicked->start();
                     QHeaderView *h = v->report()->header();
                     const int x = h->sectionViewportPosition(VAR_COL_NAME) + h->sectionSize(VAR_COL_NAME) / 2;
                     ui_x_click(h->viewport(), QPoint(x, h->height() / 2));
                     return false;
                 },
                 "the pane sorted by name by clicks on its Name header", SETTLE_LIMIT_MS});
    s.push_back({at_prompt, [f, line] { return command(f, line); }, line.toStdString()});
    QString seen;
    s.push_back({at_prompt,
                 [&] {
                     seen = shown(v);
                     return seen == after;
                 },
                 "the pane after the command", SETTLE_LIMIT_MS});
    std::string failed;
    const bool ok = run(s, &failed);
    QVERIFY2(ok, (failed + ": " + seen.toStdString()).c_str());
}

QTEST_MAIN(VarPaneSortResetXwmTest)
#include "var_pane_sort_reset_xwm_test.moc"
