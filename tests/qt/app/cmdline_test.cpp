// The desktop program's command line: which switches it takes for itself,
// what reaches the kernel and how, the argument cap, the extension test of
// file arguments and the start-up folder chosen from the settings.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/winhost/window/app_link.h"
#include "platform/settings_store.h"
#include "ui/app/gui_app.h"
#include "ui/shell/gui_cmdline.h"

namespace {

// Parses the arguments (after the program name) into a fresh object.
struct parsed {
    gui_cmdline cl;
    // The parser gets pointers into a local copy that ends with the constructor, while the tests
    // read cl.argv afterwards; they depend on the parser keeping its own text.
    explicit parsed(const std::vector<std::string> &args)
    {
        std::vector<std::string> copy = args;
        std::vector<char *> argv{const_cast<char *>("korva-gui")};
        for (std::string &s : copy)
            argv.push_back(s.data());
        gui_cmdline_parse(&cl, (int)argv.size(), argv.data());
    }
    ~parsed() { gui_cmdline_reset(&cl); }
    // Starts at 1 because element 0 is null, and a std::string cannot be made from a null pointer.
    std::vector<std::string> kept() const
    {
        std::vector<std::string> out;
        for (int i = 1; i < cl.argc; ++i)
            out.push_back(cl.argv[i]);
        return out;
    }
};

// One string per list makes a whole argument list a single comparison, with order included: "-q"
// and "job.do" give "-q|job.do", and an empty list gives "".
QString joined(const std::vector<std::string> &v)
{
    QStringList l;
    for (const std::string &s : v)
        l << QString::fromStdString(s);
    return l.join(QLatin1Char('|'));
}

}  // namespace

// Qt Test runs the slots in this order in one process, and a slot with a _data partner once per
// row. startupFolder changes HOME and XDG_CONFIG_DIRS for the whole process, a reason to keep it
// last.
class CmdlineTest : public QObject {
    Q_OBJECT
private slots:
    void switchTable_data();
    void switchTable();
    void noAutoQuoteAffectsLaterArgumentsOnly();
    void updateSwitchesReachTheKernelFirst();
    void argumentCap();
    void elementZeroIsNull();
    void fileHasExtension_data();
    void fileHasExtension();
    void batchModeSeen();
    void serverAndRegistrationFlags();
    void startupFolder();
};

void CmdlineTest::switchTable_data()
{
    QTest::addColumn<QStringList>("args");
    // What is left for the kernel, in the form joined() gives; empty when the program took every
    // argument.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("embedded");
    QTest::addColumn<int>("automated");
    // 1 asks for registration, 2 for its removal, 0 for neither.
    QTest::addColumn<int>("shell");
    // The three forms of one switch are the same switch.
    QTest::newRow("-embedding") << QStringList{"-embedding"} << "" << 1 << 0 << 0;
    QTest::newRow("/embedding") << QStringList{"/embedding"} << "" << 1 << 0 << 0;
    QTest::newRow("--embedding") << QStringList{"--embedding"} << "" << 1 << 0 << 0;
    QTest::newRow("--automation") << QStringList{"--automation"} << "" << 0 << 1 << 0;
    QTest::newRow("--regserver") << QStringList{"--regserver"} << "" << 0 << 0 << 1;
    QTest::newRow("-register") << QStringList{"-register"} << "" << 0 << 0 << 1;
    QTest::newRow("/unregserver") << QStringList{"/unregserver"} << "" << 0 << 0 << 2;
    QTest::newRow("--unregister") << QStringList{"--unregister"} << "" << 0 << 0 << 2;
    // Another letter case is not the program's switch: it reaches the
    // kernel as typed (a "-" switch for the kernel, a "/" path).
    QTest::newRow("-Embedding") << QStringList{"-Embedding"} << "-Embedding" << 0 << 0 << 0;
    QTest::newRow("/EMBEDDING") << QStringList{"/EMBEDDING"} << "/EMBEDDING" << 0 << 0 << 0;
    QTest::newRow("--Automation") << QStringList{"--Automation"} << "--Automation" << 0 << 0 << 0;
    // Kernel switches and file arguments pass unchanged, in order.
    QTest::newRow("kernel") << QStringList{"-q", "-b", "do", "job.do"} << "-q|-b|do|job.do" << 0 << 0 << 0;
    // These two switches match in any letter case, unlike the ones above, and -NoAutoQuote shows
    // that the inner hyphens may be left out. Both are taken, so only the file remains.
    QTest::newRow("interface any case")
        << QStringList{"--USE-REGISTRY-STARTIN", "-NoAutoQuote", "x.dta"} << "x.dta" << 0 << 0 << 0;
    // "--" ends the program's switches; it reaches the kernel too.
    QTest::newRow("after --") << QStringList{"--", "--embedding"} << "--|--embedding" << 0 << 0 << 0;
    // A path (also one beginning with "/") holding a blank is quoted.
    QTest::newRow("blank path") << QStringList{"/tmp/my data.dta"} << "\"/tmp/my data.dta\"" << 0 << 0 << 0;
    QTest::newRow("blank relative") << QStringList{"my job.do"} << "\"my job.do\"" << 0 << 0 << 0;
    // A lone dash names no switch, so it passes as an ordinary argument.
    QTest::newRow("single dash") << QStringList{"-"} << "-" << 0 << 0 << 0;
}

