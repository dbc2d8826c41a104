// The do-file editor's options sheet: the pages show the settings, OK and
// Apply write what changed into the settings and the open views, Cancel and
// Restore-then-Cancel change nothing, and the window settings are read and
// written as integer texts.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"
#include "ui/doedit/doedit_settings.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_options.h"
#include "ui/doedit/doedit_view.h"
#include "ui/services/gui_windows.h"

namespace {

using SB = QsciScintillaBase;

// Finds a control by its object name and type, searching nested children too, and gives null when
// nothing matches. Many callers use the result without a check, so the names in the cases must
// stay the same as the object names the pages set.
template <class T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

std::string pref(const char *section, const char *name)
{
    char buf[64];
    const char *t = winpref_get(section, name, "<none>", buf, sizeof buf);
    return t ? t : "";
}

// Turns the sheet to the page holding w with a click on its tab.
bool turn_to(CDoEditorOptionsDlg *dlg, QWidget *w)
{
    QTabWidget *tabs = dlg->Tabs();
    // The widget may be the page itself or a control nested inside it, so both are matched. A
    // widget that is on no page ends the loop and gives false.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i) == w || tabs->widget(i)->isAncestorOf(w)) {
            QTabBar *bar = tabs->tabBar();
            // The rectangle is in the tab bar's own coordinates, so the click has to go to the bar
            // and not to the tab widget or the sheet.
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            return tabs->currentIndex() == i;
        }
    return false;
}

// Types the number into the spin box as a user replaces its value.
bool type_number(QSpinBox *box, int v)
{
    // Works on the line edit inside the spin box, so the number passes through the box's own
    // validation. The value is read back afterwards: 7 in a box from 1 to 64 succeeds, while 65
    // could never be its value and gives false.
    auto *edit = box ? box->findChild<QLineEdit *>() : nullptr;
    return ui_type_into(edit, QString::number(v)) && box->value() == v;
}

// Kept outside the test class because count_restore takes no argument through which it could reach
// a counter. projectPage sets it to 0 before use.
int restores = 0;
void count_restore() { ++restores; }

} // namespace

