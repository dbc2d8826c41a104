// The Data Editor's grid in a running session on a real X server, driven
// as a user drives it while the kernel's own loop reads and runs the lines
// the grid submits: texts with quotes, macro characters and line breaks
// typed or pasted (Ctrl+V, Shift+Insert) into cells reach the data exactly
// as entered, and compound quotes that do not pair up are refused with a
// box; clicks on cells, headers and the number column (with Shift and
// Ctrl), the selection keys, the context menu's items, Delete over a
// column, the wheel, the location box and the find bar: what the location
// box, the Properties pane, the find bar's status and the columns then show.
#include <functional>
#include <string>
#include <vector>

#include "include/korva/host/dataset.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/panes/property_pane.h"
#include "ui/dataeditor/windows/data_view.h"

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace de_session;

namespace {

QString menu_text(const char *key)
{
    char buf[1024];
    return QString::fromUtf8(l10n_text("menu", key, buf, sizeof buf));
}

// The text of string variable v (from 1) in observation o, as stored.
QString stored_text(int v, int64_t o)
{
    int64_t n = 0;
    bool bin = false;
    const char *p = host_data_str_cell(v, (uint64_t)o, &n, &bin);
    return p ? QString::fromUtf8(p, (qsizetype)n) : QStringLiteral("<none>");
}

int var_number(const char *name)
{
    for (int v = 1; v <= host_data_var_count(); ++v)
        if (std::strcmp(host_data_var_name_ref(v), name) == 0) return v;
    return 0;
}

// The grid's column of a variable, by name.
int32_t col_named(const char *name)
{
    DataGrid *g = grid();
    const int v = var_number(name);
    for (int32_t c = 1; g && c <= dataed_col_count(g); ++c)
        if (dataed_col_var(g, c) == v) return c;
    return 0;
}

// A click on a cell (row 0: the header; col 0: the number column).
void click_cell(int64_t col, int64_t row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    DataGrid *g = grid();
    QPoint at;
    if (col == 0) {
        const QRect r = cell_rect(g, 1, row);
        at = QPoint(g->rowhead_width / 2, r.center().y() - grid_window(g)->cells()->pos().y());
    } else {
        at = cell_centre(g, col, row);
    }
    QTest::mouseClick(grid_window(g)->cells(), Qt::LeftButton, mods, at);
}

}  // namespace

class DeGridInputXvfbTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
private slots:
    void initTestCase()
    {
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void textsReachTheDataAsEntered_data();
    void textsReachTheDataAsEntered();
    void clicksAndKeysSelect();
};

// Texts entered into cells: typed key by key (their control characters
// pasted into the cell's editor, as no key types them), entered with
// Enter; the kernel runs what the grid submitted and the cell then holds
// the text exactly (into a string variable), or without its double quotes
// (into a new variable and into a numeric variable that held only missing
// values, which becomes a string variable).
void DeGridInputXvfbTest::textsReachTheDataAsEntered_data()
{
    QTest::addColumn<QString>("var");      // the column typed into; "+" a new one
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");   // empty: refused with a box, the cell unchanged
    const QString hostile = QStringLiteral("a`b'c$d\"e");
    QTest::newRow("string: plain") << "s" << "plain words" << "plain words";
    QTest::newRow("string: double quote") << "s" << "say \"hi\"" << "say \"hi\"";
    QTest::newRow("string: backtick and apostrophe") << "s" << "`x' and `y" << "`x' and `y";
    QTest::newRow("string: dollar") << "s" << "$S_DATE costs $5" << "$S_DATE costs $5";
    QTest::newRow("string: compound quotes that do not pair up") << "s" << "\"' `\" end" << "";
    QTest::newRow("string: compound quotes that pair up") << "s" << "`\"in\"' out" << "`\"in\"' out";
    QTest::newRow("string: all of them") << "s" << hostile << hostile;
    QTest::newRow("string: a local's name") << "s" << "`c(current_date)'" << "`c(current_date)'";
    QTest::newRow("string: CR LF pasted") << "s" << "one\r\ntwo" << "one\r\ntwo";
    // A NUL no quoted string carries: refused whole, not stored cut.
    QTest::newRow("string: NUL pasted") << "s" << QString::fromUtf8("one\0two", 7) << "";
    // Ctrl+V on the cell (not editing): the clipboard's one cell goes in
    // as a typed edit.
    QTest::newRow("string: pasted into the cell") << "s" << "\x16" + hostile << hostile;
    QTest::newRow("string: pasted, backtick and apostrophe") << "s" << "\x16`x' $y" << "`x' $y";
    QTest::newRow("string: pasted with Shift+Insert") << "s" << "\x17\"q\" $z" << "\"q\" $z";
    QTest::newRow("new variable: all of them") << "+" << hostile << "a`b'c$de";
    QTest::newRow("missing numbers become strings") << "m" << "`m' $x \"q\"" << "`m' $x q";
}