void CmdlineTest::switchTable()
{
    QFETCH(QStringList, args);
    QFETCH(QString, kept);
    QFETCH(int, embedded);
    QFETCH(int, automated);
    QFETCH(int, shell);
    std::vector<std::string> a;
    for (const QString &s : args)
        a.push_back(s.toStdString());
    parsed p(a);
    QCOMPARE(joined(p.kept()), kept);
    // QCOMPARE wants both sides of one type, hence the casts to the int of the columns.
    QCOMPARE((int)p.cl.run_embedded, embedded);
    QCOMPARE((int)p.cl.run_automated, automated);
    QCOMPARE((int)p.cl.shell_command, shell);
}

void CmdlineTest::noAutoQuoteAffectsLaterArgumentsOnly()
{
    // Quoting is decided as each argument is met: "a b.dta" comes before the switch and gets its
    // quotes, "c d.do" and "e f" come after it and stay bare. The switch itself is not passed on.
    parsed p({"a b.dta", "--no-auto-quote", "c d.do", "e f"});
    QCOMPARE(joined(p.kept()), QString("\"a b.dta\"|c d.do|e f"));
    QCOMPARE(p.cl.no_auto_quote, 1);
    parsed q({"--NO-AUTO-QUOTE", "x y"});
    QCOMPARE(joined(q.kept()), QString("x y"));
}

void CmdlineTest::updateSwitchesReachTheKernelFirst()
{
    // The kernel reads its switches before any other argument.
    parsed p({"-q", "job.do", "--on-update-restart", "/LegacyUp", "--finish-network-update"});
    // Two of the three switches go on to the kernel in its own spelling, and in a fixed order:
    // -LegacyUp leads although it was typed second. --finish-network-update only sets its flag.
    QCOMPARE(joined(p.kept()), QString("-LegacyUp|-OnUpdateRestart|-q|job.do"));
    QCOMPARE(p.cl.on_update_restart, 1);
    QCOMPARE(p.cl.legacy_up, 1);
    QCOMPARE(p.cl.finish_network_update, 1);
    QCOMPARE(p.cl.no_uac_update, 0);
}

void CmdlineTest::argumentCap()
{
    std::vector<std::string> args;
    for (int i = 1; i <= 600; ++i)
        args.push_back("a" + std::to_string(i));
    parsed p(args);
    // The cap counts the null element 0, so of 600 arguments a1 to a499 are kept and argv[500] is
    // the null that ends the list. The literal indexes below fit a cap of 500 and must change with
    // the constant.
    QCOMPARE(p.cl.argc, GUI_CMDLINE_MAX_ARGS);
    QCOMPARE(std::string(p.cl.argv[1]), std::string("a1"));
    QCOMPARE(std::string(p.cl.argv[499]), std::string("a499"));
    QVERIFY(p.cl.argv[500] == nullptr);
    // Switches of the program are still taken past the cap.
    args.push_back("--embedding");
    // The switch is argument 601, so the parser has to go on reading after the list is full; argc
    // does not grow for it.
    parsed q(args);
    QCOMPARE((int)q.cl.run_embedded, 1);
    QCOMPARE(q.cl.argc, GUI_CMDLINE_MAX_ARGS);
}

void CmdlineTest::elementZeroIsNull()
{
    parsed p({"x.dta"});
    QVERIFY(p.cl.argv[0] == nullptr);
    // The count includes the null element 0, so one file gives 2, and argv[argc] is null as in a
    // usual argument vector.
    QCOMPARE(p.cl.argc, 2);
    QVERIFY(p.cl.argv[2] == nullptr);
}

