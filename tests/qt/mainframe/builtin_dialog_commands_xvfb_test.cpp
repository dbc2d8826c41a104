// The commands that open the interface's own dialogs, typed at the prompt
// of the running desktop: each opens what its menu item or tool button
// opens, the value-label manager once however often it is asked for, and
// none of them opens anything given an argument or abbreviated.
#include <QtTest>

#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

// The session idle with a little data, the main window active.
void prepare()
{
    qt_run("clear");
    qt_run("set obs 3");
    qt_run("generate x = _n");
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    for (int count = 0; count < 20 && app_idle(count); ++count) {
    }
    app_idle(0);
    qt_keys_drained();
}

}  // namespace

class BuiltinDialogCommandsXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY((frame = desktop_start_shown())); }

    void eachOpensWhatItsItemOpens()
    {
        const struct row {
            const char *command;
            int rc;
            const char *opens;   // the effect; "" for nothing
        } rows[] = {
            {"save_dlg", 0, "modal QFileDialog: Save As"},
            {"use_dlg", 0, "modal QFileDialog: Open"},
            {"do_dlg", 0, "modal QFileDialog: Open"},
            {"search_dlg", 0, "modal QDialog: Keyword Search"},
            {"about_dlg", 0, "modal AboutBox: About Korva"},
            {"log_dlg", 0, "modal QFileDialog: Save As"},
            {"use_dlg x", 198, "results invalid syntax"},
            {"about_dlg now", 198, "results invalid syntax"},
            {"use_dl", 199, "results command use_dl is unrecognized"},
        };
        for (const row &r : rows) {
            prepare();
            int rc = -1;
            desktop_effect e = desktop_observe([&] { rc = qt_run(r.command); });
            desktop_close_opened(e);
            QVERIFY2(rc == r.rc, qPrintable(QStringLiteral("%1: %2").arg(r.command).arg(rc)));
            QVERIFY2(e.text() == QLatin1String(r.opens), qPrintable(QStringLiteral("%1: %2").arg(r.command, e.text())));
        }
    }

    // The value-label manager opens on the first command; a second, with
    // the main window in front, brings the same window to the top.
    void valueLabelManagerOpensOnce()
    {
        prepare();
        desktop_effect first = desktop_observe([] { QCOMPARE(qt_run("labeldefine_dlg"), 0); });
        QVERIFY2(first.windows == QStringList{"CVLabelManageDlg: Manage Value Labels"}, qPrintable(first.text()));
        QVERIFY(first.opened.size() == 1 && first.opened[0]);
        QWidget *manager = first.opened[0];
        QTRY_VERIFY(manager->isActiveWindow());
        frame->activateWindow();
        QTRY_VERIFY(frame->isActiveWindow());
        desktop_effect second = desktop_observe([] { QCOMPARE(qt_run("labeldefine_dlg"), 0); });
        QVERIFY2(second.windows.isEmpty() && second.modals.isEmpty(), qPrintable(second.text()));
        QTRY_VERIFY(manager->isActiveWindow());
        QVERIFY(manager->isVisible());
        desktop_close_opened(first);
    }
};

QTEST_MAIN(BuiltinDialogCommandsXvfbTest)
#include "builtin_dialog_commands_xvfb_test.moc"
