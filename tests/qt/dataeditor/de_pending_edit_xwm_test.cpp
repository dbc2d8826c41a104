// A value typed into a cell and not yet entered is never lost without a
// word, in a running session under a window manager: 77 typed into y[3],
// then the cursor or the data moved away from it in each way a user has (a
// click on another cell, the scroll bar, the find bar, the location box, a
// menu item, the window's close box, the main window's Command window).
// With "Prompt before applying cell changes on mouse navigation" on, the
// Data Editor asks (its question over the Data Editor) and Yes applies the
// 77, No leaves y[3] as it was with nothing submitted; with the prompt off
// the 77 is applied without a question. The scroll bar moves no cursor:
// the 77 stays typed and Enter applies it.
#include <functional>
#include <string>
#include <vector>

#include "include/korva/host/dataset.h"
#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/windows/data_view.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

using namespace de_session;

namespace {

int var_number(const char *name)
{
    for (int v = 1; v <= host_data_var_count(); ++v)
        if (std::strcmp(host_data_var_name_ref(v), name) == 0) return v;
    return 0;
}

double y_at(int64_t obs) { return host_data_num_cell(var_number("y"), obs); }

// The question about the typed change, when it is up.
QMessageBox *cell_question()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() && box->windowTitle() == QLatin1String("Warning (Cell Change)") ? box : nullptr;
}

// A click through the X server on a cell of the grid.
bool x_click_cell(int64_t col, int64_t row)
{
    DataGrid *g = grid();
    return ui_x_click(grid_window(g)->cells(), cell_centre(g, col, row));
}

// The same from the event loop: a question the click brings runs its own
// loop inside the click.
bool x_click_cell_later(int64_t col, int64_t row)
{
    later([col, row] { x_click_cell(col, row); });
    return true;
}

// The menu bar's item chosen with the X pointer, from the event loop (the
// item's command may ask a question whose loop runs inside the click).
bool x_menu(const QStringList &captions)
{
    later([captions] { ui_x_click_menu_path(editor()->MenuBar(), captions); });
    return true;
}

}  // namespace

class DePendingEditXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase()
    {
        CDePrefManager::Instance().WriteIntRaw("MouseNavNoWarn", 0);
        close_editor();
    }
    void typedValueIsSettled_data();
    void typedValueIsSettled();
};

void DePendingEditXwmTest::typedValueIsSettled_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("answer");   // "Yes", "No", or "" (the prompt is off: no question)
    const char *ways[] = {"a click on y[6]", "the scroll bar", "the find bar", "the location box",
                          "Tools > Edit Mode", "the close box", "the Command window"};
    for (const char *w : ways) QTest::newRow(qPrintable(QString::fromLatin1(w) + ": Yes")) << w << "Yes";
    for (const char *w : {"a click on y[6]", "the location box", "the close box", "the Command window"})
        QTest::newRow(qPrintable(QString::fromLatin1(w) + ": No")) << w << "No";
    for (const char *w : {"a click on y[6]", "the find bar", "the Command window"})
        QTest::newRow(qPrintable(QString::fromLatin1(w) + ": prompt off")) << w << "";
}

