// The Review and Variables lists say that they are empty: a filter typed
// into the pane's filter box through the X server, under a window manager,
// that matches no row leaves the list showing the empty-list text at its
// top; clearing the box brings the rows back and the text goes. One row
// per pane.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

CMainFrame *frame = nullptr;

FilteredListPane *pane_named(const QString &which)
{
    if (which == QLatin1String("review"))
        return frame->findChild<CReviewView *>();
    return frame->findChild<CVariableView *>();
}

// The empty-list text the list shows, "" when none is on screen.
QString shown_empty_text(QTreeView *list)
{
    for (QLabel *l : list->viewport()->findChildren<QLabel *>())
        if (l->isVisible() && list->viewport()->rect().intersects(l->geometry()))
            return l->text();
    return QString();
}

// Types into the pane's filter box through the X server: its text chosen
// and replaced by the keys (none for an empty box).
bool type_filter(FilteredListPane *pane, const QString &text)
{
    QLineEdit *box = pane->filter_box();
    if (!ui_x_click(box, box->rect().center()) || !ui_x_keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}))
        return false;
    if (!text.isEmpty() && !ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}))
        return false;
    return QTest::qWaitFor([&] { return box->text() == text; }, 10000);
}

}  // namespace

class ListEmptyTextXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(desktop_x_type_command(QStringLiteral("display 1")));
        qt_run_typed("set obs 1");
        qt_run_typed("generate price = 1");
        // The refresh the program runs after each command fills the panes.
        gui_refresh_after_command();
    }
    void emptyListSaysSo_data();
    void emptyListSaysSo();
};

void ListEmptyTextXwmTest::emptyListSaysSo_data()
{
    QTest::addColumn<QString>("pane");
    QTest::newRow("Review") << "review";
    QTest::newRow("Variables") << "variables";
}

void ListEmptyTextXwmTest::emptyListSaysSo()
{
    QFETCH(QString, pane);
    FilteredListPane *p = pane_named(pane);
    QVERIFY(p && p->isVisible());
    QTreeView *list = p->report();
    QTRY_VERIFY(list->model()->rowCount() > 0);
    QCOMPARE(shown_empty_text(list), QString());

    QVERIFY(type_filter(p, QStringLiteral("zzqq")));
    QTRY_COMPARE(list->model()->rowCount(), 0);
    QTRY_COMPARE(shown_empty_text(list), gui_text_ui_core("LBL_REPORT_EMPTY"));
    qt_keep_picture(frame, QStringLiteral("list_empty_text_%1.png").arg(pane));

    QVERIFY(type_filter(p, QString()));
    QTRY_VERIFY(list->model()->rowCount() > 0);
    QTRY_COMPARE(shown_empty_text(list), QString());
}

QTEST_MAIN(ListEmptyTextXwmTest)
#include "list_empty_text_xwm_test.moc"