void DeGridInputXvfbTest::textsReachTheDataAsEntered()
{
    QFETCH(QString, var);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    std::vector<step> s = fresh_data(main_);
    for (const char *l : {"generate str40 s = \"old\"", "generate m = ."})
        s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back({at_prompt,
                 [] {
                     CDataEditor *e = editor();
                     if (!e || !grid()) return false;
                     // Wide enough for every column and the empty one after.
                     if (e->width() < 1400) e->resize(1400, 700);
                     e->activateWindow();
                     return e->isActiveWindow() && col_named("m") > 0;
                 },
                 "the new columns shown"});
    int32_t *col = new int32_t(0);
    s.push_back({at_prompt,
                 [var, typed, col] {
                     DataGrid *g = grid();
                     *col = var == "+" ? dataed_col_count(g) + 1 : col_named(var.toUtf8().constData());
                     click_cell(*col, 2);
                     if (g->cur_col != *col || g->cur_row != 2) return false;
                     if (typed.startsWith(QChar(0x16)) || typed.startsWith(QChar(0x17))) {
                         // Ctrl+V (or Shift+Insert) on the grid with the text
                         // on the clipboard.
                         QGuiApplication::clipboard()->setText(typed.mid(1));
                         if (typed.startsWith(QChar(0x16))) later([] { key(Qt::Key_V, Qt::ControlModifier); });
                         else later([] { key(Qt::Key_Insert, Qt::ShiftModifier); });
                         return true;
                     }
                     // The first character opens the cell's editor; the rest
                     // go to it (control characters pasted).
                     type(typed.left(1));
                     QWidget *ed = grid_window(g)->editor();
                     if (!ed->hasFocus() && QApplication::focusWidget() != ed) ed = QApplication::focusWidget();
                     ui_enter_text(ed, typed.mid(1));
                     // From the event loop: a refusal's box runs its own.
                     later([] { key(Qt::Key_Return); });
                     return true;
                 },
                 "the text entered into the cell"});
    // A text cell could be a name: the paste asks, and it is data.
    if (typed.startsWith(QChar(0x16)) || typed.startsWith(QChar(0x17)))
        s.push_back({any,
                     [] {
                         auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                         return box && box->isVisible() && click_button(gui_text_ui_ex("BTN_DATA"));
                     },
                     "the first row taken as data"});
    if (stored.isEmpty()) {
        s.push_back({any,
                     [typed] {
                         auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                         // The box shows the text (up to a NUL in it).
                         const QString shown = typed.left(typed.indexOf(QChar(0)));
                         if (!box || !box->isVisible() || !(box->text() + box->informativeText()).contains(shown)) return false;
                         return click_button(gui_text_ui_ex("BTN_OK")) || click_button(QStringLiteral("OK"));
                     },
                     "the box says the text cannot be used"});
        stored = QStringLiteral("old");
    }
    s.push_back({at_prompt,
                 [var, stored] {
                     DataGrid *g = grid();
                     if (!g || g->cmd_pending) return false;
                     const int v = var == "+" ? host_data_var_count() : var_number(var.toUtf8().constData());
                     return stored_text(v, 2) == stored;
                 },
                 "the cell holds the text", SETTLE_LIMIT_MS});
    std::string failed;
    QString asked;   // a box that came up, for the failure's message
    const bool ok = run(s, &failed, [&asked] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) asked = box->text();
    });
    if (!ok) {
        qWarning() << "box:" << asked;
        const int v = var == "+" ? host_data_var_count() : var_number(var.toUtf8().constData());
        qWarning() << "stored:" << stored_text(v, 2) << "var" << v;
    }
    delete col;
    QVERIFY2(ok, failed.c_str());
}