void DePendingEditXwmTest::typedValueIsSettled()
{
    QFETCH(QString, way);
    QFETCH(QString, answer);
    CDePrefManager::Instance().WriteIntRaw("MouseNavNoWarn", answer.isEmpty() ? 1 : 0);
    const bool applied = answer != QLatin1String("No");
    const bool scroll = way == QLatin1String("the scroll bar");

    std::vector<step> s;
    const char *lines[] = {"clear", "set obs 400", "generate y = _n", "generate str5 s = \"a\"", "edit"};
    for (const char *l : lines) s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back(editor_opened());
    s.push_back({at_prompt, [] { return editor()->Mode() == 1; }, "the Data Editor in edit mode"});
    // 77 typed into y[3]: the cell's editor shows it.
    s.push_back({at_prompt, [] { return x_click_cell(1, 3); }, "a click on y[3]"});
    s.push_back({at_prompt,
                 [] {
                     // Keys go to the active window, as a user's do: the
                     // Data Editor is active once the window manager has
                     // given it the click's focus (a while on a loaded
                     // machine).
                     DataGrid *g = grid();
                     if (g->cur_col != 1 || g->cur_row != 3 || !editor()->isActiveWindow()) return false;
                     type(QStringLiteral("77"));
                     return true;
                 },
                 "77 typed", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     DataGrid *g = grid();
                     return g->editing && grid_window(g)->editor()->isVisible() &&
                            grid_window(g)->editor()->text() == QLatin1String("77");
                 },
                 "the cell shows 77", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     qt_keep_picture(editor(), QStringLiteral("de_pending_typed.png"));
                     return true;
                 },
                 "a picture"});
    // The way away from the cell.
    std::function<bool()> go;
    if (way == QLatin1String("a click on y[6]")) {
        go = [] { return x_click_cell_later(1, 6); };
    } else if (scroll) {
        // Three pages down with the bar's track, then back to the top with
        // its thumb dragged up: y[3] out of sight and back.
        go = [] {
            QScrollBar *bar = grid_window(grid())->cells()->vbar();
            const QPoint low(bar->width() / 2, bar->height() - bar->width() - 4);
            for (int i = 0; i < 3; ++i)
                if (!ui_x_click(bar, low)) return false;
            return true;
        };
    } else if (way == QLatin1String("the find bar")) {
        go = [] {
            if (!x_menu({"Edit", "Find..."})) return false;
            return true;
        };
    } else if (way == QLatin1String("the location box")) {
        go = [] {
            DeControlEditLoc *box = editor()->LocationBox();
            if (!ui_x_click(box, box->rect().center())) return false;
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QStringLiteral("y[6]"));
            later([box] { QTest::keyClick(box, Qt::Key_Return); });
            return true;
        };
    } else if (way == QLatin1String("Tools > Edit Mode")) {
        go = [] { return x_menu({"Tools", "Edit Mode"}); };
    } else if (way == QLatin1String("the close box")) {
        go = [] {
            later([] { ui_x_click_close_box(editor()); });
            return true;
        };
    } else {
        go = [this] {
            CCmdEdit *c = main_->GetCommandWindow();
            later([c] { ui_x_click(c, QPoint(20, c->height() / 2)); });
            return true;
        };
    }
    s.push_back({at_prompt, go, "the way away from the cell: " + way.toStdString()});
    if (way == QLatin1String("the find bar")) {
        // The find box takes the keyboard; a number and Enter.
        s.push_back({any,
                     [] {
                         CDataView *v = editor() ? editor()->View() : nullptr;
                         QLineEdit *box = v ? v->findBox() : nullptr;
                         if (!box || !box->isVisible() || !box->hasFocus()) return false;
                         QTest::keyClicks(box, QStringLiteral("390"));
                         later([box] { QTest::keyClick(box, Qt::Key_Return); });
                         return true;
                     },
                     "390 sought in the find box", SETTLE_LIMIT_MS});
    }
    bool *asked = new bool(false);
    if (!answer.isEmpty() && !scroll) {
        s.push_back({any,
                     [answer, asked] {
                         QMessageBox *box = cell_question();
                         if (!box) return false;
                         // Over the window it is about, not the main window.
                         if (box->parentWidget() && box->parentWidget()->window() != editor()) return false;
                         *asked = true;
                         qt_keep_picture(box, QStringLiteral("de_pending_question.png"));
                         return click_button(gui_text_ui_ex(answer == QLatin1String("Yes") ? "BTN_YES" : "BTN_NO"));
                     },
                     "the question about the typed value", SETTLE_LIMIT_MS});
    }
    if (scroll) {
        // Still typed, out of sight and back in sight: back to the top with
        // the bar's Home, then Enter in the cell's editor.
        s.push_back({at_prompt,
                     [] {
                         DataGrid *g = grid();
                         if (!g->editing || g->top_row <= 3) return false;
                         qt_keep_picture(editor(), QStringLiteral("de_pending_scrolled.png"));
                         QScrollBar *bar = grid_window(g)->cells()->vbar();
                         const QPoint high(bar->width() / 2, bar->width() + 4);
                         for (int i = 0; i < 3 && g->top_row > 1; ++i)
                             if (!ui_x_click(bar, high)) return false;
                         return g->top_row == 1;
                     },
                     "the grid scrolled away and back", SETTLE_LIMIT_MS});
        s.push_back({at_prompt,
                     [] {
                         DataGrid *g = grid();
                         QWidget *ed = grid_window(g)->editor();
                         if (!g->editing || !ed->isVisible() || grid_window(g)->editor()->text() != QLatin1String("77"))
                             return false;
                         // Off the cell's centre, where the next row's first
                         // click lands: two presses at one spot a few seconds
                         // apart were taken as a double click on a loaded
                         // machine (the next row's cell opened for editing
                         // with its text, and the 77 typed went after it).
                         ui_x_click(ed, QPoint(ed->width() / 4, ed->height() / 2));
                         later([] { key(Qt::Key_Return); });
                         return true;
                     },
                     "the cell still shows 77: Enter", SETTLE_LIMIT_MS});
    }
    if (way == QLatin1String("the Command window")) {
        // Then a line typed there and run.
        s.push_back({at_prompt,
                     [this] {
                         CCmdEdit *c = main_->GetCommandWindow();
                         if (!ui_x_click(c, QPoint(20, c->height() / 2)) || !main_->isActiveWindow()) return false;
                         QTest::keyClicks(c, QStringLiteral("display \"ran\""));
                         QTest::keyClick(c, Qt::Key_Return);
                         return true;
                     },
                     "a line run from the Command window", SETTLE_LIMIT_MS});
    }
    // What y[3] holds once the kernel has run what was submitted.
    s.push_back({at_prompt,
                 [applied] {
                     DataGrid *g = grid();
                     if (g && g->cmd_pending) return false;
                     return y_at(3) == (applied ? 77.0 : 3.0) && y_at(6) == 6.0;
                 },
                 applied ? "y[3] holds 77" : "y[3] keeps 3", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [way] {
                     if (way == QLatin1String("the close box")) return !editor();
                     if (!editor()) return false;
                     qt_keep_picture(editor(), QStringLiteral("de_pending_after.png"));
                     return true;
                 },
                 "the Data Editor open (closed after its close box)", SETTLE_LIMIT_MS});
    std::string failed;
    bool other_box = false;
    const bool ok = run(s, &failed, [&] {
        if (answer.isEmpty() && cell_question()) other_box = true;
    });
    const bool was_asked = *asked;
    delete asked;
    if (!ok) {
        DataGrid *g = grid();
        QWidget *ed = g ? grid_window(g)->editor() : nullptr;
        qWarning() << "y[3]" << y_at(3) << "editing" << (g ? g->editing : -1) << "editor" << (ed ? ed->isVisible() : false)
                   << (ed ? ed->property("text").toString() : QString()) << "focus"
                   << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                   << "active" << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    }
    QVERIFY2(ok, failed.c_str());
    QVERIFY2(!other_box, "asked although the prompt is off");
    if (!answer.isEmpty() && !scroll) QVERIFY(was_asked);
}

QTEST_MAIN(DePendingEditXwmTest)
#include "de_pending_edit_xwm_test.moc"
