// The format builders: the format text each kind of format gets from its
// choices (checked also by the kernel's own format parser), the dialog's
// start from a variable's current format, the width and decimals keeping
// each other in range, the controls shown for each type, and OK and
// Cancel handing the text back or not.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>
#include <string>

#include "kernel/expr/dates/fmt_parse.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "tests/qt/varmanage/vm_fixture.h"
#include "ui/formats/format_dlgs.h"
#include "ui/panes/property_pane.h"

namespace {

// The choices of one format, applied to a dialog started from %9.0g.
struct numeric_choices {
    // The defaults spell %9.0g, so a table row names only what differs from it.
    int row = FORMAT_ROW_NUMERIC;
    char letter = 'g';   // g f e
    int width = 9, decimals = 0;
    bool left = false, zeros = false, commas = false, european = false, leap = false;
    // Row 0 is the bare format of the type, such as %td; the later rows add a pattern.
    int sample = 0;
    // Used for the business row only.
    const char *calendar = "";
};

// Sets the controls in an order in which no later choice undoes an earlier one, leaving the result
// to be read with Result().
void apply(CVarPropFormatDlg &d, const numeric_choices &c)
{
    // The type goes first because the sample list depends on it: 8 rows for date-times but 3 for
    // half-yearly, so a sample chosen earlier would belong to another list.
    d.TypeList()->setCurrentRow(c.row);
    if (c.row == FORMAT_ROW_NUMERIC) {
        // Any letter other than f and e means general.
        QRadioButton *r = c.letter == 'f' ? d.Fixed() : c.letter == 'e' ? d.Exponential() : d.General();
        ui_press_shown(r);
        // The width goes before the decimals. The dialog starts with 0 decimals, so a smaller
        // width has none to cut, and the decimals set next fit below the width already in place.
        d.Width()->setValue(c.width);
        d.Decimals()->setValue(c.decimals);
        // setChecked also works on a hidden or disabled box. The general and exponential rows use
        // this to show that a checked box which does not apply leaves no trace in the format.
        d.LeadingZeros()->setChecked(c.zeros);
        d.Commas()->setChecked(c.commas);
        d.European()->setChecked(c.european);
    } else {
        d.SampleList()->setCurrentRow(c.sample);
    }
    d.LeapSeconds()->setChecked(c.leap);
    // Business formats offer a calendar name in place of a justification, so c.left has no effect
    // for them.
    if (c.row == FORMAT_ROW_BUSINESS)
        d.Calendar()->setEditText(QString::fromUtf8(c.calendar));
    else
        d.Justification()->setCurrentIndex(c.left ? 0 : 1);
}

// fmt_parse returns zero for a format it accepts, hence the negation. The callers pass mode 1 for
// numeric and date formats and 2 for string formats.
bool valid(const QString &format, int mode) { return !fmt_parse(format.toUtf8().constData(), mode, nullptr); }

}  // namespace

class FormatDlgsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(vm_test::start("format_dlgs_test")); }

    void numericChoicesGiveFormat()
    {
        struct row {
            const char *name;
            numeric_choices c;
            const char *format;
        };
        // Builds a row's choices by letting the lambda change a fresh set of defaults, so that
        // nothing carries over from one row to the next.
        auto n = [](std::function<void(numeric_choices &)> set) {
            numeric_choices c;
            set(c);
            return c;
        };
        // The parts come in a fixed order: minus for left, zero for leading zeros, width, point or
        // comma, decimals, letter, and c for commas. Left, zeros, width 10, 2 decimals, fixed and
        // commas thus give %-010.2fc. The decimal comma takes the place of the point, as in %9,2f.
        // For dates the sample's pattern follows the type: daily with sample 1 gives
        // %tdMon_DD,_CCYY.
        const row table[] = {
            {"general", {}, "%9.0g"},
            {"general left with commas", n([](auto &c) { c.left = true; c.width = 12; c.decimals = 3; c.commas = true; }),
             "%-12.3gc"},
            {"fixed", n([](auto &c) { c.letter = 'f'; c.width = 8; c.decimals = 2; }), "%8.2f"},
            {"fixed left, zeros, commas",
             n([](auto &c) { c.letter = 'f'; c.left = true; c.width = 10; c.decimals = 2; c.zeros = true; c.commas = true; }),
             "%-010.2fc"},
            {"fixed with decimal comma", n([](auto &c) { c.letter = 'f'; c.width = 9; c.decimals = 2; c.european = true; }),
             "%9,2f"},
            // Leading zeros and commas do not apply to general and exponential.
            {"general ignores zeros", n([](auto &c) { c.zeros = true; }), "%9.0g"},
            {"exponential", n([](auto &c) { c.letter = 'e'; c.width = 10; c.decimals = 3; c.zeros = true; c.commas = true; }),
             "%10.3e"},
            {"%tc", n([](auto &c) { c.row = FORMAT_ROW_CLOCK; }), "%tc"},
            {"%tc sample", n([](auto &c) { c.row = FORMAT_ROW_CLOCK; c.sample = 7; }), "%tcCCYY-NN-DD_hh:MM_AM"},
            {"%tC", n([](auto &c) { c.row = FORMAT_ROW_CLOCK; c.leap = true; c.sample = 5; }),
             "%tCMonth_dd,_CCYY_HH:MM:SS.sss"},
            {"%td left", n([](auto &c) { c.row = FORMAT_ROW_DAILY; c.left = true; }), "%-td"},
            {"%td sample", n([](auto &c) { c.row = FORMAT_ROW_DAILY; c.sample = 1; }), "%tdMon_DD,_CCYY"},
            {"%td last sample", n([](auto &c) { c.row = FORMAT_ROW_DAILY; c.sample = 7; }), "%tdCCYY-NN-DD"},
            {"%tw", n([](auto &c) { c.row = FORMAT_ROW_WEEKLY; c.sample = 2; }), "%twww-CCYY"},
            {"%tm", n([](auto &c) { c.row = FORMAT_ROW_MONTHLY; c.sample = 5; }), "%tmCCYY!mNN"},
            {"%tq", n([](auto &c) { c.row = FORMAT_ROW_QUARTERLY; c.sample = 1; }), "%tq!Qq-CCYY"},
            {"%th", n([](auto &c) { c.row = FORMAT_ROW_HALFYEARLY; c.sample = 2; }), "%thCCYY!Hh"},
            {"%ty", n([](auto &c) { c.row = FORMAT_ROW_YEARLY; c.sample = 1; }), "%tyCCYY_!A!D"},
            {"%ty plain", n([](auto &c) { c.row = FORMAT_ROW_YEARLY; }), "%ty"},
            {"%tb", n([](auto &c) { c.row = FORMAT_ROW_BUSINESS; c.calendar = "cal5"; c.sample = 3; }),
             "%tbcal5:Mon_dd,_CCYY"},
            {"%tb plain", n([](auto &c) { c.row = FORMAT_ROW_BUSINESS; c.calendar = "simple"; }), "%tbsimple"},
        };
        for (const row &r : table) {
            // A new dialog for each row, so that the choices of one row cannot show up in the
            // next.
            CVarPropFormatDlg d(FMT_KIND_GENERAL, "%9.0g", nullptr);
            apply(d, r.c);
            // QVERIFY2 rather than QCOMPARE, so that a failure names the row along with the text
            // the dialog gave.
            QVERIFY2(d.Result() == QLatin1String(r.format),
                     qPrintable(QStringLiteral("%1: %2").arg(r.name, d.Result())));
            // Every text the choices give is a numeric or date format.
            QVERIFY2(valid(d.Result(), 1), r.name);
            QCOMPARE(fmt_kind(r.format), fmt_kind(d.Result().toUtf8().constData()));
        }
    }

    // The reverse of the test above: a format text goes in, and the controls must show its parts.
    void startsFromCurrentFormat()
    {
        struct row {
            const char *current;
            int type;
            const char *result;
            bool customized;
            // Looks at the controls that matter for this row alone; what all rows share is checked
            // in the loop.
            std::function<bool(CVarPropFormatDlg &)> check;
        };
        // A current format ends in one of three ways. If the controls can express it, they are set
        // from it: %-tmMon_CCYY gives left justification and sample 2, and %tbcal5:Mon_dd,_CCYY is
        // split at the colon into calendar cal5 and sample 3. If it is valid but out of their
        // reach, like %21x, the text is kept and Customize is checked. If it is no format, the
        // dialog starts from %9.0g.
        const row table[] = {
            {"%9.2fc", FORMAT_ROW_NUMERIC, "%9.2fc", false,
             [](CVarPropFormatDlg &d) {
                 return d.Fixed()->isChecked() && d.Width()->value() == 9 && d.Decimals()->value() == 2 &&
                        d.Commas()->isChecked();
             }},
            {"%-12.0g", FORMAT_ROW_NUMERIC, "%-12.0g", false,
             [](CVarPropFormatDlg &d) { return d.General()->isChecked() && d.Justification()->currentIndex() == 0; }},
            {"%010.2f", FORMAT_ROW_NUMERIC, "%010.2f", false,
             [](CVarPropFormatDlg &d) { return d.LeadingZeros()->isChecked(); }},
            {"%10,3e", FORMAT_ROW_NUMERIC, "%10,3e", false,
             [](CVarPropFormatDlg &d) { return d.Exponential()->isChecked() && d.European()->isChecked(); }},
            {"%tdCCYY-NN-DD", FORMAT_ROW_DAILY, "%tdCCYY-NN-DD", false,
             [](CVarPropFormatDlg &d) { return d.SampleList()->currentRow() == 7; }},
            {"%-tmMon_CCYY", FORMAT_ROW_MONTHLY, "%-tmMon_CCYY", false,
             [](CVarPropFormatDlg &d) { return d.SampleList()->currentRow() == 2; }},
            // Valid, but not among the samples: kept by hand.
            {"%tdDD-NN-CCYY", FORMAT_ROW_DAILY, "%tdDD-NN-CCYY", true,
             [](CVarPropFormatDlg &d) { return d.FormatText()->isEnabled(); }},
            {"%tC", FORMAT_ROW_CLOCK, "%tC", false,
             [](CVarPropFormatDlg &d) { return d.LeapSeconds()->isChecked() && d.SampleList()->currentRow() == 0; }},
            {"%tcMon_DD,_CCYY_HH:MM:SS", FORMAT_ROW_CLOCK, "%tcMon_DD,_CCYY_HH:MM:SS", false,
             [](CVarPropFormatDlg &d) { return !d.LeapSeconds()->isChecked() && d.SampleList()->currentRow() == 1; }},
            {"%tbcal5:Mon_dd,_CCYY", FORMAT_ROW_BUSINESS, "%tbcal5:Mon_dd,_CCYY", false,
             [](CVarPropFormatDlg &d) { return d.Calendar()->currentText() == "cal5" && d.SampleList()->currentRow() == 3; }},
            // A calendar name that breaks the rules shows as "null".
            {"%tb9bad", FORMAT_ROW_BUSINESS, "%tbnull", false,
             [](CVarPropFormatDlg &d) { return d.Calendar()->currentText() == "null"; }},
            {"%21x", FORMAT_ROW_NUMERIC, "%21x", true, [](CVarPropFormatDlg &d) { return d.FormatText()->isEnabled(); }},
            // Not a format: the defaults.
            {"%q", FORMAT_ROW_NUMERIC, "%9.0g", false, [](CVarPropFormatDlg &d) { return !d.FormatText()->isEnabled(); }},
            {"", FORMAT_ROW_NUMERIC, "%9.0g", false, [](CVarPropFormatDlg &) { return true; }},
        };
        for (const row &r : table) {
            CVarPropFormatDlg d(fmt_kind(r.current), r.current, nullptr);
            QVERIFY2(d.TypeList()->currentRow() == r.type, r.current);
            // Read before any control is touched, so this is also what OK would hand back from a
            // dialog left as it opened.
            QVERIFY2(d.Result() == QLatin1String(r.result), qPrintable(QStringLiteral("%1: %2").arg(r.current, d.Result())));
            QVERIFY2(d.Customize()->isChecked() == r.customized, r.current);
            // The format text can be edited exactly when Customize is checked, so one expected
            // value serves for both checks.
            QVERIFY2(d.FormatText()->isEnabled() == r.customized, r.current);
            QVERIFY2(r.check(d), r.current);
        }
    }

    // The rule is that the decimals stay at least one below the width. Whichever of the two is
    // changed wins, and the other one gives way.
    void widthAndDecimalsStayInRange()
    {
        CVarPropFormatDlg d(FMT_KIND_FIXED, "%3.2f", nullptr);
        QCOMPARE(d.Result(), QStringLiteral("%3.2f"));
        // 3 decimals do not fit in a width of 3, so the width grows to 4.
        d.Decimals()->setValue(3);
        QCOMPARE(d.Width()->value(), 4);
        QCOMPARE(d.Result(), QStringLiteral("%4.3f"));
        // Width 4 to 3 leaves room for 2 decimals, and the next step, 3 to 2, for 1.
        d.Width()->stepBy(-1);
        QCOMPARE(d.Decimals()->value(), 2);
        d.Width()->stepBy(-1);
        QCOMPARE(d.Decimals()->value(), 1);
        QCOMPARE(d.Result(), QStringLiteral("%2.1f"));
    }

    // Walks a single dialog through the types, so each check also covers what the type before it
    // left behind.
    void controlsShownByType()
    {
        CVarPropFormatDlg d(FMT_KIND_GENERAL, "%9.0g", nullptr);
        // isHidden and not isVisible: the dialog is never shown here, so isVisible would be false
        // for every control.
        QVERIFY(d.SampleList()->isHidden());
        QVERIFY(!d.Width()->isHidden());
        // Leading zeros belong to the fixed format alone. A box that does not apply is both hidden
        // and disabled.
        QVERIFY(d.LeadingZeros()->isHidden() && !d.LeadingZeros()->isEnabled());
        QVERIFY(!d.Commas()->isHidden());
        ui_press_shown(d.Fixed());
        QVERIFY(!d.LeadingZeros()->isHidden() && d.LeadingZeros()->isEnabled());
        // Exponential takes neither zeros nor commas, so both boxes go.
        ui_press_shown(d.Exponential());
        QVERIFY(d.LeadingZeros()->isHidden() && d.Commas()->isHidden() && !d.Commas()->isEnabled());
        // Date types trade the width for the list of samples.
        d.TypeList()->setCurrentRow(FORMAT_ROW_CLOCK);
        QVERIFY(!d.LeapSeconds()->isHidden() && d.Width()->isHidden() && !d.SampleList()->isHidden());
        QCOMPARE(d.SampleList()->count(), 8);
        d.TypeList()->setCurrentRow(FORMAT_ROW_BUSINESS);
        QVERIFY(d.Justification()->isHidden() && !d.Calendar()->isHidden() && d.LeapSeconds()->isHidden());
        // Leaving the business type must bring the justification back and put the calendar away
        // again.
        d.TypeList()->setCurrentRow(FORMAT_ROW_HALFYEARLY);
        QVERIFY(!d.Justification()->isHidden() && d.Calendar()->isHidden());
        QCOMPARE(d.SampleList()->count(), 3);
        // The refilled list starts at its first row, the bare format.
        QCOMPARE(d.Result(), QStringLiteral("%th"));
        // A change of any choice replaces a hand-edited text.
        d.Customize()->setChecked(true);
        QVERIFY(d.FormatText()->isEnabled());
        d.FormatText()->setText(QStringLiteral("%thCCYY"));
        // Row 0 was current, so this is a real change; setting the same row again would send no
        // signal and the edited text would stay.
        d.SampleList()->setCurrentRow(1);
        QCOMPARE(d.Result(), QStringLiteral("%thCCYY-h"));
    }

    void stringChoicesGiveFormat()
    {
        struct row {
            const char *current;
            int justify;   // -1 keep
            int width;     // 0 keep
            const char *result;
        };
        // The string defaults are left justification and width 12, which is why %9.2f ends as
        // %-12s. The empty text starts from them too, and then index 1 removes the minus and the
        // width becomes 30. The last row uses the largest width the field allows, 244.
        const row table[] = {
            {"%~20s", -1, 0, "%-20s"},    // centred keeps left
            {"%12s", -1, 0, "%12s"},
            {"%-5s", -1, 0, "%-5s"},
            {"%9.2f", -1, 0, "%-12s"},    // not a string format: the defaults
            {"", 1, 30, "%30s"},
            {"%-8s", 0, 244, "%-244s"},
        };
        for (const row &r : table) {
            CVarPropFormatStrDlg d(r.current, nullptr);
            // Rows that keep a value leave its control alone, so their result comes purely from
            // how the dialog read the current format.
            if (r.justify >= 0)
                d.Justification()->setCurrentIndex(r.justify);
            if (r.width > 0)
                d.Width()->setValue(r.width);
            QVERIFY2(d.Result() == QLatin1String(r.result), qPrintable(QStringLiteral("%1: %2").arg(r.current, d.Result())));
            QVERIFY2(valid(d.Result(), 2), r.current);
            // No row starts customized, not even the centred one: it is turned into a left format,
            // not kept as edited text.
            QVERIFY(!d.FormatText()->isEnabled());
        }
        CVarPropFormatStrDlg d("%10s", nullptr);
        QCOMPARE(d.Width()->maximum(), 244);
        // Only the check box changes here, so it alone is what enables the text.
        d.Customize()->setChecked(true);
        QVERIFY(d.FormatText()->isEnabled());
    }

    void okHandsTextBackCancelDoesNot()
    {
        // The same string goes through all three calls, so their order matters: the cancelled call
        // has to leave the text that the first one stored.
        std::string out = "untouched";
        qt_when_modal([](QWidget *w) {
            auto *d = qobject_cast<CVarPropFormatDlg *>(w);
            QVERIFY(d);
            ui_press_shown(d->Fixed());
            // 2 decimals fit in the width of 9, so the width stays and the text is %9.2f.
            d->Decimals()->setValue(2);
            d->accept();
        });
        QVERIFY(gui_numeric_format_dialog(nullptr, "%9.0g", &out));
        QCOMPARE(out, std::string("%9.2f"));
        qt_when_modal([](QWidget *w) {
            auto *d = qobject_cast<CVarPropFormatDlg *>(w);
            QVERIFY(d);
            // A choice is made before the cancel, so that a text handed back by mistake would
            // differ from the %9.2f checked below.
            ui_press_shown(d->Exponential());
            d->reject();
        });
        QVERIFY(!gui_numeric_format_dialog(nullptr, "%9.0g", &out));
        QCOMPARE(out, std::string("%9.2f"));
        qt_when_modal([](QWidget *w) {
            auto *d = qobject_cast<CVarPropFormatStrDlg *>(w);
            QVERIFY(d);
            d->Customize()->setChecked(true);
            // The edited text itself is handed back, in place of what the other controls would
            // give.
            d->FormatText()->setText(QStringLiteral("%-7s"));
            d->accept();
        });
        QVERIFY(gui_string_format_dialog(nullptr, "%9s", &out));
        QCOMPARE(out, std::string("%-7s"));
    }

    // The Properties pane's format button opens the builder of the
    // variable's kind; OK becomes a format line, Cancel changes nothing.
    void propertiesPaneBuilds_data()
    {
        // Variables are numbered from 1 in the order they were generated: 1 is x, 2 is s.
        QTest::addColumn<int>("variable");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("line");
        // The line ends in a carriage return. Only the letter changes, since pressing Fixed keeps
        // the 9 and the 0 of %9.0g.
        QTest::newRow("numeric") << 1 << true << "format %9.0f x\r";
        // An empty text means that no line was queued at all.
        QTest::newRow("numeric cancelled") << 1 << false << "";
        QTest::newRow("string") << 2 << true << "format %7s s\r";
    }
    void propertiesPaneBuilds()
    {
        QFETCH(int, variable);
        QFETCH(bool, ok);
        QFETCH(QString, line);
        // Each row builds its data anew, beginning with clear, so that x and s have the numbers 1
        // and 2 every time.
        QCOMPARE(vm_test::run("clear\rset obs 1\rgenerate x = 1\rgenerate str5 s = \"a\"\r"), 0);
        CDataPropertyPane pane(nullptr);
        const int32_t v = variable;
        pane.FillVariables(nullptr, &v, 1);
        pane.Refresh();
        // Empties the queue of anything the setup put there; the drain at the end then sees only
        // what the dialog caused.
        vm_test::drain();
        QString kind;
        // One callback serves both builders: the cast to the other class gives null and its block
        // is skipped.
        qt_when_modal([&kind, ok](QWidget *m) {
            // The class name is kept so that the check after the call can tell which builder was
            // opened.
            kind = QString::fromLatin1(m->metaObject()->className());
            if (auto *d = qobject_cast<CVarPropFormatDlg *>(m))
                ui_press_shown(d->Fixed());
            if (auto *d = qobject_cast<CVarPropFormatStrDlg *>(m)) {
                // Index 1 is right, so the format has no minus: %7s.
                d->Justification()->setCurrentIndex(1);
                d->Width()->setValue(7);
            }
            // OK and Cancel go through the common base class, whichever builder it is.
            auto *d = qobject_cast<QDialog *>(m);
            if (ok)
                d->accept();
            else
                d->reject();
        });
        // The comparison of kind below relies on this call returning only after the callback has
        // run and closed the dialog.
        pane.OpenFormatDialog();
        QCOMPARE(kind, variable == 1 ? QStringLiteral("CVarPropFormatDlg") : QStringLiteral("CVarPropFormatStrDlg"));
        QCOMPARE(QString::fromStdString(vm_test::drain()), line);
    }
};

// Supplies main() with a QApplication. The .moc file is included after it because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(FormatDlgsTest)
#include "format_dlgs_test.moc"