// Clicks on cells, on the header row and on the number column, with Shift
// and Ctrl, and the selection keys: each row's action, then what the
// frame's location box says (the cell, or the size of the selection) and
// how many columns the grid shows.
void DeGridInputXvfbTest::clicksAndKeysSelect()
{
    struct row {
        const char *what;
        std::function<void()> act;
        const char *location;
        int columns;   // the grid's column count afterwards
        const char *item = nullptr;   // the context menu's item then clicked
        const char *label = nullptr;  // the find bar's status text ("" none shown)
        bool grid_focus = true;       // the grid has the keyboard first
        const char *props = nullptr;  // the variable the Properties pane shows
        const char *button = nullptr; // the button then clicked in the box that asks
        int64_t top = 0;              // the grid's top row afterwards (0: not checked)
        std::function<bool()> also = {};   // what else the window shows
    };
    auto dclick_header = [](int64_t col) {
        return [=] {
            DataGrid *g = grid();
            QTest::mouseDClick(grid_window(g)->cells(), Qt::LeftButton, {}, cell_centre(g, col, 0));
        };
    };
    // The wheel turned over the cells, through the X server.
    auto wheel = [](int button, int notches) {
        return [=] {
            DataGrid *g = grid();
            QWidget *cells = grid_window(g)->cells();
            const QPoint at = cells->mapToGlobal(cell_centre(g, 2, 2));
            QStringList args{"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
                             QString::number(notches), QString::number(button)};
            ui_xdotool(args);
        };
    };
    auto find_box = [] { return editor()->View()->findBox(); };
    auto find_label = [] {
        CDataView *v = editor()->View();
        return v->statusItem()->isVisible() ? v->statusLabel()->text().trimmed() : QString();
    };
    auto ui_core = [](const char *key) {
        char buf[512];
        static std::string keep[4];
        static int n = 0;
        std::string &k = keep[n++ % 4];
        k = l10n_text("ui_core", key, buf, sizeof buf);
        return k.c_str();
    };
    // A right click on a cell (col 0: the number column, row 0: the header).
    auto ctx = [](int64_t col, int64_t row_) {
        return [=] {
            DataGrid *g = grid();
            QWidget *cells = grid_window(g)->cells();
            QPoint at = cell_centre(g, col, row_);
            if (col == 0) at.setX(g->rowhead_width / 2);
            later([cells, at] { QTest::mousePress(cells, Qt::RightButton, {}, at); });
        };
    };
    const std::vector<row> rows = {
        {"a cell", [] { click_cell(2, 2); }, "make[2]", 3, nullptr, nullptr, true, "make"},
        {"a column's header", [] { click_cell(2, 0); }, "1C", 3},
        {"Shift and another header", [] { click_cell(3, 0, Qt::ShiftModifier); }, "2C", 3},
        {"Ctrl and a header drops it", [] { click_cell(3, 0, Qt::ControlModifier); }, "1C", 3},
        {"a row's number", [] { click_cell(0, 2); }, "1R", 3},
        {"Shift and another number", [] { click_cell(0, 3, Qt::ShiftModifier); }, "2R", 3},
        {"a cell, then Shift and a cell", [] { click_cell(1, 1); click_cell(3, 3, Qt::ShiftModifier); }, "3R x 3C", 3},
        {"an arrow collapses the block", [] { key(Qt::Key_Right); }, "make[1]", 3},
        {"Shift+Down extends", [] { key(Qt::Key_Down, Qt::ShiftModifier); }, "2R x 1C", 3},
        {"Ctrl+End", [] { key(Qt::Key_End, Qt::ControlModifier); }, "flag[3]", 3, nullptr, nullptr, true, "flag"},
        {"Ctrl+Home", [] { key(Qt::Key_Home, Qt::ControlModifier); }, "price[1]", 3, nullptr, nullptr, true, "price"},
        {"the corner selects all", [] { click_cell(0, 0); }, "3R x 3C", 3},
        {"a header, then hide it from the menu", [=] { click_cell(2, 0); ctx(2, 0)(); }, "flag[1]", 2,
         "TOOLS_HIDE_SELECTED_VARS"},
        {"show all again from the menu", ctx(1, 1), "price[1]", 3, "TOOLS_UNFILTER_DATA", nullptr, true, "price"},
        {"a header, then keep only it", [=] { click_cell(3, 0); ctx(3, 0)(); }, "flag[1]", 1,
         "TOOLS_SHOW_ONLY_SELECTED_VARS"},
        {"show all again", ctx(1, 1), "price[1]", 3, "TOOLS_UNFILTER_DATA"},
        // The location box: a name and an observation, Enter.
        {"a place typed into the location box",
         [] { ui_type_into(editor()->LocationBox(), "flag 2"); QTest::keyClick(editor()->LocationBox(), Qt::Key_Return); },
         "flag[2]", 3, nullptr, nullptr, false, "flag"},
        // A right click inside a block keeps it, outside it takes the cell.
        {"a block, a right click in it, Copy", [=] { click_cell(1, 1); click_cell(2, 2, Qt::ShiftModifier); ctx(2, 2)(); },
         "2R x 2C", 3, "EDIT_COPY"},
        {"a block, then a click on a cell", [] { click_cell(1, 1); click_cell(2, 3, Qt::ShiftModifier); click_cell(3, 1); },
         "flag[1]", 3, nullptr, nullptr, true, "flag"},
        {"a block again", [] { click_cell(1, 1); click_cell(2, 2, Qt::ShiftModifier); }, "2R x 2C", 3},
        {"a right click outside the block, Copy", ctx(3, 3), "flag[3]", 3, "EDIT_COPY", nullptr, true, "flag"},
        // Delete over whole columns asks to drop them; No keeps them.
        {"Delete over a column, No", [] { click_cell(2, 0); later([] { key(Qt::Key_Delete); }); }, "1C", 3, nullptr,
         nullptr, true, "make", "BTN_NO"},
        // A double click on a variable's header shows the Properties pane.
        {"the Properties pane closed, a header double-clicked",
         [=] { editor()->Dock(60042)->hide(); dclick_header(2)(); }, "1C", 3, nullptr, nullptr, true, "make", nullptr, 0,
         [] { return editor()->Dock(60042)->isVisible(); }},
        // The wheel: a notch down scrolls three rows (no further than the
        // last), one up three back.
        {"the wheel down", wheel(5, 1), "1C", 3, nullptr, nullptr, true, nullptr, nullptr, 3},
        {"the wheel up", wheel(4, 1), "1C", 3, nullptr, nullptr, true, nullptr, nullptr, 1},
        // Find: Ctrl+F puts the keyboard in the find box; Enter finds
        // forwards, again on the only match wraps to it; F3 in the grid
        // finds again; Shift+Enter backwards.
        {"a cell, Ctrl+F, a number and Enter", [=] { click_cell(1, 1); key(Qt::Key_F, Qt::ControlModifier); QTest::keyClicks(find_box(), "4000"); QTest::keyClick(find_box(), Qt::Key_Return); },
         "price[3]", 3, nullptr, "", true, "price"},
        {"Enter again wraps", [=] { QTest::keyClick(find_box(), Qt::Key_Return); }, "price[3]", 3, nullptr,
         ui_core("FIND_LBL_SEARCH_WRAPPED"), false},
        {"a string backwards with Shift+Enter", [=] { find_box()->selectAll(); QTest::keyClicks(find_box(), "a"); QTest::keyClick(find_box(), Qt::Key_Return, Qt::ShiftModifier); },
         "make[2]", 3, nullptr, "", false, "make"},
        {"F3 in the grid finds forwards", [] { key(Qt::Key_F3); }, "make[3]", 3, nullptr, "", true, "make"},
        {"Shift+F3 in the grid finds backwards", [] { key(Qt::Key_F3, Qt::ShiftModifier); }, "make[2]", 3, nullptr,
         ""},
        {"a word no cell holds", [=] { find_box()->selectAll(); QTest::keyClicks(find_box(), "zzz"); QTest::keyClick(find_box(), Qt::Key_Return); },
         "make[2]", 3, nullptr, ui_core("FIND_LBL_NOT_FOUND"), false},
    };
    std::vector<step> s = fresh_data(main_);
    for (const row &r : rows) {
        s.push_back({at_prompt,
                     [&r] {
                         CDataEditor *e = editor();
                         if (!e || !grid()) return false;
                         e->activateWindow();
                         if (!e->isActiveWindow()) return false;
                         if (r.grid_focus) grid_window(grid())->setFocus();
                         r.act();
                         return true;
                     },
                     r.what});
        if (r.item)
            s.push_back({any, [&r] { return pick(menu_text(r.item)); }, std::string(r.what) + ": the menu's item"});
        if (r.button)
            s.push_back({any,
                         [&r] {
                             auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                             return box && box->isVisible() && click_button(gui_text_ui_ex(r.button));
                         },
                         std::string(r.what) + ": the box's button"});
        s.push_back({at_prompt,
                     [&r, find_label] {
                         DataGrid *g = grid();
                         return g && !QApplication::activePopupWidget() &&
                                editor()->LocationBox()->text() == QString::fromUtf8(r.location) &&
                                dataed_col_count(g) == r.columns &&
                                (!r.label || find_label() == QString::fromUtf8(r.label)) &&
                                (!r.props || editor()->Properties()->DisplayText(PROP_VAR_NAME) == r.props) &&
                                (!r.top || g->top_row == r.top) && (!r.also || r.also());
                     },
                     std::string(r.what) + ": the location box and the columns", SETTLE_LIMIT_MS});
    }
    std::string failed;
    const bool ok = run(s, &failed);
    if (!ok && editor())
        qWarning() << "location:" << editor()->LocationBox()->text() << "columns" << dataed_col_count(grid())
                   << "find:" << find_label() << "properties:" << editor()->Properties()->DisplayText(PROP_VAR_NAME) << "top" << grid()->top_row << "cur" << grid()->cur_col << grid()->cur_row << "kind" << grid()->sel->cb.kind(grid()->sel);
    else
        qt_keep_picture(editor(), QStringLiteral("de_grid_input_find.png"));
    QVERIFY2(ok, failed.c_str());
}

QTEST_MAIN(DeGridInputXvfbTest)
#include "de_grid_input_xvfb_test.moc"
