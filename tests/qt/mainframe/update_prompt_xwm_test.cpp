// The start-up question about checking for updates in the desktop, as a
// user meets it on Xvfb with a window manager: with update_query and
// update_prompt on, the start-up check asks in a dialog over the main
// window, which offers no minimise. Each answer, given with the X pointer
// or the keyboard, stores what it should in the settings file, and the
// update site (a local folder) is read only when the user asks for a check
// now; Escape stores nothing and checks nothing.
#include <QtTest>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/programs/update/update_check.h"
#include "kernel/programs/update/update_dates.h"
#include "kernel/programs/update/update_site.h"
#include "platform/clock.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/mainframe/update_site.h"
#include "tests/qt/user_input.h"

namespace {

CMainFrame *frame = nullptr;

// The value lines of the settings file as the program left it.
QStringList settings_lines()
{
    QFile f(qEnvironmentVariable("KORVA_PREFS"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// The value stored under name in the settings file, or "(none)".
QString stored(const char *name)
{
    const QString start = QLatin1String(name) + QLatin1Char('=');
    for (const QString &l : settings_lines())
        if (l.startsWith(start))
            return l.mid(start.size());
    return QStringLiteral("(none)");
}

// Counts the opens of files in a folder, from when it is made.
struct open_watch {
    int fd = -1;
    explicit open_watch(const QString &folder)
    {
        fd = inotify_init1(IN_NONBLOCK);
        if (fd >= 0)
            inotify_add_watch(fd, folder.toLocal8Bit().constData(), IN_OPEN | IN_ACCESS);
    }
    ~open_watch()
    {
        if (fd >= 0)
            close(fd);
    }
    int opened() const
    {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t got; (got = read(fd, buf, sizeof buf)) > 0;)
            for (char *p = buf; p < buf + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(p)->len)
                ++n;
        return n;
    }
};

}  // namespace

class UpdatePromptXwmTest : public QObject {
    Q_OBJECT
    QTemporaryDir site;
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("xdotool and an X server are needed");
        QVERIFY(update_site_make(site));
        QVERIFY((frame = desktop_start_shown()));
        // The harness starts the desktop quietly (-q), which leaves out the
        // check; a user's start does not.
        ksettings.update_check_off = 0;
    }
    void eachAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("update_prompt");
        QTest::addColumn<bool>("prompt_dated");
        QTest::addColumn<QString>("update_query");
        QTest::addColumn<bool>("site_read");
        // Enter takes the first button, checked as the dialog opens.
        QTest::newRow("check now") << "Return" << "1" << true << "(none)" << true;
        QTest::newRow("next launch") << "1104" << "1" << false << "(none)" << false;
        QTest::newRow("in 7 days") << "alt+h Return" << "1" << true << "(none)" << false;
        QTest::newRow("disable, no prompt") << "1106 1107" << "0" << false << "0" << false;
        QTest::newRow("Escape") << "Escape" << "(none)" << false << "(none)" << false;
    }
    void eachAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, update_prompt);
        QFETCH(bool, prompt_dated);
        QFETCH(QString, update_query);
        QFETCH(bool, site_read);
        for (const char *name : {"update_prompt", "update_prompt_date", "update_query", "update_query_date"})
            winpref_delete("set_w", name);
        perm_settings.update_query = 1;
        perm_settings.update_prompt = 1;
        perm_settings.update_interval = 7;
        update_state.site = site.path().toStdString();
        update_state.valid = false;
        const open_watch watch(site.path());

        QString title, days;
        QStringList radios;
        bool over_main = false, enabled = false;
        QString actions;
        QString failure;
        qt_when_modal([&](QWidget *box) {
            auto *dialog = qobject_cast<QDialog *>(box);
            if (!dialog) {
                failure = QStringLiteral("the modal window is no dialog");
                box->close();
                return;
            }
            if (!QTest::qWaitForWindowActive(box))
                failure = QStringLiteral("the question did not become the active window");
            title = box->windowTitle();
            if (auto *l = box->findChild<QLabel *>(QStringLiteral("1101")))
                days = l->text();
            for (QRadioButton *r : box->findChildren<QRadioButton *>())
                radios << r->text();
            over_main = box->parentWidget() == frame && frame->geometry().contains(box->geometry().center());
            if (!QTest::qWaitFor(
                    [&] { return !ui_x_prop(box->winId(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")).isEmpty(); }, 10000))
                failure = QStringLiteral("the window manager lists no actions of the question");
            actions = ui_x_prop(box->winId(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
            qt_keep_screen(box, QStringLiteral("update_prompt_") + answer.section(' ', 0, 0) + ".png");
            bool sent = true;
            for (const QString &step : answer.split(QLatin1Char(' '))) {
                if (step.front().isDigit()) {
                    auto *b = box->findChild<QAbstractButton *>(step);
                    const bool was = b && b->isChecked();
                    sent = sent && b && ui_x_click(b, QPoint(8, b->height() / 2)) &&
                           QTest::qWaitFor([b, was] { return b->isChecked() != was || !qobject_cast<QCheckBox *>(b); }, 5000);
                } else {
                    sent = sent && ui_x_keys({step});
                }
            }
            enabled = sent;
            if (answer.front().isDigit()) {
                // Answers by the pointer end with a click on OK.
                QPushButton *ok = nullptr;
                for (QPushButton *b : box->findChildren<QPushButton *>())
                    if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                        ok = b;
                enabled = enabled && ok && ui_x_click(ok, ok->rect().center());
            }
            if (!enabled)
                QTimer::singleShot(3000, box, [box] { box->close(); });
        });
        interp.session_start_clock = static_cast<int32_t>(plat_clock_ms());
        interp.profiles_start_clock = interp.session_start_clock;
        int shown = 0;
        update_check_prompt(&shown);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(shown, 1);
        QVERIFY2(enabled, "the input could not be sent");
        QCOMPARE(title, QStringLiteral("Check for Updates"));
        QCOMPARE(days, QStringLiteral("It has been 7 days or more since Korva last checked for updates."));
        QCOMPARE(radios, QStringList({"&Check for updates now", "Check &next time Korva is launched",
                                      "C&heck in 7 days", "&Disable automatic update checking"}));
        QVERIFY2(over_main, "the question does not stand over the main window");
        QVERIFY2(!actions.contains(QLatin1String("MINIMIZE")), qPrintable(actions));
        QVERIFY2(!actions.contains(QLatin1String("MAXIMIZE")), qPrintable(actions));

        QCOMPARE(stored("update_prompt"), update_prompt);
        QCOMPARE(stored("update_prompt_date"),
                 prompt_dated ? QString::fromStdString(update_today()) : QStringLiteral("(none)"));
        QCOMPARE(stored("update_query"), update_query);
        QCOMPARE(stored("update_query_date"),
                 site_read ? QString::fromStdString(update_today()) : QStringLiteral("(none)"));
        const int opened = watch.opened();
        QVERIFY2(site_read ? opened > 0 : opened == 0, qPrintable(QStringLiteral("site opened %1 times").arg(opened)));
    }
    void cleanupTestCase()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != frame && w->isVisible())
                w->close();
        QApplication::processEvents();
    }
};

QTEST_MAIN(UpdatePromptXwmTest)
#include "update_prompt_xwm_test.moc"
