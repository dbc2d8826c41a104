// The graph editor's recording and undo commands on a real X server, with
// the program set up as korva-gui sets itself up, over a graph of the
// test's own class: a table of steps, each a click on the window's bar or
// menu or a key pressed in the graph, and what the window then shows (the
// recording and pause buttons, Undo's state and text) and what went to
// the graph (the lines queued or run). Ending a recording with steps asks
// for its name in the Save Recording dialog, typed there as a user types
// it; the picture of the dialog is kept. The object browser's button hides
// and shows its pane.
#include <QtTest>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <fstream>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "include/korva/host/graph_editor.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/interp/core/macro_store.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/gedit_mode.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/graph_command_ids.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_view.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

GraphFrame *graph_window() { return desktop_shown<GraphFrame>(); }

QString onoff(const QAction *a)
{
    if (!a)
        return QStringLiteral("none");
    return QString(a->isEnabled() ? "on" : "off") + (a->isChecked() ? "+checked" : "");
}

// What the window shows of the commands, and the lines the step sent
// (gathered in keys while a wait goes on), without the size notices that
// the window's layout sends the graph on its way into edit mode.
QString shown(GraphFrame *f, gr_device *dev, std::string &keys)
{
    keys += qt_keys_drained();
    std::string lines;
    for (size_t at = 0, end; at < keys.size(); at = end + 1) {
        end = keys.find('\r', at);
        if (end == std::string::npos)
            end = keys.size();
        const std::string line = keys.substr(at, end - at + 1);
        if (line.find(".Dimensions ") == std::string::npos)
            lines += line;
    }
    QString k;
    for (char c : lines)
        k += c == '\xFF' ? QStringLiteral("<hidden>") : c == '\r' ? QStringLiteral("<cr>") : QString(QLatin1Char(c));
    // The bar's Undo button tells the step's description; the menu item
    // keeps its plain text.
    const QString undo = f->barAction(GRAPH_CMD_UNDO)->toolTip().section(QLatin1Char('\t'), 0, 0).remove('&');
    return QStringLiteral("rec=%1 paused=%2 start=%3 pause=%4 undo=%5 \"%6\" keys=%7")
        .arg(host_graph_editor_recording(dev) ? 1 : 0)
        .arg(host_graph_editor_recording_paused(dev) ? 1 : 0)
        .arg(onoff(f->barAction(GREC_CMD_START_END)), onoff(f->barAction(GREC_CMD_PAUSE_TOGGLE)),
             onoff(f->menuAction(GRAPH_CMD_UNDO)), undo, k);
}

}  // namespace

class GeditRecorderUndoXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(desktop_start_shown(false));
        // The graph class: the editor's requests answered with nothing; the
        // end of a recording keeps what it was given. The graphs' global
        // object, which names the graph being edited.
        QVERIFY(graph_classes_first(
            "gruclasses",
            {{"grugraph.class",
              "class grugraph {\n  double dirty = 0\n  string _dialog = \"twoway\"\n  array recorder = {}\n}\n"
              "program OpenEditor\nend\n"
              "program BrowserOpen\nend\n"
              "program ModeChange\nend\n"
              "program RecorderEnd\n  global gru_end `\"`0'\"'\nend\n"},
             {"gruglobal.class", "class gruglobal {\n  string edit_graph = \"\"\n}\n"}}));
        QCOMPARE(qt_run("._Gr_Global = .gruglobal.new"), 0);
    }
    void steps();
    void cleanupTestCase() { graph_close_windows(); }
};

