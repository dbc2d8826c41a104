// The Command window's Font item as a user reaches it under a window
// manager: a right click in the window through the X server, Font... chosen
// in its menu, and the font dialog answered with OK (Return) or Cancel
// (Escape) and no change. Either way the window keeps the look it had: the
// dialog starts from the font the screen shows, a fixed-pitch one, not from
// a family the machine lacks.
#include <QtTest>

#include <QFontDialog>
#include <QFontInfo>
#include <QMenu>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

// The family and pitch the Command window's text is drawn with.
QString shown_font(CCmdEdit *c)
{
    char face[256] = {};
    c->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, 32UL, face);
    const QFontInfo info{QFont(QString::fromUtf8(face))};
    return QStringLiteral("%1, %2").arg(info.family(), info.fixedPitch() ? "fixed pitch" : "proportional");
}

// Runs xdotool without waiting for it: the menu and the dialog it answers
// run their own loops inside this program.
void x_later(const QStringList &args) { QProcess::startDetached(QStringLiteral("xdotool"), args); }

}  // namespace

class CmdFontDialogXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }
    void answerWithoutChangeKeepsTheLook_data();
    void answerWithoutChangeKeepsTheLook();
};

void CmdFontDialogXwmTest::answerWithoutChangeKeepsTheLook_data()
{
    QTest::addColumn<QString>("key");   // the dialog's answer
    QTest::newRow("OK") << QStringLiteral("Return");
    QTest::newRow("Cancel") << QStringLiteral("Escape");
}

void CmdFontDialogXwmTest::answerWithoutChangeKeepsTheLook()
{
    QFETCH(QString, key);
    if (!ui_x_available())
        QSKIP("the clicks and keys go through the X server with xdotool");
    CCmdEdit *c = gui_command_window();
    QVERIFY(c);
    const QString before = shown_font(c);
    QVERIFY(before.endsWith(QLatin1String("fixed pitch")));
    // The menu's Font item clicked once the menu is up, then the key once
    // the dialog is.
    bool dialog_seen = false;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget()); m && m->isVisible()) {
            QAction *font = m->actions().isEmpty() ? nullptr : m->actions().last();
            if (font && font->isEnabled() && !m->property("clicked").toBool()) {
                m->setProperty("clicked", true);
                const QPoint at = m->mapToGlobal(m->actionGeometry(font).center());
                x_later({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")});
            }
        } else if (auto *d = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
                   d && d->isVisible() && d->isActiveWindow() && !dialog_seen) {
            dialog_seen = true;
            d->grab().save(QStringLiteral(KORVA_BUILD_DIR "/qt_shots/cmd_font_dialog.png"));
            x_later({QStringLiteral("key"), key});
        }
    });
    poll.start();
    QDir().mkpath(QStringLiteral(KORVA_BUILD_DIR "/qt_shots"));
    QVERIFY(ui_x_click(c->viewport(), QPoint(40, 10)));
    const QPoint at = c->viewport()->mapToGlobal(QPoint(60, 12));
    QVERIFY(ui_xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("3")}));
    QTRY_VERIFY_WITH_TIMEOUT(dialog_seen, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() && !QApplication::activePopupWidget(), 20000);
    poll.stop();
    QCOMPARE(shown_font(c), before);
}

QTEST_MAIN(CmdFontDialogXwmTest)
#include "cmd_font_dialog_xwm_test.moc"
