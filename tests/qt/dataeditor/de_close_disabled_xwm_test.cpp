// The Data Editor's close box, clicked through the X server under a window
// manager: while a command runs, or while the main window's modal Open
// chooser keeps the other windows disabled, the whole frame is disabled and
// the click closes nothing (the editor is still there afterwards); at the
// prompt the same click closes it.
#include <string>
#include <vector>

#include "tests/qt/dataeditor/de_session.h"
#include "tests/qt/user_input.h"

#include <QtTest>

using namespace de_session;

class DeCloseDisabledXwmTest : public QObject {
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
    void closeBoxHeedsTheBusyState_data();
    void closeBoxHeedsTheBusyState();
};

void DeCloseDisabledXwmTest::closeBoxHeedsTheBusyState_data()
{
    QTest::addColumn<QString>("state");   // "busy", "modal" or "" (at the prompt)
    QTest::addColumn<bool>("closes");     // the editor is gone afterwards
    QTest::newRow("while a command runs") << QStringLiteral("busy") << false;
    QTest::newRow("under the main window's Open chooser") << QStringLiteral("modal") << false;
    QTest::newRow("at the prompt") << QString() << true;
}

void DeCloseDisabledXwmTest::closeBoxHeedsTheBusyState()
{
    QFETCH(QString, state);
    QFETCH(bool, closes);
    std::vector<step> s;
    for (const char *l : {"clear", "set obs 2", "generate x = _n", "edit"})
        s.push_back({at_prompt, [this, l] { return command(main_, QString::fromUtf8(l)); }, l});
    s.push_back(editor_opened());
    QPointer<CDataEditor> e;
    if (state == QLatin1String("busy")) {
        s.push_back({at_prompt, [this, &e] { e = editor(); return command(main_, QStringLiteral("sleep 3000")); },
                     "sleep 3000"});
        // Disabled by the busy notice, then its close box clicked.
        s.push_back({running, [&e] { return e && !e->isEnabled() && ui_x_click_close_box(e); },
                     "the close box clicked on the busy editor"});
    } else if (state == QLatin1String("modal")) {
        // Ctrl+O typed into the main window: its chooser runs a loop of its
        // own, in which the next steps are taken.
        s.push_back({at_prompt,
                     [this, &e] {
                         e = editor();
                         if (!e || !ui_x_activate(main_)) return false;
                         later([] { ui_x_keys({QStringLiteral("ctrl+o")}); });
                         return true;
                     },
                     "Ctrl+O in the main window"});
        s.push_back({any,
                     [&e] {
                         QWidget *m = QApplication::activeModalWidget();
                         return m && m->isVisible() && e && !e->isEnabled() && ui_x_click_close_box(e);
                     },
                     "the close box clicked on the editor under the chooser"});
        s.push_back({any,
                     [] {
                         QWidget *m = QApplication::activeModalWidget();
                         if (!m) return true;
                         if (ui_x_activate(m)) later([] { ui_x_keys({QStringLiteral("Escape")}); });
                         return false;
                     },
                     "the chooser closed with Escape"});
    } else {
        s.push_back({at_prompt, [&e] { e = editor(); return e && ui_x_click_close_box(e); },
                     "the close box clicked at the prompt"});
    }
    // Back at the prompt, the window enabled again or gone.
    s.push_back({at_prompt, [&e] { return !e || !e->isVisible() || e->isEnabled(); }, "the prompt again",
                 SETTLE_LIMIT_MS});
    std::string failed;
    QVERIFY2(run(s, &failed), failed.c_str());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!closes && editor()) qt_keep_picture(editor(), QStringLiteral("de_close_disabled.png"));
    QCOMPARE(editor() == nullptr, closes);
}

QTEST_MAIN(DeCloseDisabledXwmTest)
#include "de_close_disabled_xwm_test.moc"
