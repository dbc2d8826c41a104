// The Results and Viewer text windows of the program set up as korva-gui
// sets itself up, driven on a real X server as a user drives them: the
// font chosen in one Viewer is the font of the next one opened.
#include <QtTest>

#include <QFontDialog>
#include <QLineEdit>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/textwin/text_window.h"
#include "ui/viewer/viewer_frame.h"

namespace {

CMainFrame *frame = nullptr;

// The Viewer frames on screen.
QList<ViewerFrame *> viewers()
{
    QList<ViewerFrame *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<ViewerFrame *>(w); v && v->isVisible())
            out << v;
    return out;
}

TextWindow *text_of(ViewerFrame *v) { return v && v->active_view() ? v->active_view()->text : nullptr; }

// In the font dialog that is up, the size field retyped as a user does
// (a click in it, Ctrl+A, the digits) and Enter, which presses OK.
void choose_font_size(QWidget *dialog, const QString &size)
{
    for (QLineEdit *e : dialog->findChildren<QLineEdit *>()) {
        bool number = false;
        e->text().toInt(&number);
        if (!number || !e->isVisible())
            continue;
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, size);
        QTest::keyClick(e, Qt::Key_Return);
        return;
    }
    dialog->close();
}

}  // namespace

class TextWindowsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY((frame = desktop_start_shown(false)));
    }
    void fontChosenInAViewerIsTheNextViewersFont();
};

void TextWindowsXvfbTest::fontChosenInAViewerIsTheNextViewersFont()
{
    desktop_observe([] { ui_click_menu_path(frame->menuBar(), {"Help", "Contents"}); });
    QTRY_COMPARE_WITH_TIMEOUT(viewers().size(), 1, 20000);
    ViewerFrame *first = viewers().front();
    first->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first));
    TextWindow *text = text_of(first);
    QVERIFY(text);
    const int before = text->record()->cell_height;
    // The font chosen in the Viewer's context menu: a larger size.
    bool dialog_seen = false;
    QTimer *watch = ui_when_other_modal(first, [&](QWidget *w) {
        dialog_seen = qobject_cast<QFontDialog *>(w) != nullptr;
        choose_font_size(w, QStringLiteral("24"));
    });
    QVERIFY(ui_context_menu_choose(text, QPoint(100, 100), QStringLiteral("Font...")));
    QTRY_VERIFY_WITH_TIMEOUT(dialog_seen && !QApplication::activeModalWidget(), 10000);
    delete watch;
    const int chosen = text->record()->cell_height;
    QVERIFY2(chosen > before, qPrintable(QStringLiteral("cell height %1 -> %2").arg(before).arg(chosen)));
    // A new Viewer window, from the first one's File menu.
    first->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first));
    QVERIFY(ui_click_menu_path(first->menuBar(), {"File", "New Window"}));
    QTRY_COMPARE_WITH_TIMEOUT(viewers().size(), 2, 20000);
    ViewerFrame *second = nullptr;
    for (ViewerFrame *v : viewers())
        if (v != first)
            second = v;
    QVERIFY(text_of(second));
    QTRY_VERIFY(QTest::qWaitForWindowExposed(second));
    qt_keep_screen(second, QStringLiteral("second_viewer_font.png"));
    QCOMPARE(text_of(second)->textFont().family(), text->textFont().family());
    QCOMPARE(text_of(second)->record()->cell_height, chosen);
}

QTEST_MAIN(TextWindowsXvfbTest)
#include "text_windows_xvfb_test.moc"
