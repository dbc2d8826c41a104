// The SEM Builder's Context Bar on the offscreen platform: the bar the
// model's `_sedi toolbar` asks for, kind by kind, filled from the model's
// settings object and style arrays; the signals its fields, boxes and
// buttons send (names and variables checked, colour and level labels
// turned into values, typed texts that could end the line refused); the
// level list the model fills on request; and the group list.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <fstream>
#include <string>
#include <vector>

#include "kernel/interp/core/files/sys_dirs.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/programs/cls/cls_ref.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/unit/interp/err_capture.h"
#include "ui/sembuilder/sem_context_bar.h"
#include "tests/qt/user_input.h"

namespace {

// The model's settings object anew, with these string members (a value
// starting with "#" is declared as the number after it).
bool settings(const std::vector<std::pair<std::string, std::string>> &members)
{
    // The root object is made once and kept; qt_run returns 0 on success, so anything else ends
    // the helper with false.
    if (!cls_find_simple("__SEMG") && qt_run(".__SEMG = .null.new") != 0) return false;
    // Declaring is for the first call, when the object has no such member yet; later calls assign
    // a new empty object. Either way members of an earlier call are gone, so a test that leaves
    // out isexog really has no isexog.
    const char *reset = cls_find_simple("__SEMG.dbsettings") ? ".__SEMG.dbsettings = .null.new"
                                                             : ".__SEMG.Declare dbsettings = .null.new";
    if (qt_run(reset) != 0) return false;
    for (const auto &[name, value] : members) {
        // The "#" must be the first character: {"cns_var", "#5"} becomes "double cns_var = 5",
        // while {"cns", "a1"} becomes a string in compound quotes, which lets a value hold plain
        // double quotes.
        const std::string decl = value.rfind('#', 0) == 0 ? "double " + name + " = " + value.substr(1)
                                                            : "string " + name + " = `\"" + value + "\"'";
        if (qt_run(".__SEMG.dbsettings.Declare " + decl) != 0) return false;
    }
    return true;
}

// A style array of values and the matching one of labels (either left out
// when its list is empty), replacing those of an earlier call.
bool styles(const std::string &kind, const std::vector<std::string> &values, const std::vector<std::string> &labels)
{
    // The first name is 12 characters long, so obj[12] is its terminating zero and picks the
    // values; in the longer name it is the "_" before LABEL and picks the labels. Renaming either
    // object breaks this test.
    for (const char *obj : {"__SEM_STYLES", "__SEM_STYLES_LABEL"}) {
        const std::vector<std::string> &list = obj[12] ? labels : values;
        // The whole object is replaced, not just the array of this kind: a call for "color" also
        // drops a "pointsize" list set before it. An empty list stops here and leaves the object
        // without the array.
        if (qt_run(std::string(".") + obj + " = .null.new") != 0) return false;
        if (list.empty()) continue;
        std::string init;
        // Two entries 10 and 12 give "10", "12" with the comma between them. The quotes are plain
        // ones, so an entry must not contain a double quote.
        for (const std::string &x : list) init += (init.empty() ? "" : ", ") + ("\"" + x + "\"");
        if (qt_run(std::string(".") + obj + ".Declare array " + kind + " = {" + init + "}") != 0) return false;
    }
    return true;
}


// The lines expected in the queue, one for each call given as signal name, argument and undo
// label. All three strings must be there, empty ones too, since they are read by index.
std::vector<std::string> lines(std::initializer_list<std::vector<std::string>> calls)
{
    std::vector<std::string> out;
    for (const auto &c : calls) out.push_back(sem_qt_line(c[0], c[1], c[2]));
    return out;
}

// The two arrays the level command fills, holding one stale entry.
bool level_arrays()
{
    // The entry "stale" stands for levels left by an earlier variable: a test can tell a list that
    // was refilled or emptied from one that was merely left alone.
    for (const char *obj : {"__SEM_STYLES", "__SEM_STYLES_LABEL"})
        if (qt_run(std::string(".") + obj + " = .null.new") != 0 ||
            qt_run(std::string(".") + obj + ".Declare array cts__level = {\"stale\"}") != 0)
            return false;
    return true;
}

// Text of the last message box, written by the hook that init() installs. It keeps its value until
// cleared, so a test that expects a second message clears it in between.
std::string boxed;

}  // namespace

// Each test follows one path: settings() and styles() prepare what the model holds, select() has
// the interpreter rebuild the bar, enter(), pick() and press() act as the user, and
// sem_qt_ring_lines() hands over and empties the queue of signals. The order matters, because the
// bar reads the settings when it is built; changing them afterwards shows nothing until the next
// select(). init() and cleanup() give every test, and every data row, its own diagram and frame.
class SemContextBarTest : public QObject {
    Q_OBJECT