// The cases share one DoEditorSettings instance and the stored window settings, which init puts
// back before each case, so none depends on what another left behind. Some build a page or a sheet
// directly and drive it step by step. The others go through doedit_options_open, which returns
// only when the sheet closes, so their steps are queued on a timer first.
class DoEditOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points the base ado folder into the source tree, before the kernel is started.
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
    }
    void init()
    {
        // Every case starts from the defaults.
        DoEditorSettings &s = DoEditorSettings::Instance();
        // A freshly built object supplies the defaults, copied field by field into the shared
        // instance. A new setting that a case changes needs its own line here, or its value leaks
        // into the cases that follow.
        const DoEditorSettings d;
        s.TabWidth = d.TabWidth;
        s.AutoIndent = d.AutoIndent;
        s.SyntaxColor = d.SyntaxColor;
        s.ShowLineNo = d.ShowLineNo;
        s.WrapLine = d.WrapLine;
        s.WrapLineVisual = d.WrapLineVisual;
        s.Margin = d.Margin;
        s.FoldCode = d.FoldCode;
        s.AutoSave = d.AutoSave;
        s.VGuild = d.VGuild;
        s.VGuildCols = d.VGuildCols;
        s.IndentGuide = d.IndentGuide;
        s.HighlightLine = d.HighlightLine;
        s.NormEOLOldFile = d.NormEOLOldFile;
        s.NormEOLOldType = d.NormEOLOldType;
        s.ExcludeDot = d.ExcludeDot;
        // okAppliesToOpenView expects this 2 again after OK, which shows that the sheet leaves
        // alone a setting it does not display.
        s.CaretStyle = 2;   // no control: carried through
        // The font is fixed here rather than copied from the defaults, and defaultsShown compares
        // the page with exactly this face and size.
        s.LogFont.SetFace("Courier New");
        s.LogFont.height = 10;
        winpref_delete("DoEditor", "DoNotPromptNoUTF8");
        winpref_delete("global", "edit_dofile_default");
    }

    void integerLiterals()
    {
        const struct {
            const char *text;
            // Leading blanks and one sign are accepted, then digits up to the very end. So "  -12"
            // passes, "1 " fails on its trailing blank, "0x10" fails at the x, and "-" fails for
            // lack of a digit.
            bool ok;
        } cases[] = {{"1", true}, {"  -12", true}, {"+0", true}, {"", false}, {"1x", false},
                     {"x1", false}, {"-", false},  {"1 ", false}, {"0x10", false}};
        for (const auto &c : cases)
            QCOMPARE(doedit_options_int_literal(c.text), c.ok);
    }

    void defaultsShown()
    {
        CDoEditorOptionsDlg dlg;
        QTabWidget *tabs = dlg.Tabs();
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(0), QStringLiteral("General"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Colors"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Project Manager"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("Advanced"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Do-file Editor Preferences"));
        QWidget *g = dlg.General();
        const struct {
            const char *name;
            // Ticked and enabled are checked apart: wrapLineVisual is ticked by default but
            // disabled, because wrapLine, on which it depends, is off.
            bool checked, enabled;
        } boxes[] = {{"syntaxColor", true, true},   {"showLineNo", true, true},  {"foldCode", true, true},
                     {"margin", true, true},        {"highlightLine", true, true}, {"indentGuide", false, true},
                     {"vGuild", true, true},        {"wrapLine", false, true},   {"wrapLineVisual", true, false},
                     {"autoIndent", true, true}};
        for (const auto &b : boxes) {
            QCheckBox *c = child<QCheckBox>(g, b.name);
            // The pointer is checked before the next two lines use it, and the box's name is the
            // message, so a failure in the loop says which box it was.
            QVERIFY2(c, b.name);
            QVERIFY2(c->isChecked() == b.checked, b.name);
            QVERIFY2(c->isEnabled() == b.enabled, b.name);
        }
        QCOMPARE(child<QSpinBox>(g, "tabWidth")->value(), 4);
        QCOMPARE(child<QSpinBox>(g, "vGuildCols")->value(), 80);
        QCOMPARE(child<QComboBox>(g, "size")->currentText(), QStringLiteral("10"));
        // Compared in lower case, so the capitals with which the font list spells the face do not
        // matter.
        QCOMPARE(child<QComboBox>(g, "face")->currentText().toLower(), QStringLiteral("courier new"));
        QVERIFY(child<QCheckBox>(dlg.Project(), "excludeDot")->isChecked());
        QWidget *a = dlg.Advanced();
        QVERIFY(child<QCheckBox>(a, "openInEditor")->isChecked());
        QVERIFY(!child<QCheckBox>(a, "autoSave")->isChecked());
        // The stored setting says "do not prompt" while the box says "prompt", so an absent entry
        // shows as a ticked box.
        QVERIFY(child<QCheckBox>(a, "promptNotUtf8")->isChecked());
        QVERIFY(child<QCheckBox>(a, "normalize")->isChecked());
        QVERIFY(child<QRadioButton>(a, "windowsEol")->isChecked());
        QVERIFY(!child<QRadioButton>(a, "unixEol")->isChecked());
        QCOMPARE(child<QPushButton>(&dlg, "apply")->text(), QStringLiteral("Apply"));

        dlg.resize(460, 620);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The pictures are for looking at only. The result of save is not checked, so a folder
        // that cannot be written does not fail the case, and a later run replaces them.
        dlg.grab().save(QDir::tempPath() + QStringLiteral("/doedit_options_general.png"));
        QVERIFY(turn_to(&dlg, dlg.Advanced()));
        dlg.grab().save(QDir::tempPath() + QStringLiteral("/doedit_options_advanced.png"));
    }

    // Window settings count only as integer literals.
    void windowSettingsRead()
    {
        const struct {
            const char *prompt, *edit;
            // The two settings run in opposite directions: "1" unticks the prompt box but ticks
            // the editor box. Texts that are no integer, "yes" and "x", leave both at their ticked
            // default, while " 1" counts as 1 and "-0" as 0.
            bool promptTicked, editTicked;
        } cases[] = {{"1", "0", false, false}, {"0", "1", true, true}, {"yes", "x", true, true},
                     {" 1", "-0", false, false}};
        for (const auto &c : cases) {
            winpref_set("DoEditor", "DoNotPromptNoUTF8", c.prompt);
            winpref_set("global", "edit_dofile_default", c.edit);
            // A new page is built in each round, after both entries are set, because it takes them
            // up while it is constructed.
            CDoEditorOptionAdvanced a;
            QCOMPARE(child<QCheckBox>(&a, "promptNotUtf8")->isChecked(), c.promptTicked);
            QCOMPARE(child<QCheckBox>(&a, "openInEditor")->isChecked(), c.editTicked);
        }
    }

    void okAppliesToOpenView()
    {
        // An open view as the editor window sets it up, to take the settings.
        DoEditView view;
        view.resize(500, 300);
        view.OnInitialUpdate();
        QCOMPARE(view.Send(SB::SCI_GETTABWIDTH), 4L);
        DoEditorSettings &s = DoEditorSettings::Instance();
        // Queued before the sheet is opened: the call below blocks until the sheet closes, and the
        // timer fires from the event loop running inside it.
        QTimer::singleShot(0, [] {
            auto *dlg = CDoEditorOptionsDlg::Current();
            QVERIFY(dlg);
            // The steps, then the sheet closed if a step failed and left it
            // open, so that the failure is reported instead of the sheet waiting.
            [&] {
                QCOMPARE(dlg->Tabs()->currentIndex(), 0);
                // A second sheet is not built while this one is open.
                QCOMPARE(doedit_options_open(nullptr, 0), -1);
                QVERIFY(type_number(child<QSpinBox>(dlg->General(), "tabWidth"), 7));
                QVERIFY(ui_set_checked(child<QCheckBox>(dlg->General(), "showLineNo"), false));
                QVERIFY(ui_set_checked(child<QCheckBox>(dlg->General(), "vGuild"), false));
                QVERIFY(!child<QSpinBox>(dlg->General(), "vGuildCols")->isEnabled());
                // Only the leading integer of the typed text counts, so "14pt" is expected as
                // height 14 below.
                QVERIFY(ui_type_into(child<QComboBox>(dlg->General(), "size")->lineEdit(), QStringLiteral("14pt")));
                QVERIFY(ui_click_button(child<QPushButton>(dlg, "ok")));
            }();
            // A failing check returns only from the inner lambda, so this line is reached either
            // way. After a successful OK the sheet is already hidden and is left alone.
            if (dlg->isVisible())
                dlg->reject();
        });
        // The result tells how the sheet ended: 1 for OK, 0 for Cancel, and -1 when another sheet
        // was already open.
        QCOMPARE(doedit_options_open(nullptr, 0), 1);
        QVERIFY(!CDoEditorOptionsDlg::Current());
        QCOMPARE(s.TabWidth, 7);
        QCOMPARE(s.ShowLineNo, 0);
        QCOMPARE(s.VGuild, 0);
        QCOMPARE(s.LogFont.height, 14);
        QCOMPARE(s.CaretStyle, 2);
        // The view was set up before the sheet opened, so these values can only have come from OK:
        // tab width 7, a line number margin of width 0, and edge mode 0, which draws no guide
        // line.
        QCOMPARE(view.Send(SB::SCI_GETTABWIDTH), 7L);
        QCOMPARE(view.Send(SB::SCI_GETMARGINWIDTHN, 0), 0L);
        QCOMPARE(view.Send(SB::SCI_GETEDGEMODE), 0L);
    }

    // Cancel, and Restore Factory Defaults followed by Cancel, change nothing.
    void cancelChangesNothing()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        // These four values all differ from the defaults, so a Restore or an edit that slipped
        // through Cancel would show in the comparisons below.
        s.TabWidth = 9;
        s.WrapLine = 1;
        s.AutoSave = 1;
        s.ExcludeDot = 0;
        // The first round edits the controls by hand, the second uses the restore buttons. Both
        // must end with the same untouched settings.
        for (int restore = 0; restore < 2; ++restore) {
            QTimer::singleShot(0, [restore] {
                auto *dlg = CDoEditorOptionsDlg::Current();
                QVERIFY(dlg);
                // The steps, then the sheet closed if a step failed and left it
                // open, so that the failure is reported instead of the sheet waiting.
                [&] {
                    // The sheet opens on the page whose index was passed to doedit_options_open,
                    // here 2, the Project Manager page.
                    QCOMPARE(dlg->Tabs()->currentIndex(), 2);
                    if (restore) {
                        QVERIFY(turn_to(dlg, dlg->General()));
                        QVERIFY(ui_click_button(child<QPushButton>(dlg->General(), "restoreDefaults")));
                        // Restore has changed the control to 4 at this point, while the setting
                        // itself must still be 9 once the sheet is cancelled.
                        QCOMPARE(child<QSpinBox>(dlg->General(), "tabWidth")->value(), 4);
                        QVERIFY(turn_to(dlg, dlg->Advanced()));
                        QVERIFY(ui_click_button(child<QPushButton>(dlg->Advanced(), "restoreDefaults")));
                        QVERIFY(!child<QCheckBox>(dlg->Advanced(), "autoSave")->isChecked());
                    } else {
                        QVERIFY(turn_to(dlg, dlg->General()));
                        QVERIFY(type_number(child<QSpinBox>(dlg->General(), "tabWidth"), 3));
                        QVERIFY(turn_to(dlg, dlg->Advanced()));
                        QVERIFY(ui_set_checked(child<QCheckBox>(dlg->Advanced(), "autoSave"), false));
                    }
                    QVERIFY(turn_to(dlg, dlg->Project()));
                    QVERIFY(ui_set_checked(child<QCheckBox>(dlg->Project(), "excludeDot"), true));
                    QVERIFY(ui_click_button(child<QPushButton>(dlg, "cancel")));
                }();
                if (dlg->isVisible())
                    dlg->reject();
            });
            QCOMPARE(doedit_options_open(nullptr, 2), 0);
            QCOMPARE(s.TabWidth, 9);
            QCOMPARE(s.WrapLine, 1);
            QCOMPARE(s.AutoSave, 1);
            QCOMPARE(s.ExcludeDot, 0);
            QCOMPARE(pref("DoEditor", "DoNotPromptNoUTF8"), std::string("<none>"));
        }
    }

    // OK with nothing changed writes nothing.
    void unchangedOkWritesNothing()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        CDoEditorOptionsDlg dlg;
        QVERIFY(ui_show(&dlg));
        s.TabWidth = 11;   // changed elsewhere while the sheet is open
        QVERIFY(ui_click_button(child<QPushButton>(&dlg, "ok")));
        QCOMPARE(dlg.result(), (int)QDialog::Accepted);
        // The sheet was built while the width was 4. Had OK written its fields regardless of
        // change, the 11 would have gone back to 4.
        QCOMPARE(s.TabWidth, 11);
        QCOMPARE(pref("global", "edit_dofile_default"), std::string("<none>"));
    }

    void advancedApply()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        CDoEditorOptionsDlg dlg;
        QVERIFY(ui_show(&dlg));
        QWidget *a = dlg.Advanced();
        QVERIFY(turn_to(&dlg, a));
        // The radio is chosen before normalize is unticked, because unticking disables both radios
        // and they could no longer be clicked.
        QVERIFY(ui_click_check(child<QRadioButton>(a, "unixEol")));
        QVERIFY(ui_set_checked(child<QCheckBox>(a, "normalize"), false));
        // Disabled radios keep their choice.
        QVERIFY(!child<QRadioButton>(a, "unixEol")->isEnabled());
        QVERIFY(!child<QRadioButton>(a, "windowsEol")->isEnabled());
        QVERIFY(child<QRadioButton>(a, "unixEol")->isChecked());
        QVERIFY(ui_set_checked(child<QCheckBox>(a, "promptNotUtf8"), false));
        QVERIFY(ui_set_checked(child<QCheckBox>(a, "openInEditor"), false));
        QVERIFY(ui_set_checked(child<QCheckBox>(a, "autoSave"), true));
        QVERIFY(ui_click_button(child<QPushButton>(&dlg, "apply")));
        // Unix line ends are stored as 2 and Windows ones as 0. The choice is written even though
        // normalizing is switched off.
        QCOMPARE(s.NormEOLOldType, 2);
        QCOMPARE(s.NormEOLOldFile, 0);
        QCOMPARE(s.AutoSave, 1);
        // Both boxes were unticked, yet the texts differ: the prompt setting is stored reversed as
        // "1", the editor setting directly as "0".
        QCOMPARE(pref("DoEditor", "DoNotPromptNoUTF8"), std::string("1"));
        QCOMPARE(pref("global", "edit_dofile_default"), std::string("0"));
        // Apply clears this page's changed mark, unlike the mark of the project page, which
        // projectPage shows to stay set.
        QVERIFY(!dlg.Advanced()->Changed());
        // Restore then Apply: the defaults are written.
        QVERIFY(ui_click_button(child<QPushButton>(a, "restoreDefaults")));
        QVERIFY(child<QRadioButton>(a, "windowsEol")->isEnabled());
        QVERIFY(ui_click_button(child<QPushButton>(&dlg, "apply")));
        QCOMPARE(s.NormEOLOldType, 0);
        QCOMPARE(s.NormEOLOldFile, 1);
        QCOMPARE(s.AutoSave, 0);
        QCOMPARE(pref("DoEditor", "DoNotPromptNoUTF8"), std::string("0"));
        QCOMPARE(pref("global", "edit_dofile_default"), std::string("1"));
    }

    void projectPage()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        CDoEditorOptionsDlg dlg;
        QVERIFY(ui_show(&dlg));
        QWidget *p = dlg.Project();
        QVERIFY(turn_to(&dlg, p));
        restores = 0;
        QVERIFY(ui_click_button(child<QPushButton>(p, "restoreLayout")));   // no frame hook: nothing happens
        doedit_options_hooks.restore_project_layout = count_restore;
        QVERIFY(ui_click_button(child<QPushButton>(p, "restoreLayout")));
        // Taken out before the comparison, because a failing QCOMPARE leaves the function at once
        // and would leave the hook set for later cases.
        doedit_options_hooks.restore_project_layout = nullptr;
        QCOMPARE(restores, 1);   // at once, before Apply
        QVERIFY(ui_set_checked(child<QCheckBox>(p, "excludeDot"), false));
        QVERIFY(ui_click_button(child<QPushButton>(&dlg, "apply")));
        QCOMPARE(s.ExcludeDot, 0);
        // The mark stays: a later Apply writes the page's value again.
        s.ExcludeDot = 1;
        // Nothing on the page was touched since the last Apply, but its box is still unticked, so
        // the 1 set from outside is overwritten with 0.
        QVERIFY(ui_click_button(child<QPushButton>(&dlg, "apply")));
        QCOMPARE(s.ExcludeDot, 0);
    }

    void fontSizes()
    {
        CDoEditorOptionPageEdit g;
        QComboBox *size = child<QComboBox>(&g, "size");
        // A scalable face lists the sixteen standard sizes.
        if (QFontDatabase::isScalable(QString::fromStdString(g.PageFont().FaceUtf8()))) {
            QCOMPARE(size->count(), 16);
            QCOMPARE(size->itemText(0), QStringLiteral("8"));
            QCOMPARE(size->itemText(15), QStringLiteral("72"));
        }
        // A size text without a leading number gives height 0.
        size->setEditText(QStringLiteral("big"));
        QCOMPARE((int)g.PageFont().height, 0);
        QVERIFY(g.Changed());
        size->setEditText(QStringLiteral("12"));
        QCOMPARE((int)g.PageFont().height, 12);
        // Range-limited number fields.
        QSpinBox *tab = child<QSpinBox>(&g, "tabWidth");
        QCOMPARE(tab->minimum(), 1);
        QCOMPARE(tab->maximum(), 64);
        QCOMPARE(child<QSpinBox>(&g, "vGuildCols")->maximum(), 400);
    }

    // The size typed is its leading integer, but only a size the editor can
    // show: none, a negative one, one past 1,638 points or past the range of
    // an int gives 0, the default height, never a number wrapped around.
    void typedFontSizes()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        const int32_t saved = s.LogFont.height;
        // A size from a damaged settings file is shown as the default 10.
        s.LogFont.height = 2147483647;
        CDoEditorOptionPageEdit g;
        s.LogFont.height = saved;
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QComboBox *size = child<QComboBox>(&g, "size");
        QCOMPARE(size->currentText(), QStringLiteral("10"));
        QCOMPARE((int)g.PageFont().height, 10);
        const struct {
            const char *typed;
            int height;
        } cases[] = {
            {"99999999999", 0}, {"2147483647", 0}, {"4294967310", 0}, {"1639", 0},   {"-5", 0},
            {"big", 0},         {"1638", 1638},    {"24", 24},        {" 18pt", 18}, {"7x", 7},
        };
        for (const auto &c : cases) {
            QVERIFY(ui_type_into(size->lineEdit(), QString::fromLatin1(c.typed)));
            QCOMPARE((int)g.PageFont().height, c.height);
        }
    }
};

// Supplies main, which creates the QApplication the widgets need and runs the private slots. The
// moc include after it is needed because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(DoEditOptionsTest)
#include "doedit_options_test.moc"
