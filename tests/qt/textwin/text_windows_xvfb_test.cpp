// The Results and Viewer text windows of the program set up as korva-gui
// sets itself up, driven on a real X server as a user drives them: the
// font chosen in one Viewer is the font of the next one opened; the link
// under the pointer leaves the status bar once the pointer leaves the text.
#include <QtTest>

#include <QFontDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>

#include "include/korva/host/textwin.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"
#include "ui/textwin/textwin_copy.h"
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

// The screen point in the middle of the first cell of the first link on
// the rows in view; false when no row in view holds a link.
bool first_link_point(TextWindow *w, QPoint *global)
{
    textwin *t = w->record();
    for (int row = 0; row < t->rows; ++row) {
        const uint8_t *rec = textwin_line(t, t->top + row + 1);
        if (!rec)
            continue;
        const host_kmcl_line parts = host_textwin_line_parts(rec);
        if (parts.links[0] == 0)
            continue;
        const int col = textwin_byte_to_col(parts.text, parts.text_length, parts.links[1]);
        *global = w->mapToGlobal(QPoint(t->left_margin + col * t->cell_width + t->cell_width / 2,
                                        t->top_margin + row * t->cell_height + t->cell_height / 2));
        return true;
    }
    return false;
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
    void linkLeavesTheStatusBarWithThePointer_data();
    void linkLeavesTheStatusBarWithThePointer();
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

void TextWindowsXvfbTest::linkLeavesTheStatusBarWithThePointer_data()
{
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<bool>("to_bar");
    QTest::newRow("Results, onto the scroll bar") << false << true;
    QTest::newRow("Results, out of the window") << false << false;
    QTest::newRow("Viewer, onto the scroll bar") << true << true;
    QTest::newRow("Viewer, out of the window") << true << false;
}

void TextWindowsXvfbTest::linkLeavesTheStatusBarWithThePointer()
{
    if (!ui_x_available())
        QSKIP("needs an X server with xdotool");
    QFETCH(bool, viewer);
    QFETCH(bool, to_bar);
    TextWindow *text = nullptr;
    QStatusBar *status = nullptr;
    if (viewer) {
        // A help page of the working folder with a link on its first line.
        qt_write_file(QStringLiteral("linked.krhlp"), "{kmcl}\nSee {help pagea:page A} here.\n");
        QCOMPARE(desktop_type_command(frame, QStringLiteral("help linked")), 0);
        // The Viewer that shows it (the active one, of the Viewers open).
        ViewerFrame *v = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (ViewerFrame *f : viewers())
                if (f->windowTitle().contains(QStringLiteral("help linked")))
                    v = f;
            return v != nullptr;
        }(), 20000);
        v->raise();
        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v));
        text = text_of(v);
        status = v->statusBar();
    } else {
        for (ViewerFrame *v : viewers())
            v->showMinimized();
        frame->raise();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QCOMPARE(desktop_type_command(frame, QStringLiteral("display \"see {help pagea:page A} now\"")), 0);
        text = results_text_window();
        status = frame->statusBar();
    }
    QVERIFY(text && status);
    QPoint link;
    QTRY_VERIFY(first_link_point(text, &link));
    const QPoint away = to_bar ? text->findChild<QScrollBar *>()->rect().center() : QPoint(-30, -30);
    const QPoint target = to_bar ? text->findChild<QScrollBar *>()->mapToGlobal(away)
                                 : text->window()->mapToGlobal(away);
    QVERIFY(ui_x_pointer_to(link - QPoint(1, 0)));
    QVERIFY(ui_x_pointer_to(link));
    QTRY_VERIFY_WITH_TIMEOUT(!status->currentMessage().isEmpty(), 20000);
    const QString shown = status->currentMessage();
    QVERIFY(ui_x_pointer_to(target));
    QTRY_VERIFY2_WITH_TIMEOUT(status->currentMessage() != shown,
                              qPrintable(QStringLiteral("still \"%1\"").arg(status->currentMessage())), 5000);
}

QTEST_MAIN(TextWindowsXvfbTest)
#include "text_windows_xvfb_test.moc"
