// A dataset that replaces the one in memory comes into an open Data Editor
// with every variable in its own order, in a running session under a
// window manager: an order that a browse command gave the columns before
// (its variables first), or a row dragged in the Variables pane, is not
// kept for the new data; the cursor is at the first cell and the status
// bar says the order is the dataset's.
#include <functional>
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_side_panes.h"
#include "ui/dataeditor/grid_colmap.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace de_session;

namespace {

QString columns_shown()
{
    DataGrid *g = grid();
    QStringList names;
    for (int32_t c = 1; c <= dataed_col_count(g); ++c) names << QString::fromUtf8(gcm_name(g->colmap, c - 1));
    return names.join(QLatin1Char(' '));
}

QString pane_rows()
{
    QAbstractItemModel *m = editor()->Variables()->report()->model();
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r) names << m->index(r, VAR_COL_NAME).data().toString();
    return names.join(QLatin1Char(' '));
}

}  // namespace

class DeReplacedOrderXwmTest : public QObject {
    Q_OBJECT
    CMainFrame *main_ = nullptr;
    // The session's own home and working folder: the dataset is saved there.
    QTemporaryDir folder_;
private slots:
    void initTestCase()
    {
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        QVERIFY(folder_.isValid());
        qputenv("HOME", folder_.path().toUtf8());
        QVERIFY(QDir::setCurrent(folder_.path()));
        main_ = start();
        QVERIFY(main_);
    }
    void cleanupTestCase() { close_editor(); }
    void newDataInItsOwnOrder_data();
    void newDataInItsOwnOrder();
};

void DeReplacedOrderXwmTest::newDataInItsOwnOrder_data()
{
    // The command that orders the columns, then the command that replaces
    // the data (a dataset saved before, the same variables q s x).
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("replace");
    QTest::newRow("browse q x if x > 2, then use") << "browse q x if x > 2" << "use a, clear";
    QTest::newRow("browse x s, then use") << "browse x s" << "use a, clear";
}

void DeReplacedOrderXwmTest::newDataInItsOwnOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, replace);
    CMainFrame *f = main_;
    std::vector<step> s;
    for (const char *l : {"clear", "set obs 4", "generate q = _n", "generate str5 s = \"ab\"", "generate x = 10 * _n",
                          "save a, replace", "browse"})
        s.push_back({at_prompt, [f, l] { return command(f, QString::fromUtf8(l)); }, l});
    s.push_back({at_prompt, [] { return editor() && grid() && columns_shown() == "q s x"; },
                 "the Data Editor open on q s x", SETTLE_LIMIT_MS});
    s.push_back({at_prompt, [f, order] { return command(f, order); }, order.toStdString()});
    s.push_back({at_prompt, [] { return !columns_shown().startsWith("q s"); }, "the columns in the command's order",
                 SETTLE_LIMIT_MS});
    s.push_back({at_prompt, [f, replace] { return command(f, replace); }, replace.toStdString()});
    QString seen;
    s.push_back({at_prompt,
                 [&] {
                     CDataEditor *e = editor();
                     DataGrid *g = grid();
                     if (!e || !g) return false;
                     const QString status = e->StatusPane(DE_STATUS_VARS)->text();
                     seen = QStringLiteral("columns [%1] pane [%2] status [%3] location [%4] rows %5")
                                .arg(columns_shown(), pane_rows(), status, e->LocationBox()->text())
                                .arg(g->n_rows);
                     return columns_shown() == "q s x" && pane_rows() == "q s x" &&
                            status.contains(QLatin1String("Order: Dataset")) && e->LocationBox()->text() == "q[1]" &&
                            g->n_rows == 4;
                 },
                 "the new data in its own order", SETTLE_LIMIT_MS});
    std::string failed;
    const bool ok = run(s, &failed);
    QVERIFY2(ok, (failed + ": " + seen.toStdString()).c_str());
}

QTEST_MAIN(DeReplacedOrderXwmTest)
#include "de_replaced_order_xwm_test.moc"
