// The Data Editor's Variables pane and its grid are one state, in a running
// session under a window manager: after each sequence of a user's clicks
// (through the X server) the pane's rows, their boxes as the screen shows
// them, the grid's columns, the status bar's order, the name and value
// boxes and the pane's highlight agree. A box unticked keeps its row
// through a paste, comes back ticked with its column in its place after
// Unfilter; the name box follows the column under the cursor; a variable
// hidden from the grid's Tools menu shows an empty box; after a drag (of
// the row it selects) and after Reset Dataset Order the highlight stays on
// the variable chosen, and the Properties pane shows it.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/panes/property_pane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace de_session;

namespace {

QTreeView *pane_list() { return editor()->Variables()->report(); }

int pane_row(const QString &name)
{
    QAbstractItemModel *m = pane_list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, VAR_COL_NAME).data().toString() == name) return r;
    return -1;
}

// Where a user clicks a row: its name, or its show box.
QPoint name_point(int row) { return pane_list()->visualRect(pane_list()->model()->index(row, VAR_COL_NAME)).center(); }
QRect box_rect(int row) { return pane_list()->visualRect(pane_list()->model()->index(row, VAR_COL_SHOW)); }

// The pane as the screen shows it: each row's name, "-" after it when its
// box is unticked on the screen. The screen's pixels of a box are compared
// with the box painted afresh from the model: a box the pane did not
// repaint differs, and then "?" follows the name.
QString pane_shown()
{
    QTreeView *list = pane_list();
    QWidget *port = list->viewport();
    QWidget *top = port->window();
    const QPoint at = port->mapTo(top, QPoint(0, 0));
    const QImage screen = top->screen()->grabWindow(top->winId(), at.x(), at.y(), port->width(), port->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = port->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList rows;
    QAbstractItemModel *m = list->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QString t = m->index(r, VAR_COL_NAME).data().toString();
        const QRect b = box_rect(r).intersected(QRect(QPoint(0, 0), screen.size()));
        int differ = 0;
        for (int y = b.top(); y <= b.bottom(); ++y)
            for (int x = b.left(); x <= b.right(); ++x) differ += screen.pixel(x, y) != fresh.pixel(x * fresh.width() / screen.width(), y * fresh.height() / screen.height());
        if (differ * 20 > b.width() * b.height()) t += QLatin1Char('?');
        else if (m->index(r, VAR_COL_SHOW).data(Qt::CheckStateRole).toInt() != Qt::Checked) t += QLatin1Char('-');
        rows << t;
    }
    return rows.join(QLatin1Char(' '));
}

QString columns_shown()
{
    DataGrid *g = grid();
    QStringList names;
    for (int32_t c = 1; c <= dataed_col_count(g); ++c) names << QString::fromUtf8(gcm_name(g->colmap, c - 1));
    return names.join(QLatin1Char(' '));
}

QString highlighted()
{
    QStringList names;
    for (int r : editor()->Variables()->SelectedRows())
        names << pane_list()->model()->index(r, VAR_COL_NAME).data().toString();
    return names.join(QLatin1Char(' '));
}

// One of a sequence's steps, taken as a user takes it; each returns true
// when it was taken.
bool untick(const QString &name)
{
    const int r = pane_row(name);
    if (r < 0) return false;
    const QRect b = box_rect(r);
    return ui_x_click(pane_list()->viewport(), QPoint(b.left() + std::min(b.width() / 2, 10), b.center().y()));
}
bool select_row(const QString &name)
{
    const int r = pane_row(name);
    return r >= 0 && ui_x_click(pane_list()->viewport(), name_point(r));
}
// A click on a header of the pane's list: the list sorts by that column.
bool click_pane_header(int column)
{
    QHeaderView *h = pane_list()->header();
    const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
    return ui_x_click(h->viewport(), QPoint(x, h->height() / 2));
}
bool click_cell(int64_t col, int64_t row)
{
    DataGrid *g = grid();
    return ui_x_click(grid_window(g)->cells(), cell_centre(g, col, row));
}
// A menu bar's item chosen with the keys through the X server (Alt and the
// menu's letter, the arrows, Return): its menu opens over the grid, where
// a click that found the menu gone would land.
// The actions sent from the event loop that have not ended yet: the next
// step waits for them (their keys would mix with its own).
int actions_running = 0;