void GeditRecorderUndoXvfbTest::steps()
{
    gr_device *dev = graph_draw_object("gru", "grugraph");
    QVERIFY(dev);
    QTRY_VERIFY(graph_window());
    GraphFrame *g = graph_window();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->activateWindow();
    QTRY_VERIFY(g->isActiveWindow());
    GraphView *view = g->GetActiveGraphView();
    QVERIFY(view);
    // The graph is the one its editor edits (as its OpenEditor would say).
    QCOMPARE(qt_run("._Gr_Global.edit_graph = \"gru\""), 0);
    // A step of the graph's own to undo, and one to redo.
    dev->ged_undo_ok = 1;
    dev->ged_undo_label = "move text";
    dev->ged_redo_ok = 1;
    qt_keys_drained();

    const QString opened = QStringLiteral("<hidden>.gru.BrowserOpen<cr>");
    const QString undo = gui_text_menu("EDIT_UNDO").section(QLatin1Char('\t'), 0, 0).remove('&');
    const QString with_label = undo + QStringLiteral(" - move text");
    const auto click_bar = [&](int id) { return [&, id] { return ui_click_button_of(g->barAction(id)); }; };
    // A key pressed in the graph of the window a user looks at.
    const auto key = [&](Qt::Key k) {
        return [&, k] {
            g->activateWindow();
            if (!QTest::qWaitFor([&] { return g->isActiveWindow(); }, 20000))
                return false;
            QTest::keyClick(view, k, Qt::ControlModifier);
            return true;
        };
    };
    struct step {
        const char *what;
        std::function<bool()> act;
        QString expected;
    };
    const step steps[] = {
        // Viewing: the recorder's buttons and Undo are greyed.
        {"viewing", [] { return true; },
         "rec=0 paused=0 start=off pause=off undo=off \"" + undo + "\" keys="},
        {"Start Graph Editor", [&] { return graph_choose_item(g, "File", "Start Graph Editor"); },
         "rec=0 paused=0 start=on pause=off undo=on \"" + with_label + "\" keys=" + opened},
        // Recording: checked; Pause usable; Undo greyed though a step waits.
        {"start recording", click_bar(GREC_CMD_START_END),
         "rec=1 paused=0 start=on+checked pause=on undo=off \"" + with_label + "\" keys="},
        {"pause", click_bar(GREC_CMD_PAUSE_TOGGLE),
         "rec=1 paused=1 start=on+checked pause=on+checked undo=off \"" + with_label + "\" keys="},
        {"unpause", click_bar(GREC_CMD_PAUSE_TOGGLE),
         "rec=1 paused=0 start=on+checked pause=on undo=off \"" + with_label + "\" keys="},
        {"Ctrl+Z while recording", key(Qt::Key_Z),
         "rec=1 paused=0 start=on+checked pause=on undo=off \"" + with_label + "\" keys="},
        // A recording without steps ends unasked.
        {"end an empty recording", click_bar(GREC_CMD_START_END),
         "rec=0 paused=0 start=on pause=off undo=on \"" + with_label + "\" keys=<hidden>.gru.RecorderEnd<cr>"},
        {"Ctrl+Z", key(Qt::Key_Z),
         "rec=0 paused=0 start=on pause=off undo=on \"" + with_label + "\" keys=<hidden>gr_undo<cr>"},
        {"Ctrl+Y", key(Qt::Key_Y),
         "rec=0 paused=0 start=on pause=off undo=on \"" + with_label + "\" keys=<hidden>gr_redo<cr>"},
        {"Edit > Undo", [&] { return graph_choose_item(g, "Edit", undo); },
         "rec=0 paused=0 start=on pause=off undo=on \"" + with_label + "\" keys=<hidden>gr_undo<cr>"},
        // Ctrl+D clears a selection there is, and does nothing without one.
        {"Ctrl+D without a selection", key(Qt::Key_D),
         "rec=0 paused=0 start=on pause=off undo=on \"" + with_label + "\" keys="},
        {"Ctrl+D with an object selected",
         [&] {
             dev->ged_toolbar_kind = 2;
             if (!QTest::qWaitFor([&] { return g->menuAction(GEDIT_CMD_DESELECT)->isEnabled(); }, 20000))
                 return false;
             const bool pressed = key(Qt::Key_D)();
             dev->ged_toolbar_kind = 0;
             return pressed;
         },
         "rec=0 paused=0 start=on pause=off undo=on \"" + with_label + "\" keys=<hidden>.gru.ClearSelection<cr>"},
        {"start recording again", click_bar(GREC_CMD_START_END),
         "rec=1 paused=0 start=on+checked pause=on undo=off \"" + with_label + "\" keys="},
    };
    for (const step &s : steps) {
        std::string keys;
        QVERIFY2(s.act(), s.what);
        QTRY_COMPARE_WITH_TIMEOUT(shown(g, dev, keys), s.expected, 20000);
    }

    // A recording with a step: its end asks for the name; Save is usable
    // once a name is typed and greyed again when the field is emptied.
    QCOMPARE(qt_run(".gru.recorder.Arrpush \"step\""), 0);
    QStringList seen;
    const desktop_effect e = desktop_observe([&] { QVERIFY(ui_click_button_of(g->barAction(GREC_CMD_START_END))); },
                                             [&](QWidget *w) {
                                                 auto *d = qobject_cast<GraphRecorderSaveDlg *>(w);
                                                 if (!d) {
                                                     w->close();
                                                     return;
                                                 }
                                                 QLineEdit *name = d->nameEdit();
                                                 seen << d->windowTitle();
                                                 for (QLabel *l : d->findChildren<QLabel *>())
                                                     seen << l->text();
                                                 seen << QString::number(d->saveButton()->isEnabled());
                                                 QTest::mouseClick(name, Qt::LeftButton);
                                                 QTest::keyClick(name, Qt::Key_X);
                                                 seen << QString::number(d->saveButton()->isEnabled());
                                                 QTest::keyClick(name, Qt::Key_Backspace);
                                                 seen << QString::number(d->saveButton()->isEnabled());
                                                 QTest::keyClicks(name, QStringLiteral("sub/take1"));
                                                 seen << QString::number(d->saveButton()->isEnabled());
                                                 seen << name->text();
                                                 QApplication::processEvents();
                                                 qt_keep_picture(d, QStringLiteral("gedit_save_recording.png"));
                                                 QTest::mouseClick(d->saveButton(), Qt::LeftButton);
                                             });
    QVERIFY2(e.text().contains(QLatin1String("modal GraphRecorderSaveDlg")), qPrintable(e.text()));
    const QStringList want{gui_text_ui_ex("GRAPH_TITLE_SAVE_GRAPH_RECORDING"), gui_text_ui_ex("GRAPH_LBL_RECORDING_NAME"),
                           "0", "1", "0", "1", "sub/take1"};
    QCOMPARE(seen, want);
    const std::string file = graph_recordings_folder() + "/sub/take1.grec";
    QCOMPARE(std::string(mac_value("gru_end")), "`\"" + file + "\"'");
    std::string keys;
    QTRY_COMPARE(shown(g, dev, keys),
                 "rec=0 paused=0 start=on pause=off undo=on \"" + with_label + "\" keys=");

    // The bar's object-browser button hides the pane and shows it again,
    // its text and check mark following the pane.
    const auto browser = [&] {
        QAction *a = g->barAction(GEDIT_CMD_BROWSER);
        return QStringLiteral("%1 %2 pane %3").arg(a->toolTip().remove('&'), onoff(a)).arg(!g->browserPaneClosed());
    };
    const QString hide = gui_text_menu("GRAPHEDITOR_GRAPH_HIDEOBJECTBROWSER").remove('&'),
                  show = gui_text_menu("GRAPHEDITOR_GRAPH_SHOWOBJECTBROWSER").remove('&');
    QTRY_COMPARE(browser(), hide + " on+checked pane 1");
    QVERIFY(ui_click_button_of(g->barAction(GEDIT_CMD_BROWSER)));
    QTRY_COMPARE(browser(), show + " on pane 0");
    QVERIFY(ui_click_button_of(g->barAction(GEDIT_CMD_BROWSER)));
    QTRY_COMPARE(browser(), hide + " on+checked pane 1");
    QVERIFY(graph_choose_item(g, "File", "St"));
    QTRY_COMPARE(g->m_bEditing, 0);
    // Viewing: greyed, unchecked, saying Show.
    QTRY_COMPARE(browser(), show + " off pane 0");
}

QTEST_MAIN(GeditRecorderUndoXvfbTest)
#include "gedit_recorder_undo_xvfb_test.moc"
