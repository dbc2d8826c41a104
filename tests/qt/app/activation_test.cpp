// The automation server's registration: --regserver writes the bus's
// activation file for this program and ends, --unregserver removes that
// file only (the user's settings stay), each with exit code 0, or 1 when
// the step failed; no window is shown and no display is needed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

#include "platform/settings_store.h"
#include "ui/app/gui_activation.h"

namespace {

// Runs korva-gui with the arguments in an environment whose data folder is
// data (and without a display); its exit code, -1 when it did not end.
int run_gui(const QStringList &args, const QString &data, QByteArray *out = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_GUI_EXE), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString read_file(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

}  // namespace

class ActivationTest : public QObject {
    Q_OBJECT
private slots:
    void pathFollowsDataHome();
    void execLineQuoting_data();
    void execLineQuoting();
    void registerAndUnregisterInProcess();
    void programRegistersAndUnregisters();
    void registrationFailureIsExitCodeOne();
};

void ActivationTest::pathFollowsDataHome()
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    std::string path;
    QCOMPARE(gui_activation_path(path), 0);
    QCOMPARE(QString::fromStdString(path), dir.path() + "/dbus-1/services/org.korva.Automation.service");
    // A relative XDG_DATA_HOME is ignored: the home folder's default.
    qputenv("XDG_DATA_HOME", "relative/data");
    qputenv("HOME", dir.path().toUtf8());
    QCOMPARE(gui_activation_path(path), 0);
    QCOMPARE(QString::fromStdString(path), dir.path() + "/.local/share/dbus-1/services/org.korva.Automation.service");
}

void ActivationTest::execLineQuoting_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/korva/korva-gui" << "Exec=/opt/korva/korva-gui --automation";
    QTest::newRow("blank") << "/opt/my korva/korva-gui" << "Exec='/opt/my korva/korva-gui' --automation";
    QTest::newRow("quote") << "/opt/it's/korva-gui" << "Exec='/opt/it'\\''s/korva-gui' --automation";
    QTest::newRow("dollar") << "/opt/$HOME/korva-gui" << "Exec='/opt/$HOME/korva-gui' --automation";
}

void ActivationTest::execLineQuoting()
{
    QFETCH(QString, exe);
    QFETCH(QString, exec);
    const QString text = QString::fromStdString(gui_activation_text(exe.toStdString()));
    QCOMPARE(text, "[D-BUS Service]\nName=org.korva.Automation\n" + exec + "\n");
}

void ActivationTest::registerAndUnregisterInProcess()
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const QString file = dir.path() + "/dbus-1/services/org.korva.Automation.service";
    QCOMPARE(gui_register_server("/opt/korva/korva-gui"), 0);
    QCOMPARE(read_file(file), QString("[D-BUS Service]\nName=org.korva.Automation\nExec=/opt/korva/korva-gui --automation\n"));
    // A second registration replaces the file.
    QCOMPARE(gui_register_server("/usr/bin/korva-gui"), 0);
    QVERIFY(read_file(file).contains("Exec=/usr/bin/korva-gui --automation"));
    // A relative path or one with a line end is refused and leaves the file.
    QCOMPARE(gui_register_server("korva-gui"), 1);
    QCOMPARE(gui_register_server("/opt/x\nExec=/bin/sh"), 1);
    QVERIFY(read_file(file).contains("Exec=/usr/bin/korva-gui --automation"));
    // Another file beside it stays when the registration goes.
    QFile other(dir.path() + "/dbus-1/services/org.other.service");
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QCOMPARE(gui_unregister_server(), 0);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(QFileInfo::exists(other.fileName()));
    // Nothing to remove is no failure.
    QCOMPARE(gui_unregister_server(), 0);
}

void ActivationTest::programRegistersAndUnregisters()
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/dbus-1/services/org.korva.Automation.service";
    // The user's settings before: they must survive the unregistration.
    QCOMPARE(settings_set("set_w", "xptheme", "1"), 0);
    QCOMPARE(settings_set("Korva15Start", "StartUpDir", "/tmp"), 0);

    QCOMPARE(run_gui({"--regserver"}, dir.path()), 0);
    const QString exe = QFileInfo(QStringLiteral(KORVA_GUI_EXE)).canonicalFilePath();
    QCOMPARE(read_file(file), "[D-BUS Service]\nName=org.korva.Automation\nExec=" + exe + " --automation\n");
    // The short form and the other spelling.
    QVERIFY(QFile::remove(file));
    QCOMPARE(run_gui({"-register"}, dir.path()), 0);
    QVERIFY(QFileInfo::exists(file));

    QByteArray out;
    QCOMPARE(run_gui({"/unregserver"}, dir.path(), &out), 0);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(out.contains("registration was removed"));
    std::string value;
    QCOMPARE(settings_get("set_w", "xptheme", value), 0);
    QCOMPARE(value, std::string("1"));
    QCOMPARE(settings_get("Korva15Start", "StartUpDir", value), 0);
    QCOMPARE(value, std::string("/tmp"));
    std::string prefs;
    QCOMPARE(settings_path(prefs), 0);
    QVERIFY(QFileInfo::exists(QString::fromStdString(prefs)));
}

void ActivationTest::registrationFailureIsExitCodeOne()
{
    QTemporaryDir dir;
    // A file where the folder of the activation file should be.
    QFile blocker(dir.path() + "/dbus-1");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(run_gui({"--regserver"}, dir.path()), 1);
    // Unregistering where the file cannot be removed (a folder in its place).
    QTemporaryDir dir2;
    QVERIFY(QDir().mkpath(dir2.path() + "/dbus-1/services/org.korva.Automation.service/inner"));
    QCOMPARE(run_gui({"--unregserver"}, dir2.path()), 1);
}

QTEST_GUILESS_MAIN(ActivationTest)
#include "activation_test.moc"
