// The SEM Builder's Context Bar driven as a user drives it, on a real X
// server: an object of the test diagram clicked with the pointer tells the
// model the selection; the test's model answers as the model objects do,
// with the settings of the row's object and `_sedi toolbar` for its class
// word; the bar then shows the row's controls in order with the settings'
// texts. One control is then used with the mouse and keys (text typed and
// Enter, an entry chosen from a list, a button clicked), and the calls the
// model receives are read back from the model itself, so that a text with
// ` $ " ' in it is seen as it arrives, not as the line that carries it.
// A refused name shows its message and a button that opens a window opens
// it; either, closed, has sent nothing. No control is greyed, captions sit
// beside their fields, and a choice from a list sends only the choice.
#include <QtTest>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "tests/qt/sembuilder/sem_qt_fixture.h"
#include "tests/qt/user_input.h"
#include "ui/sembuilder/sem_context_bar.h"
#include "ui/sembuilder/sem_view.h"

namespace {

SemBuilderFrame *frame = nullptr;
gr_device *dev = nullptr;

// A text with the bytes a command line treats as its own.
const char *const HOSTILE = "p`q' $r \"s\" 'u'";

// The model of the test: every call is kept; a selection is answered with
// the class word of the row's object (none for an empty selection).
bool define_model()
{
    const char *defs[] = {
        "class sg__picker { string colvector calls ; string scalar word ; void signal() }",
        "void sg__picker::signal(string scalar a, string scalar b, string scalar c, string scalar d) { "
        "calls = calls \\ (a + \"|\" + b + \"|\" + c + \"|\" + d) ; "
        "if (b == \"Selected\") { if (c == \"\") korva(\"_sedi toolbar b none\") ; "
        "else korva(\"_sedi toolbar b \" + word) } }",
        "sg__global = sg__picker()",
    };
    for (const char *d : defs)
        if (kv_test_run(d).rc != 0) return false;
    return true;
}

// Runs each queued line as the interpreter would (macros expanded).
void run_queued()
{
    for (const std::string &line : sem_qt_ring_lines())
        if (!line.empty()) cmd_exec_expanded(line.c_str(), 0, 0);
}

// The calls the model received, one a line, and emptied.
QStringList calls()
{
    const kv_outcome o =
        kv_test_run("for (i = 1; i <= rows(sg__global.calls); i++) printf(\"%s\\n\", sg__global.calls[i])");
    kv_test_run("sg__global.calls = J(0, 1, \"\")");
    QStringList out = QString::fromStdString(o.shown).split(QLatin1Char('\n'));
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

// A model point as a pixel of the canvas.
QPoint pixel(double xm, double ym)
{
    const int32_t *r = dev->scr_draw_rect;
    const double s = (r[2] - r[0] - 1) / double(dev->st.x_extent);
    return QPoint(int(std::lround(r[0] + xm * s)), int(std::lround(r[3] - ym * s)));
}

QPoint centre_of(int n)
{
    const sem_draw_object *o = sem_object(dev, n);
    return o ? QPoint(int(o->bounds[0] + o->bounds[2]) / 2, int(o->bounds[1] + o->bounds[3]) / 2) : QPoint();
}

// The model's settings for the selection and its style arrays, replacing
// those of an earlier row.
struct member {
    const char *name, *value;
};
struct style {
    const char *kind;
    std::vector<const char *> values, labels;
};

bool set_model(const std::vector<member> &members, const std::vector<style> &styles)
{
    std::vector<std::string> lines = {"_cls .__SEMG = .null.new", "_cls .__SEMG.Declare dbsettings = .null.new",
                                      "_cls .__SEM_STYLES = .null.new", "_cls .__SEM_STYLES_LABEL = .null.new"};
    for (const member &m : members)
        lines.push_back(std::string("_cls .__SEMG.dbsettings.Declare string ") + m.name + " = `\"" + m.value + "\"'");
    for (const style &s : styles)
        for (const char *obj : {"__SEM_STYLES", "__SEM_STYLES_LABEL"}) {
            const std::vector<const char *> &list = obj[12] ? s.labels : s.values;
            std::string init;
            for (const char *x : list) init += (init.empty() ? "\"" : ", \"") + std::string(x) + "\"";
            lines.push_back(std::string("_cls .") + obj + ".Declare array " + s.kind + " = {" + init + "}");
        }
    for (const std::string &l : lines)
        if (cmd_exec_expanded(l.c_str(), 0, 0) != 0) return false;
    return true;
}

// The controls the bar shows, in order.
std::vector<SemBarControl *> shown()
{
    std::vector<SemBarControl *> out;
    for (QAction *a : frame->contextBar()->actions())
        if (auto *wa = qobject_cast<QWidgetAction *>(a))
            if (auto *c = qobject_cast<SemBarControl *>(wa->defaultWidget())) out.push_back(c);
    return out;
}

enum act_kind { TYPE, CHOOSE, CLICK, NOTHING };

struct bar_row {
    const char *name;
    const char *word;            // the class word the model answers with
    const char *target;          // "box0", "path" or "empty"
    int estmode;
    std::vector<member> members;
    std::vector<style> styles;
    std::vector<int> ids;        // the controls shown, labels as 0
    std::vector<std::pair<int, const char *>> texts;  // what fields show
    act_kind act;
    int control;
    QString typed;               // TYPE: the text; CHOOSE: the entry's index
    QStringList received;        // the calls the model receives
    const char *modal;           // the key of the modal window's message or title, if one comes up
};

QString call(const char *verb, const QString &arg, const char *label)
{
    return QStringLiteral("b|%1|%2|%3").arg(QLatin1String(verb), arg, QLatin1String(label));
}
QString quoted(const char *word, const QString &text) { return QLatin1String(word) + QStringLiteral(" \"") + text + QLatin1Char('"'); }
const QString DRAW = QStringLiteral("b|Draw||");

const std::vector<bar_row> &rows()
{
    const QString h = QString::fromUtf8(HOSTILE);
    const style familylink{"familylink", {"gaussian identity", "bernoulli logit"}, {"Gaussian, identity", "Bernoulli, logit"}};
    static const std::vector<bar_row> table = {
        {"exogenous latent: name, mean, variance, Properties; a typed mean constraint", "sg__latvar", "box0", 0,
         {{"lname", "Ability"}, {"isexog", "1"}, {"cns_mean", "m1"}, {"cns_var", "v1"}}, {},
         {SEM_BAR_NAME, SEM_BAR_CNS_MEAN, SEM_BAR_CNS_VAR, SEM_BAR_PROPERTIES},
         {{SEM_BAR_NAME, "Ability"}, {SEM_BAR_CNS_MEAN, "m1"}, {SEM_BAR_CNS_VAR, "v1"}}, TYPE, SEM_BAR_CNS_MEAN,
         h, {call("SetSelected", quoted("cns_mean", h), "set constraint"), DRAW}, nullptr},
        {"endogenous latent: name, intercept, error rotation, Properties; rotate right", "sg__latvar", "box0", 0,
         {{"lname", "F"}, {"isexog", "0"}, {"cns_cons", "c1"}}, {},
         {SEM_BAR_NAME, SEM_BAR_CNS_CONS, 0, SEM_BAR_ROTATE_LEFT, SEM_BAR_ROTATE_RIGHT, SEM_BAR_PROPERTIES},
         {{SEM_BAR_CNS_CONS, "c1"}}, CLICK, SEM_BAR_ROTATE_RIGHT, {},
         {call("RotateError", QStringLiteral("right"), "rotate error")}, nullptr},
        {"latent name with a blank is refused with the message", "sg__latvar", "box0", 0, {{"isexog", "1"}}, {},
         {SEM_BAR_NAME, SEM_BAR_CNS_MEAN, SEM_BAR_CNS_VAR, SEM_BAR_PROPERTIES}, {}, TYPE, SEM_BAR_NAME,
         QStringLiteral("my var"), {}, "SEM_MSGBOX_INVALID_NAME"},
        {"latent name emptied sends an empty name", "sg__latvar", "box0", 0, {{"lname", "F"}, {"isexog", "1"}}, {},
         {SEM_BAR_NAME, SEM_BAR_CNS_MEAN, SEM_BAR_CNS_VAR, SEM_BAR_PROPERTIES}, {{SEM_BAR_NAME, "F"}}, TYPE,
         SEM_BAR_NAME, QString(), {call("SetName", QString(), "set latent variable name")}, nullptr},
        {"exogenous observed, linear: variable, mean, variance, Properties; a variable chosen", "sg__obsvar", "box0",
         0, {{"varname", "x1"}, {"isexog", "1"}}, {},
         {SEM_BAR_VARIABLE, SEM_BAR_CNS_MEAN, SEM_BAR_CNS_VAR, SEM_BAR_PROPERTIES}, {{SEM_BAR_VARIABLE, "x1"}},
         CHOOSE, SEM_BAR_VARIABLE, QStringLiteral("1"),
         {call("SetVariable", QStringLiteral("x2"), "set observed variable")}, nullptr},
        {"exogenous observed, generalized: variable and Properties; Properties clicked", "sg__obsvar", "box0", 1,
         {{"varname", "x1"}, {"isexog", "1"}}, {}, {SEM_BAR_VARIABLE, SEM_BAR_PROPERTIES}, {}, CLICK,
         SEM_BAR_PROPERTIES, {}, {call("SelectionsDlg", QString(), "")}, nullptr},
        {"observed neither exogenous nor endogenous: no constraint box", "sg__obsvar", "box0", 0,
         {{"varname", "x1"}, {"isexog", "x"}}, {},
         {SEM_BAR_VARIABLE, 0, SEM_BAR_ROTATE_LEFT, SEM_BAR_ROTATE_RIGHT, SEM_BAR_PROPERTIES}, {}, CLICK,
         SEM_BAR_ROTATE_LEFT, {}, {call("RotateError", QStringLiteral("left"), "rotate error")}, nullptr},
        {"gaussian response: variable, family by label, intercept, rotation; a family chosen", "sg__glmresp", "box0",
         1, {{"varname", "x2"}, {"isexog", "0"}, {"familylink", "gaussian identity"}}, {familylink},
         {SEM_BAR_RESPONSE, SEM_BAR_FAMILYLINK, SEM_BAR_CNS_CONS, 0, SEM_BAR_ROTATE_LEFT, SEM_BAR_ROTATE_RIGHT,
          SEM_BAR_PROPERTIES},
         {{SEM_BAR_RESPONSE, "x2"}, {SEM_BAR_FAMILYLINK, "Gaussian, identity"}}, CHOOSE, SEM_BAR_FAMILYLINK,
         QStringLiteral("1"),
         {call("SetSelected", quoted("familylink", QStringLiteral("Bernoulli, logit")), "set family and link"),
          QStringLiteral("b|Reselect||"), DRAW},
         nullptr},
        {"multinomial response: variable by its base name, level list, family, intercept; a level chosen",
         "sg__glmresp", "box0", 1,
         {{"familylink", "multinomial logit"}, {"basename", "x2"}, {"varname", "x2b"}, {"mnllev", "x2 high"},
          {"isexog", "0"}},
         {{"cts__level", {"1", "2"}, {"x2 low", "x2 high"}}},
         {SEM_BAR_RESPONSE, SEM_BAR_LEVEL, SEM_BAR_FAMILYLINK, SEM_BAR_CNS_CONS, SEM_BAR_PROPERTIES},
         {{SEM_BAR_RESPONSE, "x2"}, {SEM_BAR_LEVEL, "x2 high"}}, CHOOSE, SEM_BAR_LEVEL, QStringLiteral("0"),
         {call("SetVariable", QStringLiteral("1.x2"), "set observed variable")}, nullptr},
        {"multilevel latent: level variables chosen from the dataset's", "sg__mllatvar", "box0", 0,
         {{"mlname", "x3"}, {"isexog", "0"}}, {},
         {SEM_BAR_LEVEL_VARS, SEM_BAR_LEVEL_VARS_DLG, SEM_BAR_LABEL, SEM_BAR_CNS_CONS, 0, SEM_BAR_ROTATE_LEFT,
          SEM_BAR_ROTATE_RIGHT, SEM_BAR_PROPERTIES},
         {{SEM_BAR_LEVEL_VARS, "x3"}}, CHOOSE, SEM_BAR_LEVEL_VARS, QStringLiteral("0"),
         {call("SetMultilevelLatent", QStringLiteral("x1"), "set level variables")}, nullptr},
        {"multilevel latent: level variables, ..., label, constraints; a typed label", "sg__mllatvar", "box0", 0,
         {{"mlname", "x3"}, {"label", "L"}, {"isexog", "1"}}, {},
         {SEM_BAR_LEVEL_VARS, SEM_BAR_LEVEL_VARS_DLG, SEM_BAR_LABEL, SEM_BAR_CNS_MEAN, SEM_BAR_CNS_VAR,
          SEM_BAR_PROPERTIES},
         {{SEM_BAR_LEVEL_VARS, "x3"}, {SEM_BAR_LABEL, "L"}}, TYPE, SEM_BAR_LABEL, h,
         {call("SetSelected", quoted("label", h), "set latent variable label"), DRAW}, nullptr},
        {"several observed, endogenous: intercept and Properties; a typed intercept", "sg__obsvarm", "box0", 1,
         {{"isexog", "0"}}, {}, {SEM_BAR_CNS_CONS, SEM_BAR_PROPERTIES}, {}, TYPE, SEM_BAR_CNS_CONS,
         QStringLiteral("2"), {call("SetSelected", QStringLiteral("cns_cons \"2\""), "set constraint"), DRAW}, nullptr},
        {"several responses, exogenous: family and Properties", "sg__glmrespm", "box0", 1, {{"isexog", "1"}},
         {familylink}, {SEM_BAR_FAMILYLINK, SEM_BAR_PROPERTIES}, {}, NOTHING, 0, {}, {}, nullptr},
        {"several latent: constraints by exogeneity and Properties", "sg__latvarm", "box0", 0, {{"isexog", "0"}}, {},
         {SEM_BAR_CNS_CONS, SEM_BAR_PROPERTIES}, {}, NOTHING, 0, {}, {}, nullptr},
        {"a path clicked: parameter constraint and Properties; a typed constraint", "sg__path", "path", 0,
         {{"cns", "b1"}}, {}, {SEM_BAR_CNS, SEM_BAR_PROPERTIES}, {{SEM_BAR_CNS, "b1"}}, TYPE, SEM_BAR_CNS, h,
         {call("SetSelected", quoted("cns", h), "set constraint"), DRAW}, nullptr},
        {"covariance: constraint, mirror, Properties; mirror clicked", "sg__cov", "path", 0, {}, {},
         {SEM_BAR_CNS, SEM_BAR_MIRROR, SEM_BAR_PROPERTIES}, {}, CLICK, SEM_BAR_MIRROR, {},
         {call("MirrorCov", QString(), "mirror covariance")}, nullptr},
        {"error variable: label, variance, Properties; a typed label", "sg__errvar", "box0", 0,
         {{"errlabel", "E"}, {"cns_var", "s"}}, {}, {SEM_BAR_ERRLABEL, SEM_BAR_CNS_VAR, SEM_BAR_PROPERTIES},
         {{SEM_BAR_ERRLABEL, "E"}, {SEM_BAR_CNS_VAR, "s"}}, TYPE, SEM_BAR_ERRLABEL, h,
         {call("SetSelected", quoted("errlabel", h), "set error variable label"), DRAW}, nullptr},
        {"text: size, modify, Properties; a size chosen", "sg__text", "box0", 0, {{"textstyle_size", "10"}},
         {{"pointsize", {"8", "10", "12"}, {"8", "10", "12"}}},
         {SEM_BAR_TEXT_SIZE, SEM_BAR_MODIFY_TEXT, SEM_BAR_PROPERTIES}, {{SEM_BAR_TEXT_SIZE, "10"}}, CHOOSE,
         SEM_BAR_TEXT_SIZE, QStringLiteral("2"),
         {call("SetStyleSelected", QStringLiteral("textstyle.size \"12\""), "set font size"), DRAW}, nullptr},
        {"text: modify text opens the text dialog for the selected text", "sg__text", "box0", 0,
         {{"textstyle_size", "10"}}, {{"pointsize", {"8", "10", "12"}, {"8", "10", "12"}}},
         {SEM_BAR_TEXT_SIZE, SEM_BAR_MODIFY_TEXT, SEM_BAR_PROPERTIES}, {}, CLICK, SEM_BAR_MODIFY_TEXT, {}, {},
         "SEM_TITLE_MODIFY_TEXT"},
        {"text without sizes: the empty size box alone", "sg__text", "box0", 0, {{"textstyle_size", "10"}}, {},
         {SEM_BAR_TEXT_SIZE}, {{SEM_BAR_TEXT_SIZE, ""}}, NOTHING, 0, {}, {}, nullptr},
        {"area: colour by label, Properties; a colour chosen goes as its value", "sg__area", "box0", 0,
         {{"color", "0 0 255"}}, {{"color", {"255 0 0", "0 0 255"}, {"Red", "Blue"}}},
         {SEM_BAR_COLOR, SEM_BAR_PROPERTIES}, {{SEM_BAR_COLOR, "Blue"}}, CHOOSE, SEM_BAR_COLOR, QStringLiteral("0"),
         {call("SetStyleSelected", QStringLiteral("areastyle.fillcolor \"255 0 0\""), ""),
          call("SetStyleSelected", QStringLiteral("areastyle.line.color \"255 0 0\""), ""), DRAW},
         nullptr},
        {"area: a typed colour that is no label goes as typed", "sg__area", "box0", 0, {{"color", "0 0 255"}},
         {{"color", {"255 0 0", "0 0 255"}, {"Red", "Blue"}}}, {SEM_BAR_COLOR, SEM_BAR_PROPERTIES}, {}, TYPE,
         SEM_BAR_COLOR, h,
         {call("SetStyleSelected", quoted("areastyle.fillcolor", h), ""),
          call("SetStyleSelected", quoted("areastyle.line.color", h), ""), DRAW},
         nullptr},
        {"properties only", "sg__properties", "box0", 0, {}, {}, {SEM_BAR_PROPERTIES}, {}, NOTHING, 0, {}, {}, nullptr},
        {"empty space clicked: the empty label alone", "sg__latvar", "empty", 0, {}, {}, {0}, {}, NOTHING, 0, {}, {},
         nullptr},
    };
    return table;
}

}  // namespace

class SemContextBarsInputXvfbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(sem_qt_start());
        QVERIFY(define_model());
        dsa_store *data = dsa_create(1, 0);
        QVERIFY(data && dsa_start(data) == 0 && dsa_add_obs(data, 3, 1) == 0);
        for (const char *c : {"generate x1 = 1", "generate x2 = 2", "generate x3 = 3"})
            QVERIFY2(cmd_exec_expanded(c, 0, 0) == 0, c);
        frame = sem_qt_shown_frame(&dev, 1500, 700);
        QVERIFY(frame);
    }
    void bars_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < rows().size(); ++i) QTest::newRow(rows()[i].name) << int(i);
    }
    void bars();
    void cleanupTestCase()
    {
        if (frame) qt_keep_picture(frame, QStringLiteral("sem_context_bars_input.png"));
        sem_qt_close_all();
    }
};

