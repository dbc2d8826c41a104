// The Review pane's Send Selected to Do-file Editor, chosen as a user does
// under a window manager: two lines typed into the Command window through
// the X server, both selected in the Review with the X pointer (a click,
// then Ctrl and a click), the pane's context menu opened with the right
// button and the item clicked. A new do-file editor opens holding the two
// lines, each ending in CR LF, in the order of the list.
#include <QtTest>

#include <QMenu>
#include <QTimer>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/doedit/doedit_view.h"
#include "ui/panes/review_pane.h"

namespace {

CMainFrame *frame = nullptr;

// The centre of the Review row that shows the line, in the list's
// viewport; an invalid point when no row shows it.
QPoint row_centre(QTreeView *list, const QString &line)
{
    QAbstractItemModel *m = list->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, REVIEW_COL_COMMAND).data().toString() == line)
            return list->visualRect(m->index(r, REVIEW_COL_COMMAND)).center();
    return QPoint(-1, -1);
}

}  // namespace

class ReviewSendDoeditXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
    }
    void selectedLinesOpenInNewEditor();
};

void ReviewSendDoeditXwmTest::selectedLinesOpenInNewEditor()
{
    const QStringList lines{QStringLiteral("display \"first\""), QStringLiteral("display 6*7")};
    for (const QString &line : lines)
        QVERIFY(desktop_x_type_command(line));
    auto *pane = frame->findChild<CReviewView *>();
    QVERIFY(pane && pane->isVisible());
    QTreeView *list = pane->report();
    QTRY_VERIFY(row_centre(list, lines[1]).y() >= 0);
    const QPoint first = row_centre(list, lines[0]), second = row_centre(list, lines[1]);
    QVERIFY(first.y() >= 0);

    QVERIFY(ui_x_click(list->viewport(), first));
    QVERIFY(ui_xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
    QVERIFY(ui_x_click(list->viewport(), second));
    QVERIFY(ui_xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    QTRY_COMPARE(list->selectionModel()->selectedRows().size(), 2);

    const size_t editors_before = CDoEditor::Frames().size();
    // The menu runs its own loop: its item is clicked from inside it, once
    // it is on screen.
    bool clicked = false;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *item = menu ? ui_menu_entry(menu->actions(), QStringLiteral("Send Selected to Do-file Editor")) : nullptr;
        if (!item || clicked)
            return;
        poll.stop();
        clicked = ui_x_click(menu, menu->actionGeometry(item).center());
    });
    poll.start();
    QVERIFY(ui_x_pointer_to(ui_x_screen_point(list->viewport(), second)));
    QVERIFY(ui_xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 20000);
    poll.stop();

    QTRY_VERIFY_WITH_TIMEOUT(CDoEditor::Frames().size() == editors_before + 1, 20000);
    CDoEditor *editor = CDoEditor::Frames().back();
    QTRY_VERIFY(editor->isVisible());
    DoEditView *view = editor->ActiveView();
    QVERIFY(view);
    QCOMPARE(view->text(), lines[0] + "\r\n" + lines[1] + "\r\n");
    qt_keep_picture(editor, QStringLiteral("review_send_doedit.png"));
    editor->hide();
}

QTEST_MAIN(ReviewSendDoeditXwmTest)
#include "review_send_doedit_xwm_test.moc"
