// The Viewer's Edit menu chosen with the X pointer under a window manager:
// Select All selects the whole text of the find field while that field has
// the keyboard focus, and the page's lines otherwise.
#include "kernel/interp/settings/l10n_texts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QtTest>

#include "tests/qt/textwin/textwin_helpers.h"
#include "tests/qt/user_input.h"
#include "tests/qt/viewer/viewer_fixture.h"
#include "ui/textwin/text_findbar.h"
#include "ui/textwin/text_window.h"

namespace {

// The caption is looked up by its key, so the test holds no menu wording of its own. fromUtf8
// copies the bytes, so nothing points into buf once the function returns.
QString menu_caption(const char *key)
{
    char buf[256];
    return QString::fromUtf8(l10n_text("menu", key, buf, sizeof buf));
}

}  // namespace

class ViewerEditMenuXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, and it comes before the kernel is
        // started.
        if (!ui_x_available()) QSKIP("xdotool and an X server are needed");
        QVERIFY(viewer_test_start());
    }
    void cleanupTestCase() { viewer_close_everything(); }

    void selectAllByFocus_data()
    {
        QTest::addColumn<bool>("in_field");
        QTest::newRow("find field has the focus") << true;
        QTest::newRow("page has the focus") << false;
    }
    void selectAllByFocus()
    {
        QFETCH(bool, in_field);
        // Only cleanupTestCase closes Viewers otherwise, so without this the second row would run
        // beside the first row's frame.
        viewer_close_everything();
        viewer_tw *w = textwin_new_viewer();
        QVERIFY(viewer_open_topic(w, "regress", 12));
        auto *f = static_cast<ViewerFrame *>(w->frame);
        QVERIFY(f);
        f->resize(800, 600);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        // xdotool's typing goes to the window with the X focus, so the frame must be exposed and
        // active before the first key.
        QVERIFY(ui_x_activate(f));
        TextWindow *t = static_cast<ViewerView *>(w->view)->text;
        // The find bar is shown with Ctrl+F, a word typed into its field.
        QVERIFY(ui_x_keys({QStringLiteral("ctrl+f")}));
        QLineEdit *field = t->findChild<TextFindBar *>()->field();
        // X input arrives later through the event loop, so each effect is waited for before the
        // next step relies on it.
        QTRY_VERIFY(field->isVisible() && field->hasFocus());
        QVERIFY(ui_xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                            QStringLiteral("more")}));
        QTRY_COMPARE(field->text(), QStringLiteral("more"));
        if (!in_field) {
            QVERIFY(ui_x_click(t, QPoint(t->width() / 2, 10)));
            QTRY_VERIFY(t->hasFocus());
        }
        // Both selections are cleared right before the menu is used, so whatever is selected
        // afterwards came from Select All.
        t->record()->sel_shown = 0;
        field->deselect();
        QVERIFY(!t->hasSelection());
        QVERIFY(ui_x_click_menu_path(f->menuBar(), {menu_caption("EDIT"), menu_caption("EDIT_SELECT_ALL")}));
        ui_close_menus();
        if (in_field) {
            QTRY_COMPARE(field->selectedText(), QStringLiteral("more"));
            QVERIFY(!t->hasSelection());
        } else {
            QTRY_VERIFY(t->hasSelection());
            QVERIFY(field->selectedText().isEmpty());
        }
        // The row is part of the picture's name, so the second row does not overwrite the first.
        qt_keep_picture(f, QStringLiteral("viewer_select_all_%1.png").arg(in_field ? "field" : "page"));
    }
};

QTEST_MAIN(ViewerEditMenuXwmTest)
#include "viewer_edit_menu_xwm_test.moc"
