// korva-gui started from a shell as a user starts it, on an X server with a
// window manager: the main window comes up with the keyboard in the
// Command window (a line typed at once, with no click, runs), in the
// folder the start chooses: the folder it was started in, or, with
// --use-registry-startin, the one the settings store names (a stored
// folder, the user's Documents folder, a folder under the home folder
// written with "~/", the machine-wide store when the user's names none),
// never when a file argument names a dataset or a do-file (the dataset
// is loaded and the folder kept) or the stored folder cannot be entered.
// A second copy started beside the first opens its own window, captioned
// with its number in front of the first one's caption.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

bool have(const char *tool) { return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(); }

void write_file(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

// The top-level windows of korva-gui captioned as a main window ("Korva",
// its edition and release, a copy's number in front, a dataset's name
// behind), by xwininfo: their ids, and in *titles their captions without
// the name.
QStringList main_windows(QStringList *titles = nullptr)
{
    QProcess x;
    x.start(QStringLiteral("xwininfo"), {"-root", "-tree"});
    if (!x.waitForFinished(10000))
        return {};
    QStringList ids;
    const QRegularExpression row(
        QStringLiteral("^\\s*(0x[0-9a-f]+) \"((?:\\d+ - )?Korva(?:/\\S+ [0-9.]+)?)(?: - [^\"]*)?\": \\(\"korva-gui\""));
    for (const QString &line : QString::fromUtf8(x.readAllStandardOutput()).split('\n'))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch()) {
            ids << m.captured(1);
            if (titles)
                *titles << m.captured(2);
        }
    return ids;
}

// The caption of a main window found by main_windows (empty when it is gone).
QString main_title_of(const QString &id)
{
    QStringList titles;
    const QStringList ids = main_windows(&titles);
    const qsizetype i = ids.indexOf(id);
    return i < 0 ? QString() : titles.at(i);
}

// The window that has the keyboard, by xdotool (empty when none).
QString active_window()
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), {"getactivewindow"});
    if (!x.waitForFinished(10000) || x.exitCode() != 0)
        return QString();
    return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
}

// Text typed and Return pressed through the X server, to whatever window
// has the keyboard: no click, no focusing first.
bool type_line(const QString &text)
{
    QProcess t;
    t.start(QStringLiteral("xdotool"), {"type", "--delay", "40", text});
    if (!t.waitForFinished(20000) || t.exitCode() != 0)
        return false;
    QProcess k;
    k.start(QStringLiteral("xdotool"), {"key", "Return"});
    return k.waitForFinished(10000) && k.exitCode() == 0;
}

bool wait_for(const std::function<bool()> &cond, QProcess &p, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (cond())
            return true;
        if (p.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return cond();
}

struct session {
    QString home, launch, config, system;
};

void start(QProcess &p, const session &s, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("KORVA_PREFS");
    env.insert("HOME", s.home);
    env.insert("XDG_CONFIG_HOME", s.config);
    env.insert("XDG_CONFIG_DIRS", s.system);
    env.insert("KORVA_HOME", QStringLiteral(KORVA_BUILD_DIR));
    env.insert("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + s.home + QStringLiteral("/no-bus"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(s.launch);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(KORVA_GUI_EXE), args);
}

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// Waits for a new main window beside those already up; its id or empty.
QString new_main_window(const QStringList &before, QProcess &p)
{
    QString id;
    wait_for(
        [&] {
            for (const QString &w : main_windows())
                if (!before.contains(w)) {
                    id = w;
                    return true;
                }
            return false;
        },
        p);
    return id;
}

}  // namespace

class StartFolderXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!have("xdotool") || !have("xwininfo") || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("xdotool, xwininfo and an X server with a window manager are needed");
    }
    void startsInTheChosenFolder_data();
    void startsInTheChosenFolder();
    void aSecondCopyHasItsOwnWindow();
};

void StartFolderXwmTest::startsInTheChosenFolder_data()
{
    // The user's store, the machine-wide store, the arguments (@ stands for
    // the session's folder), the folder (under @) where the typed line ran,
    // and the line typed.
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("system_store");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("line");
    const QString key = QStringLiteral("[Korva15Start]\n");
    const QString mk = QStringLiteral("mkdir typed_here");
    QTest::newRow("plain start: the folder started in") << QString() << QString() << QStringList{} << "launch" << mk;
    QTest::newRow("a stored folder without the switch is not used")
        << key + "UsePersonalDir=0\nStartUpDir=@/start here\n" << QString() << QStringList{} << "launch" << mk;
    QTest::newRow("the stored folder")
        << key + "UsePersonalDir=0\nStartUpDir=@/start here\n" << QString() << QStringList{"--use-registry-startin"}
        << "start here" << mk;
    QTest::newRow("the switch in other letters")
        << key + "UsePersonalDir=0\nStartUpDir=@/start here\n" << QString() << QStringList{"-UseRegistryStartin"}
        << "start here" << mk;
    QTest::newRow("the Documents folder")
        << key + "UsePersonalDir=1\n" << QString() << QStringList{"--use-registry-startin"} << "home/Documents" << mk;
    QTest::newRow("a folder under the home folder")
        << key + "UsePersonalDir=0\nStartUpDir=~/tilde here\n" << QString() << QStringList{"--use-registry-startin"}
        << "home/tilde here" << mk;
    QTest::newRow("the machine-wide store when the user's names none")
        << key + "UsePersonalDir=0\n" << key + "UsePersonalDir=0\nStartUpDir=@/machine wide\n"
        << QStringList{"--use-registry-startin"} << "machine wide" << mk;
    QTest::newRow("a stored folder that is not there")
        << key + "UsePersonalDir=0\nStartUpDir=@/not there\n" << QString() << QStringList{"--use-registry-startin"}
        << "launch" << mk;
    QTest::newRow("a dataset argument keeps the folder and is loaded")
        << key + "UsePersonalDir=0\nStartUpDir=@/start here\n" << QString()
        << QStringList{"--use-registry-startin", "@/data dir/a b.dta"} << "launch" << "save copied";
}