bool menu(const QString &top, const char *key)
{
    const QStringList path{top, menu_caption(key)};
    ++actions_running;
    later([path] {
        ui_x_key_menu_path(editor()->MenuBar(), path);
        --actions_running;
    });
    return true;
}
bool drag_before(const QString &name, const QString &target)
{
    const int r = pane_row(name), t = pane_row(target);
    if (r < 0 || t < 0) return false;
    // The press on the row's name selects it; the drop on the upper part
    // of the target row puts it before that row.
    const QRect tr = pane_list()->visualRect(pane_list()->model()->index(t, VAR_COL_NAME));
    return ui_x_drag(pane_list()->viewport(), pane_list(), name_point(r), QPoint(tr.center().x(), tr.top() + 2));
}
bool pane_menu(const char *key)
{
    const int r = pane_row(highlighted().section(QLatin1Char(' '), 0, 0));
    if (r < 0) return false;
    const QPoint at = pane_list()->viewport()->mapToGlobal(name_point(r));
    later([at] {
        if (ui_x_pointer_to(at))
            ui_xdotool({QStringLiteral("click"), QStringLiteral("3")});
    });
    const QString caption = menu_caption(key);
    // The item clicked once the menu is up: a watch that runs inside the
    // menu's own loop.
    auto *watch = new QTimer;
    watch->setInterval(30);
    QObject::connect(watch, &QTimer::timeout, [watch, caption] {
        auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!m || !m->isVisible()) return;
        watch->stop();
        watch->deleteLater();
        QAction *a = ui_menu_entry(m->actions(), caption);
        if (a && a->isEnabled()) ui_x_click(m, m->actionGeometry(a).center());
        else m->close();
    });
    watch->start();
    return true;
}

}  // namespace

class DeVarpaneStateXwmTest : public QObject {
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
    void paneAndGridAgree_data();
    void paneAndGridAgree();
};

// The sequence's steps as "verb argument" texts (see the functions above;
// a paste of several cells, which go straight into the data, not into the
// cell's editor as one pasted cell would),
// and what then shows: the pane's rows ("-" an unticked box), the grid's
// columns, the status bar's order, and where given the name box, the
// value box, the pane's highlight and the Properties pane's name.
void DeVarpaneStateXwmTest::paneAndGridAgree_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("highlight");
    QTest::addColumn<QString>("properties");
    // Three cells pasted over the two columns shown: the third makes a new
    // variable.
    QTest::newRow("untick, paste") << QStringList{"untick make", "cell 1 1", "paste 1\t0\t5"}
                                   << "price make- flag var4" << "price flag var4" << "Dataset" << "price[1]" << ""
                                   << "" << "";
    QTest::newRow("untick, paste, Unfilter")
        << QStringList{"untick make", "cell 1 1", "paste 1\t0\t5", "unfilter"} << "price make flag var4"
        << "price make flag var4" << "Dataset" << "" << "" << "" << "";
    QTest::newRow("the cursor on make[2], untick") << QStringList{"cell 2 2", "untick make"} << "price make- flag"
                                                   << "price flag" << "Dataset" << "flag[2]" << "0" << "" << "";
    QTest::newRow("Tools > Hide Selected Variables")
        << QStringList{"header 2", "hide"} << "price make- flag" << "price flag" << "Dataset" << "" << "" << "" << "";
    QTest::newRow("make chosen, flag dragged before price")
        << QStringList{"select make", "drag flag price"} << "flag price make" << "flag price make" << "Modified" << ""
        << "" << "flag" << "flag";
    QTest::newRow("a drag, then Reset Dataset Order")
        << QStringList{"drag flag price", "select make", "reset"} << "price make flag" << "price make flag"
        << "Dataset" << "" << "" << "make" << "make";
    // The boxes' header sorts by the boxes, unticked first; a second click
    // (not a double click: a row chosen between them) brings the dataset's
    // order back. The grid keeps its columns. Last in the table, so that
    // the rows before start from an unsorted list.
    QTest::newRow("untick, sort by the boxes, again")
        << QStringList{"untick make", "sortboxes", "select flag", "sortboxes"} << "price make- flag" << "price flag"
        << "Dataset" << "" << "" << "" << "";
    QTest::newRow("untick, sort by the boxes")
        << QStringList{"untick make", "sortboxes"} << "make- price flag" << "price flag" << "Dataset" << "" << ""
        << "" << "";
}

