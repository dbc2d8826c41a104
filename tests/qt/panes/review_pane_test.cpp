// The Review pane over the kernel's history model: the cut of long lines,
// failed lines in red, copying, the filter, saving (written beside the old
// file and renamed, so that a failed write keeps it), sorting by two
// columns, rerunning lines and the kernel's feed.
#include <QtTest>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <memory>
#include <QPainter>
#include <QTreeView>

#include "kernel/interp/core/host_services.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/winhost/window/app_link.h"
#include "tests/qt/qt_test_util.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/panes/review_model.h"
#include "ui/panes/review_pane.h"

namespace {

// Lines with their return codes, added to the pane's model.
void fill(CReviewView &pane, const std::vector<std::pair<std::string, int>> &lines)
{
    ReviewModel *m = pane.model();
    m->cb.clear(m);
    for (const auto &l : lines) {
        m->cb.add(m, l.first.c_str());
        m->cb.set_rc(m, l.second, m->cb.count(m) - 1);
    }
    pane.RefreshRows();
}

// Pixels of clear red in the command cell of a row drawn selected.
int red_pixels(CReviewView &pane, int row)
{
    QAbstractItemModel *t = pane.report()->model();
    QImage img(400, 24, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.initFrom(pane.report()->viewport());
    opt.rect = img.rect();
    opt.state |= QStyle::State_Selected | QStyle::State_Enabled | QStyle::State_Active;
    opt.palette.setColor(QPalette::Highlight, QColor(0, 0, 160));
    opt.palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    pane.report()->itemDelegate()->paint(&p, opt, t->index(row, REVIEW_COL_COMMAND));
    p.end();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 160 && c.green() < 90 && c.blue() < 120;
        }
    return n;
}

QString cell(CReviewView &pane, int row, int col)
{
    QAbstractItemModel *t = pane.report()->model();
    return t->data(t->index(row, col)).toString();
}

QStringList column(CReviewView &pane, int col)
{
    QStringList out;
    for (int r = 0; r < pane.report()->model()->rowCount(); ++r)
        out << cell(pane, r, col);
    return out;
}

QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString work_dir() { return qEnvironmentVariable("KORVA_QT_TEST_WORK", QDir::tempPath()); }

QStringList boxes_seen;
void note_box(QMessageBox *box)
{
    boxes_seen << box->text() + "|" + box->informativeText();
    box->done(QMessageBox::Ok);
}

}  // namespace

class ReviewPaneTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(qt_kernel_start());
        QVERIFY(kbd_ring_setup(4096) == 0);
    }
    void longLinesCutOnACharacter_data();
    void longLinesCutOnACharacter();
    void failedLinesRedAndCodesShown();
    void copyTwoRows();
    void filterAndSaveAll();
    void failedWriteKeepsOldFile();
    void twoColumnSortMainColumnDecides();
    void rerunAndDoubleClick();
    void kernelFeedAddsRows();
};

void ReviewPaneTest::longLinesCutOnACharacter_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    const QByteArray a6000(6000, 'a');
    QTest::newRow("6000 bytes") << a6000 << a6000.left(5295) + "...";
    QTest::newRow("5299 bytes whole") << QByteArray(5299, 'b') << QByteArray(5299, 'b');
    QTest::newRow("5300 bytes cut") << QByteArray(5300, 'c') << QByteArray(5295, 'c') + "...";
    // "é" (2 bytes) at bytes 5294-5295 would be split by a plain cut.
    const QByteArray accent = QByteArray(5294, 'd') + "\xc3\xa9" + QByteArray(700, 'e');
    QTest::newRow("character kept whole") << accent << QByteArray(5294, 'd') + "...";
    const QByteArray three = QByteArray(5293, 'f') + "\xe2\x82\xac" + QByteArray(100, 'g');   // euro sign at 5293-5295
    QTest::newRow("three-byte character") << three << QByteArray(5293, 'f') + "...";
}

void ReviewPaneTest::longLinesCutOnACharacter()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(review_cell_text(text.constData())), shown);
    CReviewView pane(nullptr);
    fill(pane, {{text.toStdString(), 0}});
    QCOMPARE(cell(pane, 0, REVIEW_COL_COMMAND), QString::fromUtf8(shown));
}

