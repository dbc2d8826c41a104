// The Object properties bar's style lists on a running desktop under a
// window manager, with style files of the user's own on the ado-path: a
// list whose object holds no style for it stands on no entry (not on its
// first one); a style whose name is a number (clock positions, angles) is
// sent when picked; and an entry's label that the contour lists send goes
// into the line as a plain word or else as one quoted string token, never
// as pieces of the line (a style's name that is no word is not sent at
// all); a text pasted into an edit box that holds a line end is not sent;
// a caption and its list or box together are as wide as the caption's
// text and the control's own width. The selection is reported with
// `_gedi toolbar`, as a graph object does; the lists are opened and their
// entries clicked with the mouse, the boxes pasted into with the keys.
#include <QtTest>

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/qt/desktop_session.h"
#include "tests/qt/graph/graph_session.h"
#include "tests/qt/user_input.h"
#include "ui/graph/gedit_propbar.h"
#include "ui/graph/graph_frame.h"

namespace {

QTemporaryDir root;
GraphFrame *frame = nullptr;

// The bar's visible list of the id, or null.
GEControlCombo *list_of(int id)
{
    for (GEControlCombo *c : frame->objectBar()->findChildren<GEControlCombo *>())
        if (c->property("commandId").toInt() == id && c->isVisibleTo(frame))
            return c;
    return nullptr;
}

// The bar's visible edit box of the id, or null.
QLineEdit *edit_of(int id)
{
    for (QLineEdit *e : frame->objectBar()->findChildren<QLineEdit *>())
        if (e->property("commandId").toInt() == id && e->isVisibleTo(frame))
            return e;
    return nullptr;
}

// `_gedi toolbar` with its words, as the graph's objects report a new
// selection; the frame rebuilds its bar.
bool select(const std::string &words)
{
    if (qt_run("_gedi toolbar " + words) != 0)
        return false;
    QApplication::processEvents();
    return true;
}

// The lines the bar has queued, each without its hidden marker and its
// carriage return.
std::vector<std::string> queued()
{
    std::vector<std::string> lines;
    const std::string keys = qt_keys_drained();
    size_t from = 0;
    for (size_t at; (at = keys.find('\r', from)) != std::string::npos; from = at + 1) {
        std::string l = keys.substr(from, at - from);
        if (!l.empty() && l[0] == '\xFF')
            l.erase(0, 1);
        lines.push_back(l);
    }
    return lines;
}

// A number member of the class system, the objects on its path made.
bool put_number(const std::string &path, const std::string &value)
{
    for (size_t at = path.find('.', 1); at != std::string::npos; at = path.find('.', at + 1)) {
        const std::string head = path.substr(0, at);
        if (!cls_find_simple(head.substr(1).c_str())) {
            const size_t dot = head.rfind('.');
            if (qt_run(head.substr(0, dot) + ".Declare " + head.substr(dot + 1) + " = .null.new") != 0)
                return false;
        }
    }
    const size_t dot = path.rfind('.');
    return qt_run(path.substr(0, dot) + ".Declare double " + path.substr(dot + 1) + " = " + value) == 0;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string all = "sent:";
    for (const std::string &l : lines)
        all += " [" + l + "]";
    return all;
}

}  // namespace

class GeditPropbarStylesXwmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        qputenv("HOME", (root.path() + "/home").toUtf8());
        QVERIFY(QDir().mkpath(root.path() + "/home"));
        QVERIFY(QDir::setCurrent(root.path()));
        QVERIFY(desktop_start_shown(false));
        // The styles: file name "<class>-<name>.style", its order and label.
        struct style_file {
            const char *name;
            int sequence;
            const char *label;
        } styles[] = {
            {"color-red", 1, "Red"},
            {"color-navy", 2, "Navy"},
            {"symbolsize-small", 1, "Small"},
            {"symbolsize-large", 2, "Large"},
            {"linewidth-thin", 1, "Thin"},
            {"linewidth-thick", 2, "Thick"},
            {"clockdir-3", 1, "3 o'clock"},
            {"clockdir-12", 2, "12 o'clock"},
            {"anglestyle-0", 1, "Horizontal"},
            {"anglestyle-90", 2, "Vertical"},
            {"zyx2rule-hue", 1, "Hue"},
            {"zyx2rule-sky", 2, "Sky Blue"},
            {"zyx2rule-odd", 3, "x) cmd(exit"},
            {"zyx2rule-mac", 4, "A$S_ADO`b'"},
        };
        std::vector<std::pair<std::string, std::string>> files = {
            {"spgraph.class", "class spgraph {\n  double dirty = 0\n}\n"
                              "program OpenEditor\nend\nprogram BrowserOpen\nend\nprogram ModeChange\nend\n"},
            {"spglobal.class", "class spglobal {\n  string current_graph = \"gsp\"\n"
                               "  string edit_graph = \"gsp\"\n}\n"},
        };
        for (const style_file &s : styles)
            files.push_back({std::string(s.name) + ".style", "sequence " + std::to_string(s.sequence) + "\nlabel \"" +
                                                                 s.label + "\"\n"});
        QVERIFY(graph_classes_first("spclasses", files));
        QCOMPARE(qt_run("._Gr_Global = .spglobal.new"), 0);
        gr_device *dev = graph_draw_object("gsp", "spgraph");
        QVERIFY(dev);
        // Drawing a graph leaves no current graph: the objects name theirs.
        QCOMPARE(qt_run("._Gr_Global.current_graph = \"gsp\""), 0);
        QTRY_VERIFY(desktop_shown<GraphFrame>());
        frame = desktop_shown<GraphFrame>();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        frame->activateWindow();
        QTRY_VERIFY(frame->isActiveWindow());
        QVERIFY(graph_choose_item(frame, "File", "Start Graph Editor"));
        QTRY_VERIFY(frame->m_bEditing);
        // Wide enough that the bar's lists are all on it, none behind its
        // extension button.
        frame->resize(1560, 800);
        QTRY_COMPARE(frame->width(), 1560);
        // The plot, marker label, axis, contour, reference line, text box and
        // legend objects.
        for (const char *o : {"sc", "ml", "ax", "ct", "rl", "tb", "lg"})
            QCOMPARE(qt_run(std::string(".gsp.Declare ") + o + " = .null.new"), 0);
        QCOMPARE(qt_run(".gsp.ax.Declare string dlg_major = \"major\""), 0);
        QCOMPARE(qt_run(".gsp.sc.Declare string type = \"linewidth\""), 0);
        qt_keys_drained();
    }

    // A list whose object has no style index for its member shows no entry:
    // the object holds none of the styles listed. One that has an index
    // stands on its entry.
    void aListWithoutTheObjectsStyleShowsNoEntry()
    {
        struct row {
            const char *words;
            int id;
            const char *styledex;  // the member's index, or null for none
            int shown;
        } rows[] = {
            {"scatter gsp.sc", 32938, nullptr, -1},  // marker size
            {"scatter gsp.sc", 32939, nullptr, -1},  // symbol (a class with no styles)
            {"scatter gsp.sc", 32956, nullptr, -1},  // plot type
            {"markerlabel gsp.ml", 32931, nullptr, -1},
            {"markerlabel gsp.ml", 32930, nullptr, -1},
            {"scatter gsp.sc", 32938, "2", 1},
            {"markerlabel gsp.ml", 32930, "1", 0},
        };
        for (const row &r : rows) {
            if (r.styledex)
                QVERIFY(put_number(r.id == 32938 ? ".gsp.sc.style.marker.size.styledex"
                                                 : ".gsp.ml.style.label.position.styledex",
                                   r.styledex));
            QVERIFY(select(r.words));
            QTRY_VERIFY2(list_of(r.id), r.words);
            GEControlCombo *c = list_of(r.id);
            QVERIFY2(c->isVisible(), r.words);
            QCOMPARE(c->currentIndex(), r.shown);
            QCOMPARE(c->currentText().isEmpty(), r.shown < 0);
        }
        qt_keep_screen(frame, QStringLiteral("gedit_propbar_styles_unselected.png"));
        qt_keys_drained();
    }

    // An entry picked sends its style's name, numbers among them.
    void aNumberedStyleIsSent()
    {
        struct row {
            const char *words;
            int id, entry;
            const char *line;
        } rows[] = {
            {"markerlabel gsp.ml", 32930, 1, "_gm_dlg_edits, object(gsp.ml) style(label(position(12)))"},
            {"markerlabel gsp.ml", 32930, 0, "_gm_dlg_edits, object(gsp.ml) style(label(position(3)))"},
            {"axis gsp.ax", 32992, 1, "_gm_dlg_edits, object(gsp.ax) style(majorstyle(tickangle(90)))"},
            {"markerlabel gsp.ml", 32931, 1, "_gm_dlg_edits, object(gsp.ml) style(label(textstyle(color(navy))))"},
        };
        for (const row &r : rows) {
            QVERIFY(select(r.words));
            QTRY_VERIFY2(list_of(r.id), r.words);
            frame->m_listSelections[r.id] = -1;
            qt_keys_drained();
            QVERIFY2(ui_choose_in_combo(list_of(r.id), r.entry), r.words);
            const std::vector<std::string> sent = queued();
            QVERIFY2(sent == std::vector<std::string>{r.line}, joined(sent).c_str());
        }
    }

    // The contour's rule list sends the entry's text in lower case: a plain
    // word as it stands, any other text as one string token.
    void aContourLabelIsOneToken()
    {
        struct row {
            int entry;
            const char *line;
        } rows[] = {
            {0, "_gm_dlg_edits, object(gsp.ct.style) set(rule hue)"},
            {1, "_gm_dlg_edits, object(gsp.ct.style) set(rule \"sky blue\")"},
            {2, "_gm_dlg_edits, object(gsp.ct.style) set(rule \"x) cmd(exit\")"},
            {3, "_gm_dlg_edits, object(gsp.ct.style) set(rule \"a\\$s_ado\\`b'\")"},
        };
        QVERIFY(select("contour gsp.ct"));
        frame->m_listSelections[33057] = -1;
        for (const row &r : rows) {
            qt_keys_drained();
            QVERIFY(ui_choose_in_combo(list_of(33057), r.entry));
            const std::vector<std::string> sent = queued();
            QVERIFY2(sent == std::vector<std::string>{r.line}, joined(sent).c_str());
        }
        qt_keep_screen(frame, QStringLiteral("gedit_propbar_styles_contour.png"));
    }

    // A text pasted into an edit box goes into the box's line as typed;
    // one holding a line end is not sent at all, as its rest would run as
    // another command.
    void aPastedLineEndIsNotSent()
    {
        struct row {
            const char *words;
            int id;
            const char *clip, *line;  // line null: nothing is sent
        } rows[] = {
            {"refline gsp.rl", 32999, "3", "_gm_dlg_edits, object(gsp.rl) set(z 3)"},
            {"refline gsp.rl", 32999, "3\rdisplay 99", nullptr},
            {"refline gsp.rl", 32999, "3\ndisplay 99", nullptr},
            {"bar gsp.sc 2", 32973, "0.5\r\ndisplay 99", nullptr},
            {"textbox gsp.tb", 32915, "\"a\"\rdisplay 99", nullptr},
            {"legend gsp.lg", 33001, "2\rdisplay 99", nullptr},
        };
        for (const row &r : rows) {
            QVERIFY(select(r.words));
            QTRY_VERIFY2(edit_of(r.id), r.words);
            QLineEdit *e = edit_of(r.id);
            QGuiApplication::clipboard()->setText(QString::fromUtf8(r.clip));
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(e->text(), QString::fromUtf8(r.clip));
            qt_keys_drained();
            QTest::keyClick(e, Qt::Key_Return);
            const std::vector<std::string> sent = queued();
            QVERIFY2(r.line ? sent == std::vector<std::string>{r.line} : sent.empty(), joined(sent).c_str());
        }
    }

    // A labelled control is as wide as its caption's text and the list's or
    // box's own width beside it: the caption is not counted twice.
    void aCaptionAndItsControlShareTheWidth()
    {
        struct row {
            const char *words;
            int id, own;  // the control's own width at 96 dots per inch
        } rows[] = {
            {"markerlabel gsp.ml", 32930, 95},
            {"scatter gsp.sc", 32956, 95},
            {"refline gsp.rl", 32999, 80},
            {"legend gsp.lg", 33001, 40},
            {"graph gsp", 33009, 40},  // 60, then 20 narrower
        };
        const double scale = std::max(1.0, frame->logicalDpiX() / 96.0);
        for (const row &r : rows) {
            QVERIFY(select(r.words));
            QWidget *c = nullptr;
            QTRY_VERIFY2((c = list_of(r.id) ? static_cast<QWidget *>(list_of(r.id)) : edit_of(r.id)), r.words);
            QCOMPARE(c->width(), static_cast<int>(r.own * scale));
            // The caption is the label just before the control.
            QLabel *caption = nullptr;
            QList<QAction *> acts = frame->objectBar()->actions();
            for (int i = 1; i < acts.size(); ++i)
                if (frame->objectBar()->widgetForAction(acts[i]) == c)
                    caption = qobject_cast<QLabel *>(frame->objectBar()->widgetForAction(acts[i - 1]));
            QVERIFY2(caption && caption->text().startsWith(QLatin1String("  ")), r.words);
            QVERIFY2(caption->geometry().right() < c->geometry().left(), r.words);
        }
        qt_keep_screen(frame, QStringLiteral("gedit_propbar_styles_widths.png"));
    }

    void cleanupTestCase() { graph_close_windows(); }
};

QTEST_MAIN(GeditPropbarStylesXwmTest)
#include "gedit_propbar_styles_xwm_test.moc"
