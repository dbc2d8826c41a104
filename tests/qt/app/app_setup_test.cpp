// The application object's set-up: OMP_WAIT_POLICY, the Qt platform chosen
// before the application object exists, and the look from the stored
// window setting "xptheme".
#include <QApplication>
#include <QStyle>
#include <QtTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/interp/settings/creturn_settings.h"
#include "platform/settings_store.h"
#include "ui/app/gui_app.h"

namespace {

// The vector is taken by value because argv needs writable text: its pointers go into this copy,
// which lives until the call returns.
void read_args(std::vector<std::string> args)
{
    std::vector<char *> argv{const_cast<char *>("korva-gui")};
    for (std::string &s : args)
        argv.push_back(s.data());
    gui_app_read_command_line((int)argv.size(), argv.data());
}

}  // namespace

class AppSetupTest : public QObject {
    Q_OBJECT
private slots:
    void ompWaitPolicy();
    void platformChoice();
    void themeFromTheStoredSetting();
};

void AppSetupTest::ompWaitPolicy()
{
    // The variable must be absent first, since a value inherited from the caller's environment
    // would be kept and hide the default.
    unsetenv("OMP_WAIT_POLICY");
    gui_setup_environment();
    QCOMPARE(qgetenv("OMP_WAIT_POLICY"), QByteArray("PASSIVE"));
    // A policy the user chose stays.
    setenv("OMP_WAIT_POLICY", "ACTIVE", 1);
    gui_setup_environment();
    QCOMPARE(qgetenv("OMP_WAIT_POLICY"), QByteArray("ACTIVE"));
}

void AppSetupTest::platformChoice()
{
    const QByteArray saved_platform = qgetenv("QT_QPA_PLATFORM");
    // A null display, wayland or platform means the variable is unset. An empty "chosen" means
    // QT_QPA_PLATFORM is still unset, as qgetenv gives an empty array then.
    const struct {
        std::vector<std::string> args;
        const char *display, *wayland, *platform;
        const char *chosen;
    } rows[] = {
        // No display at all: offscreen.
        {{}, nullptr, nullptr, nullptr, "offscreen"},
        // A display: Qt's own choice.
        {{}, ":0", nullptr, nullptr, ""},
        {{}, nullptr, "wayland-0", nullptr, ""},
        // The user's choice stays outside batch mode.
        {{}, nullptr, nullptr, "xcb", "xcb"},
        // Batch mode never needs a display.
        {{"-b", "do", "x.do"}, ":0", nullptr, "xcb", "offscreen"},
        {{"-q", "-e", "x.do"}, ":0", nullptr, nullptr, "offscreen"},
    };
    for (const auto &r : rows) {
        // Unsetting on null keeps a value of the row before from reaching this one.
        auto put = [](const char *name, const char *value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        put("DISPLAY", r.display);
        put("WAYLAND_DISPLAY", r.wayland);
        put("QT_QPA_PLATFORM", r.platform);
        // The arguments must be read before the choice, which depends on them: with DISPLAY ":0"
        // and platform "xcb", only the "-b" turns the result into "offscreen".
        read_args(r.args);
        gui_choose_platform();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray(r.chosen));
    }
    gui_cmdline_reset(&gui_app.cmdline);
    qputenv("QT_QPA_PLATFORM", saved_platform);
}

// Only a stored "0" turns the themes off and gives the "windows" style; a missing value or other
// text, even " 1", keeps the style.
void AppSetupTest::themeFromTheStoredSetting()
{
    const QString styled = QApplication::style()->name();
    const struct {
        const char *stored;   // null: none stored
        int themed;
    } rows[] = {
        {nullptr, 1}, {"1", 1}, {"yes", 1}, {" 1", 1}, {"0", 0},
    };
    for (const auto &r : rows) {
        if (r.stored)
            QCOMPARE(settings_set("set_w", "xptheme", r.stored), 0);
        else
            settings_delete("set_w", "xptheme");
        // Both flags start at 1, so the "0" row passes only if the set-up itself clears
        // setv.xptheme.
        gui_app.xptheme = 1;
        setv.xptheme = 1;
        // Puts back the first style, so a row placed after "0" would not start from "windows".
        QApplication::setStyle(styled);
        gui_setup_themes();
        const QByteArray what = r.stored ? r.stored : "(none)";
        QVERIFY2(gui_app.app_themed == r.themed, what.constData());
        QVERIFY2(setv.xptheme == r.themed, what.constData());
        if (r.themed)
            QVERIFY2(QApplication::style()->name() == styled, what.constData());
        else
            QVERIFY2(QApplication::style()->name().compare("windows", Qt::CaseInsensitive) == 0, what.constData());
    }
}

// Styles need a QApplication, so this is not the guiless main.
QTEST_MAIN(AppSetupTest)
#include "app_setup_test.moc"
