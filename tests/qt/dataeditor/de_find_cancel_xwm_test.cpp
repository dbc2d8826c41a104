// A search of the Data Editor's find bar that the user cancels leaves the
// bar's status showing what the search before it found, in a running
// session under a window manager. Over a few million cells a first search,
// typed into the find box and entered from the first cell, runs to its end
// (nothing found, or found only by going round the grid); then a search
// for a text no cell holds is entered, and its Cancel button clicked with
// the X pointer while it runs. The status stays as the first search left
// it, the cursor where it was.
#include <functional>
#include <string>
#include <vector>

#include "kernel/interp/settings/l10n_texts.h"
#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/windows/data_view.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace de_session;

namespace {

QString ui_core(const char *key)
{
    char buf[512];
    return QString::fromUtf8(l10n_text("ui_core", key, buf, sizeof buf));
}

// The status the find bar shows, empty while its label is hidden.
QString status_shown()
{
    CDataView *v = editor() ? editor()->View() : nullptr;
    return v && v->statusItem()->isVisible() ? v->statusLabel()->text().trimmed() : QString();
}

}  // namespace

class DeFindCancelXwmTest : public QObject {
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
    void cancelKeepsTheStatus_data()
    {
        QTest::addColumn<QString>("first");    // the first search's text
        QTest::addColumn<QString>("status");   // what it leaves in the bar
        QTest::newRow("after a search that found nothing") << "qqq" << ui_core("FIND_LBL_NOT_FOUND");
        QTest::newRow("after a search that went round the grid") << "hit" << ui_core("FIND_LBL_SEARCH_WRAPPED");
    }
    void cancelKeepsTheStatus()
    {
        QFETCH(QString, first);
        QFETCH(QString, status);
        std::vector<step> s;
        for (const char *l : {"clear", "set obs 4000000", "generate str3 t = \"abc\"", "generate str3 u = t",
                              "generate str3 v = t", "replace t = \"hit\" in 1", "edit"})
            s.push_back({at_prompt, [this, l] { return command(main_, QString::fromLatin1(l)); }, l});
        s.push_back(editor_opened());
        s.push_back({at_prompt,
                     [] {
                         DataGrid *g = grid();
                         return g && ui_x_click(grid_window(g), cell_rect(g, 1, 1).center()) && g->cur_row == 1 &&
                                g->cur_col == 1;
                     },
                     "the first cell clicked"});
        s.push_back({at_prompt,
                     [] {
                         ui_x_keys({"ctrl+f"});
                         CDataView *v = editor()->View();
                         return QTest::qWaitFor([v] { return v->findBox()->hasFocus(); }, 2000);
                     },
                     "the find bar shown, the focus in its box"});
        // The text typed and Return pressed once the step is done, so that
        // the search runs while the steps and the probe go on.
        auto enter = [](const QString &text) {
            return [text] {
                DeFindEdit *box = editor()->View()->findBox();
                if (!ui_type_into(box, text) || box->text() != text) return false;
                later([] { ui_x_keys({"Return"}); });
                return true;
            };
        };
        s.push_back({at_prompt, enter(first), "the first text entered"});
        s.push_back({at_prompt,
                     [status] {
                         DataGrid *g = grid();
                         return g && !g->find_busy && g->find_result != -1 && status_shown() == status;
                     },
                     "the first search's status shown",
                     60000});
        bool armed = false, clicked = false;
        s.push_back({at_prompt,
                     [&armed, enter] {
                         armed = enter(QStringLiteral("zzz"))();
                         return armed;
                     },
                     "a text no cell holds entered"});
        s.push_back({at_prompt,
                     [&clicked] {
                         DataGrid *g = grid();
                         return clicked && g && !g->find_busy;
                     },
                     "the search cancelled",
                     60000});
        // While the second search runs (it lets the window system's events
        // in), its Cancel button is clicked once.
        auto probe = [&armed, &clicked] {
            DataGrid *g = grid();
            CDataView *v = editor() ? editor()->View() : nullptr;
            if (!armed || clicked || !g || !g->find_busy || !v || !v->cancelItem()->isVisible()) return;
            QToolButton *b = v->cancelButton();
            if (!b->isVisible() || b->width() < 4) return;
            clicked = ui_x_click(b, b->rect().center());
        };
        std::string failed;
        const bool ok = run(s, &failed, probe);
        QVERIFY2(ok, (failed + ": the bar shows \"" + status_shown().toStdString() + "\"").c_str());
        DataGrid *g = grid();
        QVERIFY(g && g->find_stopped);
        QTest::qWait(300);   // an idle update of the bar
        qt_keep_picture(editor(), QStringLiteral("de_find_cancel.png"));
        QCOMPARE(status_shown(), status);
        QCOMPARE(g->cur_row, (int64_t)1);
    }
};

QTEST_MAIN(DeFindCancelXwmTest)
#include "de_find_cancel_xwm_test.moc"
