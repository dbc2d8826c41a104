// Windows open wholly on the screen, under a window manager, whatever the
// settings file holds for them: each kind of window opened by its command
// typed into the Command window, with no placement, an empty one (what a
// preference set saved before the window was opened once held), a tiny
// one, one larger than the screen, and ones beyond each edge; the window
// with its frame lies inside the screen's work area. And a preference set
// saved in a session that has opened none of them keeps usable placements
// for every window, in the set and in the windows' own sections. The main
// window first: korva-gui started as a program of its own with a stored
// "KorvaWin" beyond the screen opens, as the window manager shows it,
// wholly on the work area.
#include <QtTest>

#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>

#include <functional>

#include "platform/settings_store.h"
#include "tests/qt/app/gui_process.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/user_input.h"
#include "ui/dataeditor/de_frame.h"
#include "ui/doedit/doedit_frame.h"
#include "ui/graph/graph_frame.h"
#include "ui/mainframe/prefs_sets.h"
#include "ui/prefs/pref_manager.h"
#include "ui/sembuilder/sem_frame.h"
#include "ui/varmanage/var_editor.h"
#include "ui/viewer/viewer_frame.h"

namespace {

CMainFrame *frame = nullptr;

// The line typed into the Command window and Enter, as a user runs it.
void type_command(const QString &line) { QVERIFY(desktop_type_command(frame, line) >= 0); }

struct window_kind {
    const char *name;
    const char *section;   // where its placement is kept
    const char *command;   // what opens it
    std::function<QWidget *()> shown;
    std::function<void()> close;
};

template <class W>
QWidget *first_of() { return desktop_shown<W>(); }

const std::vector<window_kind> &kinds()
{
    static const std::vector<window_kind> list = {
        {"Variables Manager", "VariableManager", "varmanage", first_of<CVariableEditor>,
         [] { if (QWidget *w = desktop_shown<CVariableEditor>()) w->close(); }},
        {"do-file editor", "DoFilePrefManager", "doedit", first_of<CDoEditor>,
         [] { if (QWidget *w = desktop_shown<CDoEditor>()) w->close(); }},
        {"Viewer", "Viewer", "help", first_of<ViewerFrame>,
         [] { if (QWidget *w = desktop_shown<ViewerFrame>()) w->close(); }},
        {"graph window", "GraphWindow", "graph7 x x", first_of<GraphFrame>,
         [] { for (GraphFrame *f : GraphFrame::frames()) delete f; }},
        {"Data Editor", "DataEditor", "browse", first_of<CDataEditor>,
         [] { if (QWidget *w = desktop_shown<CDataEditor>()) w->close(); }},
        {"SEM Builder", "SEM_Builder", "sembuilder",
         [] { return SemBuilderFrame::frames().empty() ? nullptr : (QWidget *)SemBuilderFrame::frames().front(); },
         [] { for (SemBuilderFrame *f : SemBuilderFrame::frames()) f->close(); }},
    };
    return list;
}

QByteArray placement_of(int left, int top, int right, int bottom)
{
    gui_placement p;
    p.normal = {left, top, right, bottom};
    return gui_placement_bytes(p);
}

bool stored_placement(const std::string &section, gui_placement *p)
{
    std::string hex;
    if (settings_get(section.c_str(), "WinPlacement", hex) != 0 || hex.empty())
        return false;
    return gui_placement_from_bytes(QByteArray::fromHex(QByteArray::fromStdString(hex)), p) == 0;
}

// The window with its frame, as the window manager drew it, lies inside
// the work area; the message says where it is when it does not.
bool wholly_on_screen(QWidget *w, QString *where)
{
    int left = 0, right = 0, top = 0;
    if (!ui_x_frame_extents(w, &left, &right, &top))
        return false;
    const QRect g = w->geometry();
    // The frame's lower edge is as wide as its sides.
    const QRect outer = g.adjusted(-left, -top, right, right);
    const QRect work = w->screen() ? w->screen()->availableGeometry() : QRect();
    *where = QStringLiteral("window %1,%2 %3x%4 (frame %5/%6/%7) in %8,%9 %10x%11")
                 .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(left).arg(top).arg(right)
                 .arg(work.x()).arg(work.y()).arg(work.width()).arg(work.height());
    return work.contains(outer) && g.width() >= GUI_PLACEMENT_MIN_SIDE && g.height() >= GUI_PLACEMENT_MIN_SIDE;
}

// The whole screen as the user sees it, kept beside the windows' pictures.
void keep_screen(QString name)
{
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.]")), QStringLiteral("_"));
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QPixmap shot = s->grabWindow(0);
    const QString kept = QStringLiteral(KORVA_BUILD_DIR "/qt_shots");
    QDir().mkpath(kept);
    shot.save(kept + QLatin1Char('/') + name);
}