void SemContextBarsInputXvfbTest::bars()
{
    QFETCH(int, row);
    const bar_row &r = rows()[size_t(row)];
    frame->activateWindow();
    QVERIFY(QTest::qWaitFor([] { return frame->isActiveWindow(); }, 20000));
    SemBuilderView *v = frame->ActiveView();
    QVERIFY(v);
    QCOMPARE(cmd_exec_builtin_string(r.estmode ? "_sedi estmode b 1" : "_sedi estmode b 0"), 0);
    QVERIFY(set_model(r.members, r.styles));
    QCOMPARE(kv_test_run(std::string("sg__global.word = \"") + r.word + "\"").rc, 0);
    // The pointer tool; nothing selected, then the row's object clicked.
    QTest::keyClick(v, Qt::Key_S);
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, pixel(16000, 18000));
    run_queued();
    const QString target = QLatin1String(r.target);
    if (target != QLatin1String("empty")) {
        QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, centre_of(target == QLatin1String("path") ? 2 : 0));
        run_queued();
        QVERIFY(!dev->sem.selection.empty());
    }
    calls();

    std::vector<int> ids;
    for (SemBarControl *c : shown()) ids.push_back(c->id());
    QCOMPARE(ids, r.ids);
    // Each control comes on show (the bar lays them out when events run);
    // none is ever greyed.
    for (SemBarControl *c : shown()) {
        QTRY_VERIFY_WITH_TIMEOUT(c->isVisible(), 20000);
        QVERIFY(c->isEnabled());
    }
    if (r.ids == std::vector<int>{0}) QCOMPARE(shown().front()->caption->text(), QString());
    for (const auto &[id, text] : r.texts) {
        SemBarControl *c = sem_bar::Control(frame->contextBar(), id);
        QVERIFY(c);
        QCOMPARE(c->text(), QString::fromUtf8(text));
        // A text longer than its field shows from its start.
        if (c->combo) QCOMPARE(c->combo->lineEdit()->cursorPosition(), 0);
    }
    // A caption sits just left of its field, which takes the rest of the
    // control's width.
    for (SemBarControl *c : shown()) {
        QWidget *box = c->edit ? static_cast<QWidget *>(c->edit) : c->combo;
        if (!c->caption || !box) continue;
        QVERIFY2(c->caption->width() <= c->caption->sizeHint().width() + 2, qPrintable(QString::number(c->id())));
        QVERIFY(box->geometry().left() - c->caption->geometry().right() <= 2);
        QCOMPARE(box->geometry().right(), c->rect().right());
    }
    if (r.act == NOTHING) return;

    SemBarControl *c = sem_bar::Control(frame->contextBar(), r.control);
    QVERIFY(c);
    QString message;
    if (r.modal)
        qt_when_modal([&message](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                message = box->text();
                box->accept();
            } else if (auto *d = qobject_cast<QDialog *>(w)) {
                message = d->windowTitle();
                d->reject();
            }
        });
    if (r.act == TYPE) {
        QLineEdit *e = c->edit ? c->edit : c->combo->lineEdit();
        QVERIFY(ui_type_into(e, r.typed));
        QTest::keyClick(e, Qt::Key_Return);
    } else if (r.act == CHOOSE) {
        QVERIFY(ui_choose_in_combo(c->combo, r.typed.toInt()));
    } else {
        QVERIFY(ui_click_button(c->button));
    }
    if (r.modal) {
        // The window comes up; closed, it has sent nothing.
        QTRY_COMPARE_WITH_TIMEOUT(message, SemBuilderFrame::Text("ui_ex", r.modal), 20000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(kbd_ring_count() > 0, 20000);
    }
    // Whatever else the action queued is sent as well.
    QCoreApplication::processEvents();
    run_queued();
    QCOMPARE(calls(), r.received);
}

QTEST_MAIN(SemContextBarsInputXvfbTest)
#include "sem_context_bars_input_xvfb_test.moc"
