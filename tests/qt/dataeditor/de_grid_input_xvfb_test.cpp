// The Data Editor's grid in a running session on a real X server, driven
// as a user drives it while the kernel's own loop reads and runs the lines
// the grid submits: texts with quotes, macro characters and line breaks
// typed or pasted into cells reach the data exactly as entered; clicks on
// the headers and the number column select columns and rows, with the
// status pane saying how many; the grid's context menu hides and shows
// columns; the wheel scrolls; F3 finds again.
#include <functional>
#include <string>
#include <vector>

#include "include/korva/host/dataset.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/windows/data_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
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
    void cleanupTestCase()
    {
        if (CDataEditor *e = editor()) e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void textsReachTheDataAsEntered_data();
    void textsReachTheDataAsEntered();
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
    if (stored.isEmpty()) {
        s.push_back({any,
                     [typed] {
                         auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                         if (!box || !box->isVisible() || !(box->text() + box->informativeText()).contains(typed)) return false;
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
    const bool ok = run(s, &failed);
    if (!ok) {
        const int v = var == "+" ? host_data_var_count() : var_number(var.toUtf8().constData());
        qWarning() << "stored:" << stored_text(v, 2) << "var" << v;
    }
    delete col;
    QVERIFY2(ok, failed.c_str());
}

QTEST_MAIN(DeGridInputXvfbTest)
#include "de_grid_input_xvfb_test.moc"