// The decimal numbers of a CARDINAL property as xprop prints it.
QList<int> cardinals(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.section('=', 1).split(',')) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (ok)
            out << v;
    }
    return out;
}

}  // namespace

class WindowPlacementsXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!ui_x_available())
            QSKIP("needs an X server with xdotool");
        QVERIFY((frame = desktop_start_shown()));
        QCOMPARE(qt_run("set obs 5"), 0);
        QCOMPARE(qt_run("generate x = _n"), 0);
    }
    // First, in the session as it started: no window but the main one has
    // been open.
    void setSavedBeforeTheWindowsOpened();
    void opensOnScreen_data();
    void opensOnScreen();
    void mainWindowOpensOnScreen_data();
    void mainWindowOpensOnScreen();
};

void WindowPlacementsXwmTest::setSavedBeforeTheWindowsOpened()
{
    const QStringList save_new = {"Edit", "Preferences", "Save Preference Set", "New Preferences Set..."};
    bool named = false;
    desktop_observe([&] { QVERIFY(ui_click_menu_path(frame->menuBar(), save_new)); },
                    [&](QWidget *m) {
                        auto *d = qobject_cast<QInputDialog *>(m);
                        QLineEdit *field = d ? d->findChild<QLineEdit *>() : nullptr;
                        if (!field) {
                            m->close();
                            return;
                        }
                        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
                        QTest::keyClicks(field, QStringLiteral("Early"));
                        QTest::keyClick(field, Qt::Key_Return);
                        named = true;
                    },
                    [&](const desktop_effect &) { return named && !QApplication::activeModalWidget(); });
    QVERIFY(named);
    QTRY_VERIFY(std::find(prefs_set_names().begin(), prefs_set_names().end(), "Early") != prefs_set_names().end());
    // No window's placement in the set is an empty rectangle.
    for (const window_kind &k : kinds())
        for (const std::string &section : {std::string("Early\\") + k.section, std::string(k.section)}) {
            gui_placement p;
            if (stored_placement(section, &p))
                QVERIFY2(gui_placement_usable(p), qPrintable(QString::fromStdString(section) + QStringLiteral(": ") +
                                                             QString::number(p.normal.left) + "," +
                                                             QString::number(p.normal.top) + "," +
                                                             QString::number(p.normal.right) + "," +
                                                             QString::number(p.normal.bottom)));
        }
    // The windows the set would give open on the screen.
    for (const char *which : {"Variables Manager", "do-file editor"}) {
        const window_kind &k = *std::find_if(kinds().begin(), kinds().end(),
                                             [&](const window_kind &w) { return std::string(w.name) == which; });
        type_command(QString::fromLatin1(k.command));
        QWidget *w = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((w = k.shown()) && w->isVisible(), 20000);
        QString where;
        QVERIFY2(QTest::qWaitFor([&] { return wholly_on_screen(w, &where); }, 20000),
                 qPrintable(QString::fromLatin1(k.name) + QStringLiteral(": ") + where));
        k.close();
        QTRY_VERIFY_WITH_TIMEOUT(!k.shown(), 20000);
    }
}

void WindowPlacementsXwmTest::opensOnScreen_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("stored");   // empty: nothing stored
    const struct {
        const char *name;
        QByteArray bytes;
    } stored[] = {
        {"none", QByteArray()},
        {"empty", placement_of(0, 0, 0, 0)},
        {"tiny", placement_of(100, 100, 103, 102)},
        {"larger than the screen", placement_of(-50, -40, 5000, 4000)},
        {"beyond the right and bottom", placement_of(1500, 950, 2300, 1550)},
        {"beyond the left and top", placement_of(-900, -700, -100, -200)},
        {"far away", placement_of(2000000000, 2000000000, 2000000600, 2000000400)},
        {"not a placement", QByteArray("\x01\x02\x03", 3)},
    };
    for (int k = 0; k < (int)kinds().size(); ++k)
        for (const auto &s : stored)
            QTest::newRow((std::string(kinds()[(size_t)k].name) + ", " + s.name).c_str()) << k << s.bytes;
}