void ReviewPaneTest::failedLinesRedAndCodesShown()
{
    CReviewView pane(nullptr);
    fill(pane, {{"summarize", 0}, {"regress y x", 198}});
    QCOMPARE(column(pane, REVIEW_COL_NUM), QStringList({"1", "2"}));
    QCOMPARE(column(pane, REVIEW_COL_RC), QStringList({"", "198"}));
    QAbstractItemModel *t = pane.report()->model();
    QVERIFY(!t->data(t->index(0, REVIEW_COL_COMMAND), Qt::ForegroundRole).isValid());
    QCOMPARE(t->data(t->index(1, REVIEW_COL_COMMAND), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    // Selected, the failed line keeps its red; a good line is drawn in
    // the selection's text colour.
    pane.SelectRows({0, 1});
    QCOMPARE(red_pixels(pane, 1) > 0, true);
    QCOMPARE(red_pixels(pane, 0), 0);
}

void ReviewPaneTest::copyTwoRows()
{
    CReviewView pane(nullptr);
    fill(pane, {{"use auto", 0}, {"  describe", 0}, {"summarize price ", 0}});
    pane.SelectRows({1, 2});
    pane.CopySelected(false);
    QCOMPARE(QApplication::clipboard()->text(), QString("describe\r\nsummarize price"));
    QCOMPARE(pane.DragText(), QString("  describe\r\nsummarize price \r\n"));
    // Dragged out: the rows' commands whatever cells were picked, top down.
    QAbstractItemModel *t = pane.report()->model();
    std::unique_ptr<QMimeData> drag(t->mimeData({t->index(2, REVIEW_COL_RC), t->index(1, REVIEW_COL_NUM),
                                                 t->index(2, REVIEW_COL_COMMAND)}));
    QCOMPARE(drag->text(), QString("  describe\r\nsummarize price \r\n"));
    pane.SelectRows({0, 2});
    pane.CopySelected(true);   // cut
    QCOMPARE(QApplication::clipboard()->text(), QString("use auto\r\nsummarize price"));
    QCOMPARE(column(pane, REVIEW_COL_COMMAND), QStringList({"  describe"}));
}

void ReviewPaneTest::filterAndSaveAll()
{
    CReviewView pane(nullptr);
    fill(pane, {{"summarize price", 0}, {"regress price mpg", 0}, {"tabulate rep78", 111},
                {"summarize mpg", 0}});
    pane.filter_box()->setText("summ");
    pane.FlushFilterTimer();
    QCOMPARE(column(pane, REVIEW_COL_COMMAND), QStringList({"summarize price", "summarize mpg"}));
    const QString path = work_dir() + "/review_all.do";
    QCOMPARE(pane.SaveAllTo(path), 0);
    QCOMPARE(read_file(path), QByteArray("summarize price\r\nsummarize mpg\r\n"));
    pane.ToggleHideErrors();
    pane.filter_box()->setText("");
    pane.FlushFilterTimer();
    QCOMPARE(column(pane, REVIEW_COL_COMMAND).size(), 3);   // the failed line hidden
    pane.ShowFilterBar(false);   // a hidden bar shows every line
    QCOMPARE(column(pane, REVIEW_COL_COMMAND).size(), 4);
    pane.SelectRows({2});
    QCOMPARE(pane.SaveSelectedTo(path), 0);
    QCOMPARE(read_file(path), QByteArray("tabulate rep78\r\n"));
}

void ReviewPaneTest::failedWriteKeepsOldFile()
{
    const QString path = work_dir() + "/review_keep.do";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old contents\r\n");
    }
    CReviewView pane(nullptr);
    std::vector<std::pair<std::string, int>> lines;
    for (int i = 0; i < 400; ++i)
        lines.push_back({"display " + std::to_string(i) + " // a line long enough to pass the limit", 0});
    fill(pane, lines);
    // Files may grow to 4 KB only: writing the 400 lines fails part-way.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    boxes_seen.clear();
    gui_msgbox_hooks.run = note_box;
    const int rc = pane.SaveAllTo(path);
    setrlimit(RLIMIT_FSIZE, &old);
    gui_msgbox_hooks.run = nullptr;
    QVERIFY(rc != 0);
    QCOMPARE(read_file(path), QByteArray("old contents\r\n"));
    QCOMPARE(boxes_seen.size(), 1);
    QVERIFY2(boxes_seen[0].contains("MSGBOX_UNABLE_TO_WRITE_FILE_FMT") || boxes_seen[0].contains(path),
             qPrintable(boxes_seen[0]));
    // No temporary file is left beside it.
    QStringList left = QDir(work_dir()).entryList({"review_keep*"}, QDir::Files);
    QCOMPARE(left, QStringList({"review_keep.do"}));
    // A folder that does not exist: the box, and nothing written.
    boxes_seen.clear();
    gui_msgbox_hooks.run = note_box;
    QVERIFY(pane.SaveAllTo(work_dir() + "/no/such/folder/x.do") != 0);
    gui_msgbox_hooks.run = nullptr;
    QCOMPARE(boxes_seen.size(), 1);
}

void ReviewPaneTest::twoColumnSortMainColumnDecides()
{
    CReviewView pane(nullptr);
    fill(pane, {{"b", 0}, {"a", 9}, {"c", 0}, {"a", 0}, {"d", 9}});
    const struct {
        std::vector<std::pair<int, bool>> keys;
        QStringList commands, codes;
    } cases[] = {
        {{{REVIEW_COL_RC, true}, {REVIEW_COL_COMMAND, true}}, {"a", "b", "c", "a", "d"}, {"", "", "", "9", "9"}},
        {{{REVIEW_COL_COMMAND, true}, {REVIEW_COL_RC, false}}, {"a", "a", "b", "c", "d"}, {"9", "", "", "", "9"}},
        {{{REVIEW_COL_RC, false}, {REVIEW_COL_COMMAND, false}}, {"d", "a", "c", "b", "a"}, {"9", "9", "", "", ""}},
        {{{REVIEW_COL_COMMAND, false}}, {"d", "c", "b", "a", "a"}, {"9", "", "", "9", ""}},
        {{}, {"b", "a", "c", "a", "d"}, {"", "9", "", "", "9"}},
    };
    for (const auto &c : cases) {
        pane.SortBy(c.keys);
        QCOMPARE(column(pane, REVIEW_COL_COMMAND), c.commands);
        QCOMPARE(column(pane, REVIEW_COL_RC), c.codes);
    }
}

void ReviewPaneTest::rerunAndDoubleClick()
{
    QWidget frame;
    app_link.main_frame = &frame;
    qt_keys_drained();
    CReviewView pane(nullptr);
    fill(pane, {{"display 1", 0}, {"display 2", 0}, {"display 3", 0}});
    pane.SelectRows({0, 2});
    pane.DoSelected();
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("display 1\rdisplay 3\r"));
    // Two rows selected: nothing runs (the handler, as a double click that
    // leaves both rows selected reaches it: the click before it would
    // select the one row).
    pane.OnRowDoubleClicked(0);
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
    pane.SelectRows({1});
    pane.report()->setCurrentIndex(pane.report()->model()->index(1, 0));
    pane.SelectRows({1});
    // A double click on the row, as a user's arrives: a click, then the
    // second press that the window system reports as a double click.
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    {
        QAbstractItemView *r = pane.report();
        const QPoint at = r->visualRect(r->model()->index(1, 0)).center();
        QTest::mouseClick(r->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(r->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString("display 2\r"));
    app_link.main_frame = nullptr;
    pane.DoSelected();   // without a main frame nothing runs
    QCOMPARE(QString::fromStdString(qt_keys_drained()), QString());
}

void ReviewPaneTest::kernelFeedAddsRows()
{
    CReviewView pane(nullptr);
    pane.model()->cb.clear(pane.model());
    pane.RefreshRows();
    history_push("summarize price");
    history_push("describe");
    QCOMPARE(column(pane, REVIEW_COL_COMMAND), QStringList({"summarize price", "describe"}));
    host_review_command_done(111);
    QCOMPARE(column(pane, REVIEW_COL_RC), QStringList({"", "111"}));
    // A sort is turned off when the next line arrives.
    pane.SortBy({{REVIEW_COL_COMMAND, true}});
    QCOMPARE(column(pane, REVIEW_COL_COMMAND), QStringList({"describe", "summarize price"}));
    history_push("list");
    QCOMPARE(column(pane, REVIEW_COL_COMMAND), QStringList({"describe", "summarize price", "list"}));
}

QTEST_MAIN(ReviewPaneTest)
#include "review_pane_test.moc"
