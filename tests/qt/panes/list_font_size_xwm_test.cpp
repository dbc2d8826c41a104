// The Review and Variables lists take the font size of a built-in layout
// chosen from Edit > Preferences > Load Preference Set with the X pointer
// under a window manager, although their fonts were set when their
// settings were read at start-up; the size is not stored as the lists'
// own font.
#include <QtTest>

#include <QMenuBar>
#include <QTreeView>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/mainframe/main_prefs.h"
#include "ui/panes/review_pane.h"
#include "ui/panes/var_pane.h"
#include "ui/services/gui_windows.h"

namespace {

CMainFrame *frame = nullptr;

QTreeView *list_of(int pane)
{
    QWidget *w = main_pane_widget(pane);
    if (auto *r = qobject_cast<CReviewView *>(w))
        return r->report();
    if (auto *v = qobject_cast<CVarViewBasePane *>(w))
        return v->report();
    return nullptr;
}

}  // namespace

class ListFontSizeXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY((frame = desktop_start_shown()));
        QVERIFY(list_of(GUI_PANE_REVIEW) && list_of(GUI_PANE_VARIABLES));
    }
    void layoutSizesTheLists_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("points");   // both lists' text
        QTest::newRow("1080p") << "Presentation (1080p)" << 14;
        QTest::newRow("1024") << "Presentation (1024x768)" << 11;
        QTest::newRow("1024 large") << "Presentation (1024x768, large text)" << 12;
    }
    void layoutSizesTheLists()
    {
        QFETCH(QString, item);
        QFETCH(int, points);
        frame->activateWindow();
        QTRY_VERIFY(frame->isActiveWindow());
        QVERIFY(ui_x_click_menu_path(frame->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Preferences"),
                                                        QStringLiteral("Load Preference Set"), item}));
        ui_close_menus();
        for (int pane : {GUI_PANE_REVIEW, GUI_PANE_VARIABLES}) {
            QTreeView *list = list_of(pane);
            QTRY_COMPARE(list->font().pointSize(), points);
            // The rows are drawn in it.
            QCOMPARE(list->viewport()->font().pointSize(), points);
        }
        qt_keep_picture(frame, QStringLiteral("list_font_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
    }
};

QTEST_MAIN(ListFontSizeXwmTest)
#include "list_font_size_xwm_test.moc"