void WindowPlacementsXwmTest::opensOnScreen()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, stored);
    const window_kind &k = kinds()[(size_t)kind];
    if (stored.isEmpty())
        settings_delete(k.section, "WinPlacement");
    else
        settings_set(k.section, "WinPlacement", stored.toHex().toStdString().c_str());
    type_command(QString::fromLatin1(k.command));
    QWidget *w = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((w = k.shown()) && w->isVisible(), 20000);
    QString where;
    const bool on = QTest::qWaitFor([&] { return wholly_on_screen(w, &where); }, 20000);
    // The picture once the window has drawn itself.
    QVERIFY(QTest::qWaitForWindowExposed(w, 20000));
    w->repaint();
    QApplication::processEvents();
    keep_screen(QStringLiteral("window_placements_%1_%2.png").arg(kind).arg(QTest::currentDataTag()));
    QVERIFY2(on, qPrintable(where));
    k.close();
    QTRY_VERIFY_WITH_TIMEOUT(!k.shown(), 20000);
}

void WindowPlacementsXwmTest::mainWindowOpensOnScreen_data()
{
    QTest::addColumn<QString>("stored");   // "KorvaWin": x, y, width, height, maximised
    QTest::newRow("moved from a larger screen") << "3000,2000,900,700,0";
    QTest::newRow("past the right and bottom") << "1000,600,900,700,0";
    QTest::newRow("past the left and top") << "-500,-300,900,700,0";
    QTest::newRow("larger than the screen") << "100,100,2000,1500,0";
}

void WindowPlacementsXwmTest::mainWindowOpensOnScreen()
{
    QFETCH(QString, stored);
    QTemporaryDir dir;
    write_file(dir.filePath("settings"), QStringLiteral("[Korva]\nKorvaWin=%1\n").arg(stored));
    write_file(dir.filePath("job.do"), marked());
    QProcess p;
    start(p, {true, QString(), {"-q", "do", "job.do"}, false, {"KORVA_PREFS=" + dir.filePath("settings")}}, dir.path());
    QVERIFY(p.waitForStarted());
    QVERIFY2(file_holds(dir.filePath("up.log"), "session up", p), p.readAllStandardError().constData());
    QString main;
    QTRY_VERIFY_WITH_TIMEOUT(!(main = main_window_ids().value(0)).isEmpty(), 20000);
    // The window as the window manager placed it: its position and size
    // (xwininfo) and its frame (_NET_FRAME_EXTENTS), inside the work area
    // (_NET_WORKAREA).
    const auto outer = [&] {
        const QRect client = window_client_rect(main);
        const QList<int> frame = cardinals(ui_x_prop((WId)main.toULongLong(nullptr, 16), "_NET_FRAME_EXTENTS"));
        if (frame.size() < 4 || client.width() == 0)
            return QRect();
        return client.adjusted(-frame[0], -frame[2], frame[1], frame[3]);
    };
    const QList<int> area = cardinals(ui_x_prop(0, QStringLiteral("_NET_WORKAREA")));
    QVERIFY(area.size() >= 4);
    const QRect work(area[0], area[1], area[2], area[3]);
    const auto where = [&] {
        const QRect o = outer();
        return QStringLiteral("framed window %1,%2 %3x%4 in %5,%6 %7x%8")
            .arg(o.x()).arg(o.y()).arg(o.width()).arg(o.height())
            .arg(work.x()).arg(work.y()).arg(work.width()).arg(work.height());
    };
    const bool on = QTest::qWaitFor([&] { return !outer().isEmpty() && work.contains(outer()); }, 20000);
    keep_screen(QStringLiteral("window_placements_main_%1.png").arg(QTest::currentDataTag()));
    QVERIFY2(on, qPrintable(where()));
    p.kill();
    QVERIFY(p.waitForFinished(20000));
}

QTEST_MAIN(WindowPlacementsXwmTest)
#include "window_placements_xwm_test.moc"