    gr_device *dev = nullptr;
    // Set by init() and cleared by cleanup(), since closing the windows takes the frame away;
    // neither pointer may be kept from one test to the next.
    SemBuilderFrame *frame = nullptr;
    // A member rather than a local, because the search path set in initTestCase() points into this
    // directory for as long as the tests run.
    QTemporaryDir ado;

    QToolBar *bar() const { return frame->contextBar(); }

    // The command numbers of the bar's controls, labels as 0.
    std::vector<int> ids() const
    {
        // The controls come in the order of the bar's actions, so comparing with an expected list
        // checks their order as well as their presence. Actions that hold no SemBarControl are
        // passed over.
        std::vector<int> out;
        for (QAction *a : bar()->actions())
            if (auto *wa = qobject_cast<QWidgetAction *>(a))
                if (auto *c = qobject_cast<SemBarControl *>(wa->defaultWidget())) out.push_back(c->id());
        return out;
    }
    SemBarControl *control(int id) const { return sem_bar::Control(bar(), id); }
    // The odd word keeps a control that is not on the bar apart from one that is there and empty.
    QString text(int id) const { return control(id) ? control(id)->text() : QStringLiteral("<none>"); }

    // The model reports a selection of the class word.
    void select(const char *word)
    {
        // The helpers with checks return void because QCOMPARE and QVERIFY leave a function with a
        // bare return when they fail.
        QCOMPARE(qt_run(std::string("_sedi toolbar b ") + word), 0);
    }
    // The user ends an edit with Enter.
    void enter(int id, const QString &typed)
    {
        SemBarControl *c = control(id);
        QVERIFY(c);
        // A control has either a plain field or a box; for a box the text goes into its line edit,
        // which exists only when the box is editable.
        QLineEdit *e = c->edit ? c->edit : c->combo->lineEdit();
        // The typed text replaces what the field held. Setting it is not yet the end of the edit;
        // the Return key that follows is.
        e->setText(typed);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The user picks entry i of a box's list.
    void pick(int id, int i)
    {
        SemBarControl *c = control(id);
        QVERIFY(c && c->combo);
        // The index is set first, so that a handler reading the box finds the new entry. Setting
        // it from code does not emit activated(), which Qt keeps for the user's choice, hence the
        // signal by hand.
        c->combo->setCurrentIndex(i);
        emit c->combo->activated(i);
        QCoreApplication::processEvents();
    }
    // The user clicks a button of the bar: the Builder's window on screen,
    // the mouse on the button.
    void press(int id)
    {
        SemBarControl *c = control(id);
        QVERIFY(c && c->button);
        QWidget *w = frame->window();
        // Other tests work on a frame that was never shown, but a mouse click needs a window on
        // screen, so it is shown at the first press and left open.
        if (!w->isVisible()) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        // The bar lays out its new controls once it has been shown.
        QTest::qWaitFor([&] { return c->button->isVisible(); }, 20000);
        // The result of the wait above is not looked at: if the button never appeared, this check
        // is the one that fails and says so.
        QVERIFY2(ui_click_button(c->button), "the button is not on screen");
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // The fixture has to be up before anything else here, as the later steps run commands
        // through the interpreter.
        QVERIFY(sem_qt_start());
        // The model's level command: it logs the variable it is asked about
        // and fills the two arrays it is given with that variable's levels.
        QVERIFY(ado.isValid());
        // For y2 the program appends "y2;" to SG_LEVELS and stores the labels "y2 low" and "y2
        // high" with the values 1 and 2, so the tests can see how often and for which variable it
        // ran. The stream is a temporary: it is closed, and the file complete, at the end of this
        // statement.
        std::ofstream(ado.filePath("sg__variables_vlist.ado").toStdString())
            << "program sg__variables_vlist\n"
               "    args sub var labels values\n"
               "    global SG_LEVELS `\"$SG_LEVELS`var';\"'\n"
               "    `labels'[1] = \"`var' low\"\n"
               "    `labels'[2] = \"`var' high\"\n"
               "    `values'[1] = \"1\"\n"
               "    `values'[2] = \"2\"\n"
               "end\n";
        adopath_init();
        sysdirs.macro_ready = true;
        // The temporary directory stands ahead of BASE in the path, so the program written above
        // is met first.
        mac_store("S_ADO", (ado.path().toStdString() + ";BASE").c_str());
        // A dataset whose variables the variable boxes list.
        dsa_store *data = dsa_create(1, 0);
        QVERIFY(data && dsa_start(data) == 0 && dsa_add_obs(data, 2, 1) == 0);
        // The order counts: later tests pick from the variable boxes by position, 0 for y1 and 2
        // for x1.
        for (const char *v : {"y1", "y2", "x1"}) QCOMPARE(qt_run(std::string("generate ") + v + " = 1"), 0);
        QCOMPARE(esample_ensure(), 0);
        // The logger keeps the arguments of calls that are really run; the test on typed text
        // reads them back to see what reached the model.
        QVERIFY(sem_qt_define_logger());
    }
    void init()
    {
        dev = sem_qt_diagram();
        QVERIFY(dev);
        frame = sem_frame_of(gui_sem_view_by_handle(dev));
        QVERIFY(frame);
        // Messages are kept as text here instead of opening a box. The lambda captures nothing so
        // that it can serve as a plain function pointer, which is why the text goes to a variable
        // outside the class.
        sem_host.error_box = [](gr_device *, const char *t) { boxed = t; };
        boxed.clear();
        // Empty settings and empty styles, of every kind and not just colours, so that no test
        // sees what an earlier one declared.
        QVERIFY(settings({}));
        QVERIFY(styles("color", {}, {}));
        // Opening the diagram may queue lines of its own; they are read away here, so a test
        // compares its own signals alone.
        sem_qt_ring();
    }
    void cleanup()
    {
        sem_qt_close_all();
        dev = nullptr;
        frame = nullptr;
    }

    void aNewFrameShowsTheEmptyBar()
    {
        // An empty bar is not without controls: it holds a single label, number 0, with no
        // caption.
        QCOMPARE(ids(), std::vector<int>({0}));
        QCOMPARE(control(0)->caption->text(), QString());
    }

    void aPathAfterALatentVariableShowsItsConstraintAndProperties()
    {
        // The constraint of a path sits in cns, those of a latent variable in cns_mean and
        // cns_var. Setting all of them with different texts shows which member each field reads.
        QVERIFY(settings({{"lname", "L1"}, {"isexog", "1"}, {"cns_mean", "m"}, {"cns_var", "v"}, {"cns", "a1"}}));
        select("sg__latvar");
        QCOMPARE(ids(), std::vector<int>({10003, 10010, 10011, 10001}));
        QCOMPARE(text(10003), QStringLiteral("L1"));
        QCOMPARE(text(10010), QStringLiteral("m"));
        select("sg__path");
        QCOMPARE(ids(), std::vector<int>({10009, 10001}));
        QCOMPARE(text(10009), QStringLiteral("a1"));
        QVERIFY(control(10009)->icon && !control(10009)->icon->pixmap().isNull());
        // The width is part of the bar's layout and is checked as a fixed number, so a change of
        // the field's size has to be made here too.
        QCOMPARE(control(10009)->width(), 120);
        enter(10009, QStringLiteral("b2"));
        press(10001);
        // Ending the edit gives two lines, the setting with the text in quotes and then a redraw;
        // the properties button gives one line and no redraw.
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetSelected", "cns \"b2\"", "set constraint"},
                                        {"Draw", "", ""},
                                        {"SelectionsDlg", "", ""}}));
    }

    void severalObservedVariablesTakeTheirBoxesFromIsexog_data()
    {
        QTest::addColumn<QString>("isexog");
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::vector<int>>("expected");
        QTest::newRow("exogenous") << "1" << true << std::vector<int>{10010, 10011, 10001};
        QTest::newRow("endogenous") << "0" << true << std::vector<int>{10008, 10001};
        // The second column tells a member that is not declared from one that is empty. Without
        // the member the bar is the same as for "0", while a value that is neither 0 nor 1 leaves
        // out all constraint fields.
        QTest::newRow("missing") << "" << false << std::vector<int>{10008, 10001};
        QTest::newRow("neither") << "x" << true << std::vector<int>{10001};
    }
    void severalObservedVariablesTakeTheirBoxesFromIsexog()
    {
        QFETCH(QString, isexog);
        QFETCH(bool, present);
        QFETCH(std::vector<int>, expected);
        // Both constraints are always set, with different texts, so a field that reads the wrong
        // member shows up in the comparisons at the end.
        std::vector<std::pair<std::string, std::string>> m = {{"cns_cons", "c0"}, {"cns_mean", "m0"}};
        if (present) m.push_back({"isexog", isexog.toStdString()});
        QVERIFY(settings(m));
        // A generalized model changes nothing for several variables.
        dev->sem.estmode = 1;
        // The mode has to be set before this call, which builds the bar. For a single exogenous
        // variable the same mode takes 10010 and 10011 away, as eachKindHasItsBar has it.
        select("sg__obsvarm");
        QCOMPARE(ids(), expected);
        if (expected[0] == 10008) QCOMPARE(text(10008), QStringLiteral("c0"));
        if (expected[0] == 10010) QCOMPARE(text(10010), QStringLiteral("m0"));
    }

    void eachKindHasItsBar_data()
    {
        using members = std::vector<std::pair<std::string, std::string>>;
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("estmode");
        QTest::addColumn<members>("set");
        QTest::addColumn<std::vector<int>>("expected");
        // Three states of isexog: 1 brings the mean and variance fields where the kind has them, 0
        // the constant's field, and "x" none of these.
        const members exog{{"isexog", "1"}}, endog{{"isexog", "0"}}, neither{{"isexog", "x"}};
        QTest::newRow("none") << "none" << 0 << exog << std::vector<int>{0};
        QTest::newRow("latent exogenous") << "sg__latvar" << 0 << exog << std::vector<int>{10003, 10010, 10011, 10001};
        QTest::newRow("latent endogenous")
            << "sg__latvar" << 0 << endog << std::vector<int>{10003, 10008, 0, 10006, 10007, 10001};
        QTest::newRow("observed exogenous linear")
            << "sg__obsvar" << 0 << exog << std::vector<int>{10000, 10010, 10011, 10001};
        QTest::newRow("observed exogenous generalized") << "sg__obsvar" << 1 << exog << std::vector<int>{10000, 10001};
        QTest::newRow("observed endogenous")
            << "sg__obsvar" << 1 << endog << std::vector<int>{10000, 10008, 0, 10006, 10007, 10001};
        // With neither state the field 10008 is gone, but the label and the two rotate buttons
        // stay: they are left out for an exogenous variable, not tied to the constant's field.
        QTest::newRow("observed neither")
            << "sg__obsvar" << 0 << neither << std::vector<int>{10000, 0, 10006, 10007, 10001};
        // The rotate buttons 10006 and 10007 with their label come with "gaussian identity"; the
        // next row has another family and ends after the constant's field.
        QTest::newRow("response gaussian")
            << "sg__glmresp" << 1 << members{{"isexog", "0"}, {"familylink", "gaussian identity"}}
            << std::vector<int>{10025, 10024, 10008, 0, 10006, 10007, 10001};
        QTest::newRow("response poisson")
            << "sg__glmresp" << 1 << members{{"isexog", "0"}, {"familylink", "poisson log"}}
            << std::vector<int>{10025, 10024, 10008, 10001};
        QTest::newRow("response exogenous")
            << "sg__glmresp" << 1 << members{{"isexog", "1"}, {"familylink", "gaussian log"}}
            << std::vector<int>{10025, 10024, 10001};
        // No isexog is declared here, which counts as endogenous and keeps 10008. The level box
        // 10026 appears between the variable and the family box.
        QTest::newRow("response multinomial")
            << "sg__glmresp" << 1 << members{{"familylink", "multinomial logit"}, {"basename", "y2"}}
            << std::vector<int>{10025, 10026, 10024, 10008, 10001};
        QTest::newRow("multilevel exogenous")
            << "sg__mllatvar" << 0 << exog << std::vector<int>{10016, 10017, 10018, 10010, 10011, 10001};
        QTest::newRow("multilevel endogenous")
            << "sg__mllatvar" << 0 << endog << std::vector<int>{10016, 10017, 10018, 10008, 0, 10006, 10007, 10001};
        QTest::newRow("latents exogenous") << "sg__latvarm" << 0 << exog << std::vector<int>{10010, 10011, 10001};
        QTest::newRow("multilevel latents endogenous") << "sg__mllatvarm" << 0 << endog << std::vector<int>{10008, 10001};
        // Several responses have no variable box, and no rotate buttons either; what they share is
        // the family box, with the constant's field when endogenous.
        QTest::newRow("responses endogenous") << "sg__glmrespm" << 1 << endog << std::vector<int>{10024, 10008, 10001};
        QTest::newRow("responses exogenous") << "sg__glmrespm" << 1 << exog << std::vector<int>{10024, 10001};
        QTest::newRow("path") << "sg__path" << 0 << exog << std::vector<int>{10009, 10001};
        QTest::newRow("covariance") << "sg__cov" << 0 << exog << std::vector<int>{10009, 10012, 10001};
        QTest::newRow("error") << "sg__errvar" << 0 << exog << std::vector<int>{10023, 10011, 10001};
        QTest::newRow("properties") << "sg__properties" << 0 << exog << std::vector<int>{10001};
    }
    void eachKindHasItsBar()
    {
        using members = std::vector<std::pair<std::string, std::string>>;
        QFETCH(QString, word);
        QFETCH(int, estmode);
        // The short name for the type is needed: QFETCH is a macro, and the comma inside std::pair
        // would split its argument in two.
        QFETCH(members, set);
        QFETCH(std::vector<int>, expected);
        QVERIFY(settings(set));
        dev->sem.estmode = estmode;
        // Start from another bar: nothing of it survives.
        select("sg__errvar");
        select(word.toLatin1().constData());
        QCOMPARE(ids(), expected);
        // Buttons say what they do; boxes and fields have their caption.
        for (int id : expected) {
            // Number 0 is a plain label and may go without a tooltip.
            SemBarControl *c = control(id);
            if (id == 0 || !c) continue;
            QVERIFY2(!c->toolTip().isEmpty(), qPrintable(QString::number(id)));
        }
    }

    void controlsAreFilledFromTheSettings()
    {
        // The variable boxes list the dataset's variables without "(e)".
        QVERIFY(settings({{"varname", "y1"}, {"mlname", "x1"}, {"label", "Level one"}, {"errlabel", "e.y1"},
                          {"cns_var", "#5"}}));
        select("sg__obsvar");
        QComboBox *box = control(10000)->combo;
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("y1"));
        QCOMPARE(box->itemText(2), QStringLiteral("x1"));
        QCOMPARE(text(10000), QStringLiteral("y1"));
        // The settings are the same as before; this kind takes its variable from mlname instead of
        // varname, and its box lists the same three variables.
        select("sg__mllatvar");
        QCOMPARE(text(10016), QStringLiteral("x1"));
        QCOMPARE(control(10016)->combo->count(), 3);
        QCOMPARE(text(10018), QStringLiteral("Level one"));
        QCOMPARE(control(10017)->button->text(), QStringLiteral("..."));
        // A member that holds a number shows as an empty field.
        select("sg__errvar");
        QCOMPARE(text(10023), QStringLiteral("e.y1"));
        QCOMPARE(text(10011), QString());
        // A response variable shows its own name unless it is multinomial.
        QVERIFY(settings({{"varname", "y1"}, {"basename", "y2"}, {"familylink", "ordinal logit"}}));
        // basename is set as well, but with an ordinal family the box must show varname, y1, and
        // the bar has no use for y2.
        select("sg__glmresp");
        QCOMPARE(text(10025), QStringLiteral("y1"));
        QCOMPARE(control(10025)->toolTip(), QStringLiteral("Observed variable"));
    }

    void theTextAndAreaBarsEndEarlyWithoutTheirLists()
    {
        QVERIFY(settings({{"textstyle_size", "14"}, {"color", "navy"}}));
        QVERIFY(styles("pointsize", {}, {}));
        select("sg__text");
        // Without a list of sizes the bar stops after its first box: the two controls behind it
        // are not made, and the 14 in the settings is not shown.
        QCOMPARE(ids(), std::vector<int>({10014}));
        QCOMPARE(text(10014), QString());
        QVERIFY(styles("pointsize", {"10", "12"}, {"10 pt", "12 pt"}));
        select("sg__text");
        QCOMPARE(ids(), std::vector<int>({10014, 10020, 10001}));
        QCOMPARE(control(10014)->combo->count(), 2);
        // 14 is not among the listed sizes 10 and 12, and is shown as it stands.
        QCOMPARE(text(10014), QStringLiteral("14"));
        select("sg__area");
        // The call for "pointsize" replaced both style objects, so there is no colour list here
        // and the bar ends after the colour box.
        QCOMPARE(ids(), std::vector<int>({10019}));
        QCOMPARE(text(10019), QString());
        QVERIFY(styles("color", {"navy", "red"}, {"Navy blue", "Red"}));
        select("sg__area");
        QCOMPARE(ids(), std::vector<int>({10019, 10001}));
        QCOMPARE(control(10019)->combo->count(), 2);
        QCOMPARE(text(10019), QStringLiteral("Navy blue"));
    }

    void aColourIsShownByItsLabelAndSentAsItsValue()
    {
        QVERIFY(styles("color", {"navy", "red"}, {"Navy blue", "Red"}));
        // A value not among the values is shown as itself, cut to 199 bytes
        // on a character boundary.
        const std::string long_value = std::string(198, 'c') + "\xc3\xa9" + std::string(50, 'd');
        QVERIFY(settings({{"color", long_value}}));
        select("sg__area");
        // The value is 198 letters, one letter of two bytes and 50 more, 250 bytes in all. Byte
        // 199 would be the first half of the two-byte letter, so the cut moves back to 198.
        QCOMPARE(text(10019).toUtf8().size(), 198);
        QVERIFY(settings({{"color", "purple"}}));
        select("sg__area");
        QCOMPARE(text(10019), QStringLiteral("purple"));
        // Picking a label sends the value at its place in both styles.
        pick(10019, 1);
        // Entry 1 is the label "Red", sent as the value "red". One choice colours both the fill
        // and the outline, with a single redraw after the two.
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetStyleSelected", "areastyle.fillcolor \"red\"", ""},
                                        {"SetStyleSelected", "areastyle.line.color \"red\"", ""},
                                        {"Draw", "", ""}}));
        // A typed colour that is no label goes as typed.
        enter(10019, QStringLiteral("green"));
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetStyleSelected", "areastyle.fillcolor \"green\"", ""},
                                        {"SetStyleSelected", "areastyle.line.color \"green\"", ""},
                                        {"Draw", "", ""}}));
    }

    void theFamilyBoxShowsLabelsAndSendsItsText()
    {
        QVERIFY(styles("familylink", {"gaussian identity", "poisson log"}, {"Gaussian, identity", "Poisson, log"}));
        QVERIFY(settings({{"isexog", "0"}, {"familylink", "gaussian identity"}, {"varname", "y1"}}));
        dev->sem.estmode = 1;
        select("sg__glmresp");
        SemBarControl *c = control(10024);
        QCOMPARE(c->combo->count(), 2);
        QCOMPARE(text(10024), QStringLiteral("Gaussian, identity"));
        // The line edit is read-only, so a family can be picked but not typed.
        QVERIFY(c->combo->lineEdit()->isReadOnly());
        pick(10024, 1);
        // Unlike the colour box, this one sends the label "Poisson, log" and not the value
        // "poisson log". A Reselect goes before the redraw.
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetSelected", "familylink \"Poisson, log\"", "set family and link"},
                                        {"Reselect", "", ""},
                                        {"Draw", "", ""}}));
    }

    void settingFieldsSendTheirWordAndText()
    {
        QVERIFY(settings({{"isexog", "1"}}));
        select("sg__latvar");
        enter(10010, QStringLiteral("2"));
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetSelected", "cns_mean \"2\"", "set constraint"}, {"Draw", "", ""}}));
        enter(10011, QStringLiteral("v1"));
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetSelected", "cns_var \"v1\"", "set constraint"}, {"Draw", "", ""}}));
        // More than 5280 bytes sends nothing.
        enter(10010, QString(5281, 'a'));
        // 5281 bytes are one too many. Not even the redraw is sent, unlike the refusal of quotes
        // in typedTextThatCouldBreakTheLineIsRefusedWithAMessage.
        QCOMPARE(sem_qt_ring_lines(), std::vector<std::string>());
        QVERIFY(settings({{"isexog", "0"}}));
        select("sg__mllatvar");
        enter(10018, QStringLiteral("School level"));
        enter(10008, QStringLiteral("0"));
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetSelected", "label \"School level\"", "set latent variable label"},
                                        {"Draw", "", ""},
                                        {"SetSelected", "cns_cons \"0\"", "set constraint"},
                                        {"Draw", "", ""}}));
        select("sg__errvar");
        enter(10023, QStringLiteral("e1"));
        QVERIFY(styles("pointsize", {"10"}, {"10"}));
        select("sg__text");
        enter(10014, QStringLiteral("18"));
        // The queue was not read between the two bars, so the lines of both edits stand here in
        // their order; the rebuilds between them add none.
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetSelected", "errlabel \"e1\"", "set error variable label"},
                                        {"Draw", "", ""},
                                        {"SetStyleSelected", "textstyle.size \"18\"", "set font size"},
                                        {"Draw", "", ""}}));
    }

    void buttonsSendTheirSignalsAndOpenTheirDialogs()
    {
        // Static, because the two hooks below must be plain functions and can't capture a local.
        // It outlives the test, so it is emptied first.
        static std::vector<std::string> opened;
        opened.clear();
        // init() does not set these two hooks, so they are saved here and put back after the last
        // press; otherwise later tests would run with the ones below.
        auto *saved_dialog = sem_host.open_dialog;
        auto *saved_text = sem_host.text_dialog;
        sem_host.open_dialog = [](gr_device *, const char *name, const char *args) {
            opened.push_back(std::string(name) + " " + args);
            return 0;
        };
        sem_host.text_dialog = [](gr_device *d, int mode, int, int) {
            opened.push_back(std::string("text ") + d->name + " " + std::to_string(mode));
        };
        QVERIFY(settings({{"isexog", "0"}}));
        select("sg__latvar");
        press(10006);
        press(10007);
        select("sg__cov");
        press(10012);
        select("sg__mllatvar");
        press(10017);
        QVERIFY(styles("pointsize", {"10"}, {"10"}));
        select("sg__text");
        press(10020);
        sem_host.open_dialog = saved_dialog;
        sem_host.text_dialog = saved_text;
        // Three of the five buttons send a signal, and none of them adds a redraw.
        QCOMPARE(sem_qt_ring_lines(), lines({{"RotateError", "left", "rotate error"},
                                        {"RotateError", "right", "rotate error"},
                                        {"MirrorCov", "", "mirror covariance"}}));
        // The other two buttons go through the hooks and queue nothing. The dialog for level
        // variables gets the builder's name "b" as its argument, the text dialog the mode 1.
        QCOMPARE(opened, std::vector<std::string>({"sg__mllatvars b", "text b 1"}));
    }

    void namesAndVariablesAreCheckedBeforeTheyGo()
    {
        select("sg__latvar");
        enter(10003, QStringLiteral("my var"));
        QVERIFY(!boxed.empty());
        // A refused name leaves the queue empty: neither the name nor a redraw goes out.
        QCOMPARE(sem_qt_ring_lines(), std::vector<std::string>());
        boxed.clear();
        enter(10003, QStringLiteral("1abc"));
        QVERIFY(!boxed.empty());
        boxed.clear();
        // An empty name is no error; it is sent as an empty argument.
        enter(10003, QString());
        enter(10003, QStringLiteral("Ability"));
        QVERIFY(boxed.empty());
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetName", "", "set latent variable name"},
                                        {"SetName", "Ability", "set latent variable name"}}));
        select("sg__obsvar");
        // Entry 2 is x1. boxed is still empty from the check above, so the message looked for
        // below belongs to this box, and the one line in the queue is the pick.
        pick(10000, 2);
        enter(10000, QStringLiteral("x y"));
        QVERIFY(!boxed.empty());
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetVariable", "x1", "set observed variable"}}));
        // The nesting-level variables go unchanged.
        select("sg__mllatvar");
        enter(10016, QStringLiteral("school class"));
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetMultilevelLatent", "school class", "set level variables"}}));
    }

    void aMultinomialResponseAsksTheModelForItsLevels()
    {
        // The macro outlives a test and init() does not touch it, so the log starts empty here.
        mac_store("SG_LEVELS", "");
        QVERIFY(settings({{"familylink", "multinomial logit"}, {"basename", "y2"}, {"mnllev", "y2 high"}}));
        // The arrays must exist before select(), since building this bar already runs the level
        // command that writes into them.
        QVERIFY(level_arrays());
        dev->sem.estmode = 1;
        select("sg__glmresp");
        QCOMPARE(text(10025), QStringLiteral("y2"));
        SemBarControl *level = control(10026);
        QCOMPARE(level->combo->count(), 2);
        QCOMPARE(level->combo->itemText(0), QStringLiteral("y2 low"));
        QCOMPARE(text(10026), QStringLiteral("y2 high"));
        // One entry in the log: building the bar asked for the levels of y2 once.
        QCOMPARE(QString::fromUtf8(mac_value("SG_LEVELS")), QStringLiteral("y2;"));
        // A level picked goes as its value before the variable's name.
        pick(10026, 0);
        // Entry 0 is "y2 low" with the value 1, and with the variable's name that makes "1.y2".
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetVariable", "1.y2", "set observed variable"}}));
        // Another variable: it is set, and the list shows its levels.
        pick(10025, 0);
        QCOMPARE(sem_qt_ring_lines(), lines({{"SetVariable", "y1", "set observed variable"}}));
        // The pointer from before is still good: the new variable refills the list in the same
        // control, with no rebuild of the bar.
        QCOMPARE(level->combo->itemText(1), QStringLiteral("y1 high"));
        QCOMPARE(QString::fromUtf8(mac_value("SG_LEVELS")), QStringLiteral("y2;y1;"));
        // A level chosen while the variable box holds a name with a blank.
        enter(10025, QStringLiteral("my var"));
        boxed.clear();
        // Whatever the typed name itself caused, a message or queued lines, is put aside, so the
        // checks below see the effect of the pick alone.
        sem_qt_ring_lines();
        pick(10026, 1);
        QVERIFY(!boxed.empty());
        QCOMPARE(sem_qt_ring_lines(), std::vector<std::string>());
    }

    void aLevelNameThatCouldEndItsQuotesAsksForNothing()
    {
        mac_store("SG_LEVELS", "");
        QVERIFY(settings({{"familylink", "multinomial logit"}, {"basename", "y2"}}));
        QVERIFY(level_arrays());
        dev->sem.estmode = 1;
        select("sg__glmresp");
        QCOMPARE(QString::fromUtf8(mac_value("SG_LEVELS")), QStringLiteral("y2;"));
        // The list must have entries at this point, or the count of 0 in the loop would prove
        // nothing.
        QVERIFY(control(10026)->combo->count() > 0);
        // The quote would end the name's quotes and the rest would run: the
        // level command is skipped and the stale levels are not shown.
        for (const std::string &bad : {std::string("y\" ; display \"run"), std::string(5400, 'v')}) {
            // Called directly, so that the name meets the checks of the level list itself and not
            // those of the variable box.
            sem_bar::RefreshLevelList(bar(), bad);
            QCOMPARE(QString::fromUtf8(mac_value("SG_LEVELS")), QStringLiteral("y2;"));
            QCOMPARE(control(10026)->combo->count(), 0);
        }
        sem_bar::RefreshLevelList(bar(), std::string(5399, 'v'));
        // 5399 bytes is the longest name that still goes through, one less than the refused one
        // above. The log then holds "y2;", the name and its semicolon: 3 + 5399 + 1 = 5403.
        QCOMPARE(QString::fromUtf8(mac_value("SG_LEVELS")).size(), 3 + 5399 + 1);
    }

    void typedTextThatCouldBreakTheLineIsRefusedWithAMessage()
    {
        QVERIFY(settings({{"isexog", "1"}}));
        select("sg__mllatvar");
        // Closing compound quotes would end the argument and run the rest.
        std::string out;
        {
            // The refusal is printed as output rather than shown in a box, so it is caught here;
            // the text has to be taken before the capture ends with its block.
            err_capture cap;
            enter(10018, QStringLiteral("x\"' ; sg__global.calls = J(0,1,\"\") ; `\"y"));
            out = cap.text();
        }
        QVERIFY2(out.find("not sent") != std::string::npos, out.c_str());
        // The setting is held back but the redraw still goes.
        QCOMPARE(sem_qt_ring_lines(), lines({{"Draw", "", ""}}));
        // Macro characters arrive as typed.
        enter(10018, QStringLiteral("cost in $ `a' \"q\""));
        const std::vector<std::string> sent = sem_qt_ring_lines();
        QCOMPARE(sent.size(), size_t(2));
        // The queued line is run as a command, because the text in the queue does not show whether
        // $ and `a' would be expanded on the way to the model; the logged argument does.
        QCOMPARE(cmd_exec_expanded(sent[0].c_str(), 0, 0), 0);
        const kv_outcome shown = kv_test_run("sg__global.calls");
        QVERIFY2(shown.shown.find("b|SetSelected|label \"cost in $ `a' \"q\"\"|set latent variable label") !=
                     std::string::npos,
                 shown.shown.c_str());
    }

    void aKindOutsideTheTableLeavesTheBar()
    {
        select("sg__path");
        dev->sem.toolbar_kind = 15;
        // The number is put straight into the device, past the command, to reach the bar's own
        // check of the kind.
        sem_bar::UpdateContextBar(frame, dev);
        QCOMPARE(ids(), std::vector<int>({10009, 10001}));
        // An unknown word leaves it too (the kernel stores kind 0 only).
        {
            err_capture cap;
            // The command returns 0 even for a word it does not know, so the bar is what shows
            // that nothing was done.
            QCOMPARE(qt_run("_sedi toolbar b sg__nothing"), 0);
        }
        QCOMPARE(ids(), std::vector<int>({10009, 10001}));
        // The word "none" is a known one and does replace the bar, with the empty label.
        select("none");
        QCOMPARE(ids(), std::vector<int>({0}));
    }

    void theGroupListFollowsTheSettings()
    {
        QComboBox *groups = frame->groupBox();
        QVERIFY(groups);
        // No groups member: the list stays as it is.
        groups->addItem(QStringLiteral("kept"));
        // init() left the settings without a groups array, so the entry added above must survive.
        QCOMPARE(qt_run("_sedi group b 1"), 0);
        QCOMPARE(groups->count(), 1);
        QVERIFY(qt_run(".__SEMG.dbsettings.Declare array groups = {\"g1\", \"g2\", \"g3\"}") == 0);
        QCOMPARE(qt_run("_sedi group b 1"), 0);
        QCOMPARE(groups->count(), 3);
        // The command counts from 0: group 1 of g1, g2, g3 is g2.
        QCOMPARE(groups->currentIndex(), 1);
        QCOMPARE(groups->currentText(), QStringLiteral("g2"));
        QCOMPARE(qt_run("_sedi group b 3"), 0);
        QCOMPARE(groups->count(), 3);
        // With three entries 3 is already past the end. The list is filled all the same, but no
        // entry is current; -1 below gives the same.
        QCOMPARE(groups->currentIndex(), -1);
        QCOMPARE(qt_run("_sedi group b -1"), 0);
        QCOMPARE(groups->currentIndex(), -1);
    }

    void manyRebuildsKeepOneSetOfControls()
    {
        QVERIFY(settings({{"isexog", "0"}}));
        // The last round is i = 49, an odd number, so the covariance bar is the one left standing.
        for (int i = 0; i < 50; ++i) select(i % 2 ? "sg__cov" : "sg__latvar");
        QCoreApplication::processEvents();
        // Objects given to deleteLater() need not be gone after processEvents(); their delete
        // events are sent here by hand, so the count below does not depend on the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ids(), std::vector<int>({10009, 10012, 10001}));
        // The children are counted, not the actions: the 50 rounds make 25 bars of six controls
        // and 25 of three, 225 in all, and those left behind would be found here even when the bar
        // no longer shows them.
        QCOMPARE(bar()->findChildren<SemBarControl *>().size(), qsizetype(3));
    }
};

// The macro supplies main() with the QApplication the widgets need. As the class with Q_OBJECT is
// defined in this source file, moc's output has to be included after it.
QTEST_MAIN(SemContextBarTest)
#include "sem_context_bar_test.moc"