void DeVarpaneStateXwmTest::paneAndGridAgree()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, pane);
    QFETCH(QString, columns);
    QFETCH(QString, order);
    QFETCH(QString, location);
    QFETCH(QString, value);
    QFETCH(QString, highlight);
    QFETCH(QString, properties);
    std::vector<step> s = fresh_data(main_);
    s.push_back({at_prompt, [] { return pane_row("flag") == 2 && pane_shown() == "price make flag"; },
                 "the Variables pane lists the three variables", SETTLE_LIMIT_MS});
    for (const QString &st : steps) {
        // A pasted block's cells are separated by tabs in its text.
        const QString verb = st.section(QLatin1Char(' '), 0, 0), a = st.section(QLatin1Char(' '), 1, 1),
                      b = st.section(QLatin1Char(' '), 2, 2);
        std::function<bool()> act;
        if (verb == "untick") act = [a] { return untick(a); };
        else if (verb == "select") act = [a] { return select_row(a); };
        else if (verb == "cell") act = [a, b] { return click_cell(a.toInt(), b.toInt()); };
        else if (verb == "header") act = [a] { return click_cell(a.toInt(), 0); };
        else if (verb == "sortboxes") act = [] { return click_pane_header(VAR_COL_SHOW); };
        else if (verb == "paste")
            act = [a] {
                QGuiApplication::clipboard()->setText(a);
                return menu(QStringLiteral("Edit"), "EDIT_PASTE");
            };
        else if (verb == "unfilter") act = [] { return menu(QStringLiteral("Tools"), "TOOLS_UNFILTER_DATA"); };
        else if (verb == "hide") act = [] { return menu(QStringLiteral("Tools"), "TOOLS_HIDE_SELECTED_VARS"); };
        else if (verb == "drag") act = [a, b] { return drag_before(a, b); };
        else if (verb == "reset") act = [] { return pane_menu("POPUP_RESET_DATASET_ORDER"); };
        s.push_back({at_prompt, [act] { return actions_running == 0 && act(); }, st.toStdString()});
    }
    QString seen;
    s.push_back({at_prompt,
                 [&] {
                     CDataEditor *e = editor();
                     DataGrid *g = grid();
                     if (!e || !g || g->cmd_pending || actions_running) return false;
                     const QString vars = e->StatusPane(DE_STATUS_VARS)->text();
                     const QString props = e->Properties()->DisplayText(PROP_VAR_NAME);
                     seen = QStringLiteral("pane [%1] columns [%2] status [%3] location [%4] value [%5] highlight [%6] "
                                           "properties [%7]")
                                .arg(pane_shown(), columns_shown(), vars, e->LocationBox()->text(), e->ValueBox()->text(),
                                     highlighted(), props);
                     return pane_shown() == pane && columns_shown() == columns &&
                            vars.contains(QStringLiteral("Order: ") + order) &&
                            (location.isEmpty() || e->LocationBox()->text() == location) &&
                            (value.isEmpty() || e->ValueBox()->text() == value) &&
                            (highlight.isEmpty() || highlighted() == highlight) &&
                            (properties.isEmpty() || props == properties);
                 },
                 "the pane and the grid agree", SETTLE_LIMIT_MS});
    s.push_back({at_prompt,
                 [] {
                     qt_keep_picture(editor(), QStringLiteral("de_varpane_%1.png")
                                                   .arg(QString::fromLatin1(QTest::currentDataTag()).toLower()
                                                            .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")),
                                                                     QStringLiteral("_"))));
                     return true;
                 },
                 "a picture"});
    std::string failed;
    const bool ok = run(s, &failed);
    QVERIFY2(!grid()->editing, "a cell is being edited after the sequence");
    QVERIFY2(ok, (failed + ": " + seen.toStdString()).c_str());
}

QTEST_MAIN(DeVarpaneStateXwmTest)
#include "de_varpane_state_xwm_test.moc"