void StartFolderXwmTest::startsInTheChosenFolder()
{
    QFETCH(QString, store);
    QFETCH(QString, system_store);
    QFETCH(QStringList, args);
    QFETCH(QString, folder);
    QFETCH(QString, line);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    session s{root + "/home", root + "/launch", root + "/config", root + "/system"};
    for (const QString &d : {s.home + "/Documents", s.home + "/tilde here", s.launch, root + "/start here",
                             root + "/machine wide", root + "/data dir", s.config, s.system})
        QVERIFY(QDir().mkpath(d));
    if (!store.isEmpty())
        write_file(s.config + "/korva/settings", QString(store).replace('@', root));
    if (!system_store.isEmpty())
        write_file(s.system + "/korva/settings", QString(system_store).replace('@', root));
    // The dataset of the argument, made by the kernel's batch mode.
    {
        QProcess k;
        k.setWorkingDirectory(root + "/data dir");
        k.start(QStringLiteral(KORVA_BUILD_DIR "/korva"), {"-q"});
        k.write("set obs 3\ngen x = _n\nsave \"a b.dta\"\n");
        k.closeWriteChannel();
        QVERIFY(k.waitForFinished(20000));
        QVERIFY(QFile::exists(root + "/data dir/a b.dta"));
    }
    for (QString &a : args)
        a.replace('@', root);

    const QStringList before = main_windows();
    QProcess p;
    start(p, s, args);
    QVERIFY(p.waitForStarted(20000));
    const QString window = new_main_window(before, p);
    QVERIFY2(!window.isEmpty(), "no main window came up");
    // The window manager gives the new window the keyboard.
    QVERIFY2(wait_for([&] { return active_window().toULongLong() == window.toULongLong(nullptr, 16); }, p),
             "the main window did not get the keyboard");
    QVERIFY(type_line(line));
    const QString made = root + "/" + folder + "/" + (line.startsWith("save") ? "copied.dta" : "typed_here");
    const bool ran = wait_for([&] { return QFileInfo::exists(made); }, p);
    // Nothing ran anywhere else.
    QStringList elsewhere;
    for (const QString &d : {QStringLiteral("launch"), QStringLiteral("start here"), QStringLiteral("home/Documents"),
                             QStringLiteral("home/tilde here"), QStringLiteral("machine wide")})
        if (d != folder && (QFileInfo::exists(root + "/" + d + "/typed_here") ||
                            QFileInfo::exists(root + "/" + d + "/copied.dta")))
            elsewhere << d;
    stop(p);
    QVERIFY2(ran, qPrintable(QStringLiteral("the typed line did not run in %1").arg(folder)));
    QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(", ")));
}

void StartFolderXwmTest::aSecondCopyHasItsOwnWindow()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    session one{root + "/home", root + "/first", root + "/config", root + "/system"};
    session two = one;
    two.launch = root + "/second";
    for (const QString &d : {one.home, one.launch, two.launch, one.config, one.system})
        QVERIFY(QDir().mkpath(d));
    QProcess a, b;
    const QStringList none = main_windows();
    start(a, one, {});
    QVERIFY(a.waitForStarted(20000));
    const QString first = new_main_window(none, a);
    QVERIFY(!first.isEmpty());
    start(b, two, {});
    QVERIFY(b.waitForStarted(20000));
    const QString second = new_main_window(none + QStringList{first}, b);
    const bool both = !second.isEmpty() && a.state() == QProcess::Running;
    // The line typed goes to the second window, which has the keyboard.
    bool ran = false;
    if (both && wait_for([&] { return active_window().toULongLong() == second.toULongLong(nullptr, 16); }, b) &&
        type_line(QStringLiteral("mkdir typed_here")))
        ran = wait_for([&] { return QFileInfo::exists(two.launch + "/typed_here"); }, b);
    const bool first_untouched = !QFileInfo::exists(one.launch + "/typed_here");
    // The caption names the product, its edition and release; the copy
    // started while another runs has its number in front.
    const QString first_title = main_title_of(first), second_title = main_title_of(second);
    stop(b);
    stop(a);
    QVERIFY2(both, "the second copy did not open its own window beside the first");
    QVERIFY2(ran && first_untouched, "the line typed did not run in the second copy alone");
    QCOMPARE(first_title, QStringLiteral("Korva/VX 15.1"));
    QCOMPARE(second_title, QStringLiteral("2 - Korva/VX 15.1"));
}

QTEST_MAIN(StartFolderXwmTest)
#include "start_folder_xwm_test.moc"