void CmdlineTest::fileHasExtension_data()
{
    QTest::addColumn<QString>("path");
    // The extension is given without its dot.
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("result");
    QTest::newRow("plain") << "data.dta" << "dta" << true;
    QTest::newRow("case") << "DATA.DTA" << "dta" << true;
    // Inside quotes a blank belongs to the path, so the test reaches the real end of the name.
    QTest::newRow("quoted") << "\"/tmp/my data.dta\"" << "dta" << true;
    // Without quotes the path ends at the first blank: "job.do" is tested and "rest" is ignored.
    QTest::newRow("blank after") << "job.do rest" << "do" << true;
    QTest::newRow("other") << "data.dtb" << "dta" << false;
    QTest::newRow("longer") << "data.dtax" << "dta" << false;
    QTest::newRow("no dot") << "data" << "dta" << false;
    // A name is needed before the dot; the next row shows that leading blanks do not count as one.
    QTest::newRow("as long as ext") << ".dta" << "dta" << false;
    QTest::newRow("only blanks before") << "  .dta" << "dta" << false;
    // The whole extension must agree, so "d" does not pass as the beginning of "do".
    QTest::newRow("shorter ext") << "a.d" << "do" << false;
    // The dot belongs to the folder; the last part, "file", has none.
    QTest::newRow("folder dot") << "my.do/file" << "do" << false;
}

void CmdlineTest::fileHasExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, ext);
    QFETCH(bool, result);
    // The temporary byte arrays live until the whole comparison ends, so the pointers stay valid
    // during the call.
    QCOMPARE(gui_file_has_extension(path.toUtf8().constData(), ext.toUtf8().constData()), result);
}

void CmdlineTest::batchModeSeen()
{
    // Only switches ahead of the first other argument count: "-q" is passed over to find "-e", but
    // "x.do" or "--" ends the search before "-b". The "/" form is no batch switch.
    const struct {
        std::vector<std::string> args;
        bool batch;
    } rows[] = {
        {{"-b", "do", "x.do"}, true}, {{"-q", "-e", "x.do"}, true}, {{"-s", "x.do"}, true},
        {{"-q", "x.do"}, false},      {{"x.do", "-b"}, false},      {{"--", "-b"}, false},
        {{"/b"}, false},
    };
    for (const auto &r : rows) {
        parsed p(r.args);
        QVERIFY2(gui_cmdline_batch(&p.cl) == r.batch, joined(r.args).toUtf8().constData());
    }
}

void CmdlineTest::serverAndRegistrationFlags()
{
    const struct {
        std::vector<std::string> args;
        // Expected server_mode, register_flag, unregister_flag and main_show_mode, in that order.
        int server, reg, unreg, show;
    } rows[] = {
        {{}, 0, 0, 0, 0},
        {{"--automation"}, 1, 0, 0, 1},
        {{"-embedding", "--regserver"}, 1, 0, 0, 1},   // a server does not register
        {{"--regserver"}, 0, 1, 0, 0},
        {{"/unregserver"}, 0, 0, 1, 0},
    };
    for (const auto &r : rows) {
        std::vector<std::string> copy = r.args;
        std::vector<char *> argv{const_cast<char *>("korva-gui")};
        for (std::string &s : copy)
            argv.push_back(s.data());
        // Fills the shared gui_app and app_link, so each call must also clear what the one before
        // set: the "--regserver" row expects server mode 0 right after a row that gave 1.
        gui_app_read_command_line((int)argv.size(), argv.data());
        const QByteArray what = joined(r.args).toUtf8();
        QVERIFY2(gui_app.server_mode == r.server, what.constData());
        QVERIFY2(gui_app.register_flag == r.reg, what.constData());
        QVERIFY2(gui_app.unregister_flag == r.unreg, what.constData());
        QVERIFY2(app_link.main_show_mode == r.show, what.constData());
        QVERIFY2(app_link.automation_server == r.server, what.constData());
    }
    gui_cmdline_reset(&gui_app.cmdline);
}

// The choice returns 1 when it changed the current folder and 0 when it left it. The cases show
// the order of the sources: the user's settings first, with the personal folder if UsePersonalDir
// is "1" or StartUpDir if it is "0", then the machine-wide file when these yield no folder.
void CmdlineTest::startupFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString user = root.path() + "/user";
    const QString machine = root.path() + "/machine";
    const QString docs = root.path() + "/docs";
    QVERIFY(QDir().mkpath(user) && QDir().mkpath(machine) && QDir().mkpath(docs));
    QVERIFY(QDir().mkpath(root.path() + "/xdg/korva"));
    // Points the machine-wide lookup into the temporary folder, so settings installed on the test
    // computer cannot change the results.
    qputenv("XDG_CONFIG_DIRS", (root.path() + "/xdg").toUtf8());
    const QString system_file = root.path() + "/xdg/korva/settings";
    const QString here = QDir::currentPath();
    // Replaces the whole file; an empty text leaves no machine-wide settings.
    auto write_system = [&](const QString &text) {
        QFile f(system_file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    };
    // Each new set of stored values starts here: the user's section is dropped as a whole, the
    // system file is emptied, and the process goes back to its first folder, since a successful
    // choice moves it.
    auto reset = [&] {
        settings_delete("Korva15Start", nullptr);
        write_system(QString());
        QVERIFY(QDir::setCurrent(here));
    };
    // An empty personal means that no personal folder is known.
    auto choose = [&](std::vector<std::string> args, const char *personal) {
        parsed p(args);
        return gui_choose_startup_dir(&p.cl, personal);
    };
    const std::string docs_s = docs.toStdString();

    // The user's folder.
    reset();
    QCOMPARE(settings_set("Korva15Start", "UsePersonalDir", "0"), 0);
    QCOMPARE(settings_set("Korva15Start", "StartUpDir", user.toUtf8().constData()), 0);
    QCOMPARE(choose({"--use-registry-startin"}, docs_s.c_str()), 1);
    QCOMPARE(QDir::currentPath(), user);
    // Without the switch nothing changes.
    reset();
    QCOMPARE(settings_set("Korva15Start", "UsePersonalDir", "0"), 0);
    QCOMPARE(settings_set("Korva15Start", "StartUpDir", user.toUtf8().constData()), 0);
    QCOMPARE(choose({}, docs_s.c_str()), 0);
    QCOMPARE(QDir::currentPath(), here);
    // A file argument of a known kind keeps the folder, also quoted.
    QCOMPARE(choose({"--use-registry-startin", "my data.dta"}, docs_s.c_str()), 0);
    QCOMPARE(choose({"--use-registry-startin", "g.GPH"}, docs_s.c_str()), 0);
    QCOMPARE(QDir::currentPath(), here);
    // Any other argument does not.
    QCOMPARE(choose({"--use-registry-startin", "notes.txt"}, docs_s.c_str()), 1);
    QCOMPARE(QDir::currentPath(), user);
    // The personal folder, even without StartUpDir.
    reset();
    QCOMPARE(settings_set("Korva15Start", "UsePersonalDir", "1"), 0);
    QCOMPARE(choose({"--use-registry-startin"}, docs_s.c_str()), 1);
    QCOMPARE(QDir::currentPath(), docs);
    // No personal folder known: the machine-wide settings.
    reset();
    QCOMPARE(settings_set("Korva15Start", "UsePersonalDir", "1"), 0);
    // Must follow reset(), which empties this file.
    write_system("[Korva15Start]\nUsePersonalDir=0\nStartUpDir=" + machine + "\n");
    // The user's "1" cannot be met with an empty personal folder, so the machine's own "0" and
    // StartUpDir decide.
    QCOMPARE(choose({"--use-registry-startin"}, ""), 1);
    QCOMPARE(QDir::currentPath(), machine);
    // "0" and no StartUpDir for the user: the machine-wide settings.
    reset();
    QCOMPARE(settings_set("Korva15Start", "UsePersonalDir", "0"), 0);
    write_system("[Korva15Start]\nUsePersonalDir=0\nStartUpDir=" + machine + "\n");
    // A personal folder is passed here but not used, because UsePersonalDir is "0" in both places.
    QCOMPARE(choose({"--use-registry-startin"}, docs_s.c_str()), 1);
    QCOMPARE(QDir::currentPath(), machine);
    // A folder that cannot be made current changes nothing.
    reset();
    QCOMPARE(settings_set("Korva15Start", "UsePersonalDir", "0"), 0);
    // This folder is never created, so changing to it fails; the system file is empty, leaving no
    // second source.
    QCOMPARE(settings_set("Korva15Start", "StartUpDir", (root.path() + "/missing").toUtf8().constData()), 0);
    QCOMPARE(choose({"--use-registry-startin"}, docs_s.c_str()), 0);
    QCOMPARE(QDir::currentPath(), here);
    // "~/" is the home folder.
    reset();
    // With HOME at root, "~/user" is the same folder as in the first case.
    qputenv("HOME", root.path().toUtf8());
    QCOMPARE(settings_set("Korva15Start", "UsePersonalDir", "0"), 0);
    QCOMPARE(settings_set("Korva15Start", "StartUpDir", "~/user"), 0);
    QCOMPARE(choose({"--use-registry-startin"}, docs_s.c_str()), 1);
    QCOMPARE(QDir::currentPath(), user);
    // Nothing stored anywhere: no change.
    reset();
    QCOMPARE(choose({"--use-registry-startin"}, docs_s.c_str()), 0);
    QCOMPARE(QDir::currentPath(), here);
}

// Nothing here needs a window, so the guiless main lets the test run without a display.
QTEST_GUILESS_MAIN(CmdlineTest)
#include "cmdline_test.moc"
