// The Colors page of the do-file editor's options sheet and the tip of its
// style list: the page shows the settings' colours per style label, a change
// shows in the sample and reaches the settings (every style of the label)
// and the open views only on OK or Apply, Cancel leaves the settings alone,
// Restore Factory Defaults resets the record and its stored styles at once;
// the tip shows the whole text of an item too wide for the list, over the
// item, and hides on keys, the wheel, its timers and leaving the items.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <QTabBar>
#include <QSignalBlocker>

#include <cstring>
#include <string>

#include "kernel/interp/core/files/adopath.h"
#include "ui/doedit/doedit_settings.h"
#include "platform/settings_store.h"
#include "tests/qt/qt_test_util.h"
#include "tests/qt/user_input.h"
#include "ui/doedit/doedit_colors_page.h"
#include "ui/doedit/doedit_list_tip.h"
#include "ui/doedit/doedit_options.h"
#include "ui/doedit/doedit_view.h"

namespace {

using SB = QsciScintillaBase;

template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

constexpr uint32_t rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
QColor qc(uint32_t c) { return QColor((int)(c & 0xFF), (int)((c >> 8) & 0xFF), (int)((c >> 16) & 0xFF)); }

SyntaxStyleEntry *entry(int style)
{
    for (auto &e : DoEditorSettings::Instance().Styles)
        if (e->style == style)
            return e.get();
    return nullptr;
}

uint32_t chosen_colour = 0;
int dialogs = 0;
bool pick(QWidget *, uint32_t *c)
{
    ++dialogs;
    *c = chosen_colour;
    return true;
}
bool cancel_pick(QWidget *, uint32_t *c)
{
    ++dialogs;
    *c = rgb(1, 2, 3);
    return false;
}

// The tree item of group g, item i (i < 0: the group).
QTreeWidgetItem *tree_item(QTreeWidget *t, int g, int i)
{
    QTreeWidgetItem *gi = t->topLevelItem(g);
    return i < 0 ? gi : gi->child(i);
}

// Picks a colour in a colour box as the user does: the box's list opened
// by a click and the colour's entry clicked.
void choose_in_box(DoEditColourBox *box, uint32_t c)
{
    // The entry that shows the colour (looked up without choosing it).
    int at = -1;
    {
        const QSignalBlocker quiet(box);
        const int was = box->currentIndex();
        box->SelectColour(c);
        at = box->currentIndex();
        box->setCurrentIndex(was);
    }
    QVERIFY(ui_choose_in_combo(box, at));
    QCOMPARE(box->Colour(), c);
}

// Turns the sheet to the page holding w with a click on its tab.
bool turn_to(CDoEditorOptionsDlg *dlg, QWidget *w)
{
    QTabWidget *tabs = dlg->Tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i) == w || tabs->widget(i)->isAncestorOf(w)) {
            QTabBar *bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            return tabs->currentIndex() == i;
        }
    return false;
}

// The sheet on the screen at its Colors page.
bool show_colours(CDoEditorOptionsDlg *dlg) { return ui_show(dlg) && turn_to(dlg, dlg->Colors()); }

// Clicks row r of a list, scrolled to it as a user scrolls.
void click_row(QListWidget *list, int r)
{
    list->scrollToItem(list->item(r));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(r)).center());
}

// Clicks an item of a tree, scrolled to it.
void click_item(QTreeWidget *t, QTreeWidgetItem *it)
{
    t->scrollToItem(it);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(it).center());
}

} // namespace

class DoEditColorsPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sysdirs.base = KORVA_SOURCE_DIR "/ado/base/";
        QVERIFY(qt_kernel_start());
    }
    void init()
    {
        // Every case starts from the default styles and colours, nothing
        // stored.
        settings_delete("DoEditor", nullptr);
        DoEditorSettings &s = DoEditorSettings::Instance();
        s.BuildStyleTable(false);
        s.SetDefaultColors();
        s.LogFont.SetFace("Courier New");
        s.LogFont.height = 10;
        doedit_colors_hooks.choose_colour = pick;
        dialogs = 0;
    }

    // The page lists one item per label text in table order, shows the
    // selected style's values and the display items as four groups.
    void showsCurrentColours()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        entry(9)->bold = 1;   // keywords
        entry(10)->italic = 1;   // strings
        s.BackgroundColor = rgb(250, 250, 240);
        CDoEditorOptionsDlg dlg;
        QCOMPARE(dlg.Tabs()->tabText(1), QStringLiteral("Colors"));
        QVERIFY(show_colours(&dlg));
        CDoEditorOptionSyntaxHL *p = dlg.Colors();
        QCOMPARE(dlg.Tabs()->widget(1), static_cast<QWidget *>(p));
        CDoEditorTipListBox *list = p->StyleList();
        const struct {
            const char *text;
            uint32_t fore;
            bool bold, italic;
        } rows[] = {
            {"Plain text", 0x000000, false, false},          {"Keywords", rgb(0, 0, 128), true, false},
            {"Comments", rgb(0, 128, 0), false, false},      {"Functions", rgb(0, 0, 255), false, false},
            {"Macros", rgb(0, 128, 128), false, false},      {"Strings", rgb(128, 0, 0), false, true},
            {"Compound strings", rgb(128, 0, 0), false, false}, {"Numbers", 0x000000, false, false},
            {"Operators", 0x000000, false, false},           {"Brace matching", rgb(0, 128, 0), false, false},
        };
        QCOMPARE(list->count(), 10);
        QCOMPARE(list->currentRow(), 0);
        auto *fore = child<DoEditColourBox>(p, "foreground");
        for (int i = 0; i < 10; ++i) {
            click_row(list, i);
            QCOMPARE(list->item(i)->text(), QString::fromLatin1(rows[i].text));
            QCOMPARE(fore->Colour(), rows[i].fore);
            QCOMPARE(child<QCheckBox>(p, "bold")->isChecked(), rows[i].bold);
            QCOMPARE(child<QCheckBox>(p, "italic")->isChecked(), rows[i].italic);
            // The sample: the style's colour and font on the background.
            const QPalette pal = p->Sample()->palette();
            QCOMPARE(pal.color(QPalette::WindowText), qc(rows[i].fore));
            QCOMPARE(pal.color(QPalette::Window), qc(rgb(250, 250, 240)));
            QCOMPARE(p->Sample()->font().bold(), rows[i].bold);
            QCOMPARE(p->Sample()->font().italic(), rows[i].italic);
            QVERIFY(fore->isEnabled() && child<QCheckBox>(p, "bold")->isEnabled());
        }
        // A colour the box does not list is added as a custom item.
        QCOMPARE(fore->count(), DoEditColourBox::StandardCount());
        entry(32)->foreground = rgb(12, 34, 56);
        CDoEditorOptionsDlg dlg2;
        auto *fore2 = child<DoEditColourBox>(dlg2.Colors(), "foreground");
        QCOMPARE(fore2->Colour(), rgb(12, 34, 56));
        QCOMPARE(fore2->count(), DoEditColourBox::StandardCount() + 1);

        // The display items; nothing selected, so the colour box is off.
        QTreeWidget *t = p->DisplayTree();
        auto *box = child<DoEditColourBox>(p, "displayColour");
        auto *button = child<QPushButton>(p, "displayColourDialog");
        const struct {
            const char *group;
            std::vector<std::pair<const char *, uint32_t *>> items;
        } groups[] = {
            {"General",
             {{"Background", &s.BackgroundColor},
              {"Cursor", &s.CaretColor},
              {"Selection", &s.SelectionColor},
              {"Current line", &s.HilightLineColor},
              {"White space", &s.WhiteSpaceColor},
              {"Page guide", &s.PageGuideColor},
              {"Indentation guide", &s.IndentGuideColor}}},
            {"Line numbers", {{"Numbers", &s.LineNumbersColor}, {"Background", &s.LineNumbersBackgroundColor}}},
            {"Bookmarks", {{"Line", &s.BookmarksLineColor}, {"Fill", &s.BookmarksFillColor}}},
            {"Code folding",
             {{"Line", &s.CodeFoldingLineColor},
              {"Fill", &s.CodeFoldingFillColor},
              {"Background", &s.CodeFoldingBackgroundColor}}},
        };
        QCOMPARE(t->topLevelItemCount(), 4);
        QVERIFY(t->selectedItems().isEmpty());
        QVERIFY(!box->isEnabled() && !button->isEnabled());
        for (int g = 0; g < 4; ++g) {
            QTreeWidgetItem *gi = tree_item(t, g, -1);
            QCOMPARE(gi->text(0), QString::fromLatin1(groups[g].group));
            QVERIFY(gi->isExpanded());
            QCOMPARE(gi->childCount(), (int)groups[g].items.size());
            for (int i = 0; i < gi->childCount(); ++i) {
                click_item(t, gi->child(i));
                QCOMPARE(gi->child(i)->text(0), QString::fromLatin1(groups[g].items[i].first));
                QVERIFY(box->isEnabled() && button->isEnabled());
                QCOMPARE(box->Colour(), *groups[g].items[i].second);
            }
            // A group carries no colour: the box and its button go off.
            click_item(t, gi);
            QVERIFY(!box->isEnabled() && !button->isEnabled());
        }
        QCOMPARE(child<QLabel>(p, "sample")->text(), QStringLiteral("AaBbCc"));
    }

    // Changes show in the sample at once and reach the settings, every
    // style of the label, and the open view, on OK or Apply only.
    void changesAppliedOnOkAndApply()
    {
        // An open view as the editor window sets it up, to take the settings.
        DoEditView view;
        view.resize(400, 200);
        view.OnInitialUpdate();
        DoEditorSettings &s = DoEditorSettings::Instance();
        const int comments[] = {1, 2, 3, 4, 5, 6, 7};
        for (int useOk = 0; useOk < 2; ++useOk) {
            init();
            view.OnInitialUpdate();
            QTimer::singleShot(0, [&] {
                // The steps, then the sheet closed if a step failed and left it
                // open, so that the failure is reported instead of the sheet waiting.
                [&] {
                    CDoEditorOptionsDlg *dlg = CDoEditorOptionsDlg::Current();
                    QVERIFY(dlg);
                    CDoEditorOptionSyntaxHL *p = dlg->Colors();
                    QCOMPARE(dlg->Tabs()->currentIndex(), 1);
                    click_row(p->StyleList(), 2);   // Comments
                    QVERIFY(ui_set_checked(child<QCheckBox>(p, "bold"), true));
                    QVERIFY(p->Sample()->font().bold());
                    // The foreground through the colour dialog.
                    chosen_colour = rgb(200, 10, 20);
                    QVERIFY(ui_click_button(child<QPushButton>(p, "foregroundDialog")));
                    QCOMPARE(dialogs, 1);
                    QCOMPARE(p->Sample()->palette().color(QPalette::WindowText), qc(rgb(200, 10, 20)));
                    // Keywords: a colour picked in the box.
                    click_row(p->StyleList(), 1);
                    choose_in_box(child<DoEditColourBox>(p, "foreground"), rgb(255, 0, 255));
                    // The editor background, which the sample shows too.
                    click_item(p->DisplayTree(), tree_item(p->DisplayTree(), 0, 0));
                    choose_in_box(child<DoEditColourBox>(p, "displayColour"), rgb(0, 0, 128));
                    QCOMPARE(p->Sample()->palette().color(QPalette::Window), qc(rgb(0, 0, 128)));
                    // Line-number background through its dialog.
                    click_item(p->DisplayTree(), tree_item(p->DisplayTree(), 1, 1));
                    chosen_colour = rgb(10, 20, 30);
                    QVERIFY(ui_click_button(child<QPushButton>(p, "displayColourDialog")));
                    // Nothing reached the settings yet.
                    QCOMPARE(entry(1)->bold, 0);
                    QCOMPARE(s.BackgroundColor, 0xFFFFFFu);
                    if (useOk) {
                        QVERIFY(ui_click_button(child<QPushButton>(dlg, "ok")));
                    } else {
                        QVERIFY(ui_click_button(child<QPushButton>(dlg, "apply")));
                        QVERIFY(!p->Changed());
                        QVERIFY(ui_click_button(child<QPushButton>(dlg, "cancel")));
                    }
                }();
                if (QDialog *open = CDoEditorOptionsDlg::Current(); open && open->isVisible())
                    open->reject();
            });
            QCOMPARE(doedit_options_open(nullptr, 1), useOk ? 1 : 0);
            for (int st : comments) {
                QCOMPARE(entry(st)->bold, 1);
                QCOMPARE(entry(st)->foreground, rgb(200, 10, 20));
                QCOMPARE(view.Send(SB::SCI_STYLEGETBOLD, (unsigned long)st), 1L);
                QCOMPARE((uint32_t)view.Send(SB::SCI_STYLEGETFORE, (unsigned long)st), rgb(200, 10, 20));
            }
            QCOMPARE(entry(9)->foreground, rgb(255, 0, 255));
            QCOMPARE(entry(9)->bold, 0);
            for (int st : {32, 10, 18, 8, 12, 34})
                QCOMPARE(entry(st)->bold, 0);
            QCOMPARE(s.BackgroundColor, rgb(0, 0, 128));
            QCOMPARE(s.LineNumbersBackgroundColor, rgb(10, 20, 30));
            QCOMPARE((uint32_t)view.Send(SB::SCI_STYLEGETBACK, (unsigned long)9), rgb(0, 0, 128));
            QCOMPARE((uint32_t)view.Send(SB::SCI_STYLEGETBACK, (unsigned long)SB::STYLE_LINENUMBER),
                     rgb(10, 20, 30));
        }
    }

    // Cancel, and a cancelled colour dialog, change nothing.
    void cancelChangesNothing()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        doedit_colors_hooks.choose_colour = cancel_pick;
        QTimer::singleShot(0, [] {
            // The steps, then the sheet closed if a step failed and left it
            // open, so that the failure is reported instead of the sheet waiting.
            [&] {
                CDoEditorOptionSyntaxHL *p = CDoEditorOptionsDlg::Current()->Colors();
                click_row(p->StyleList(), 2);
                QVERIFY(ui_click_button(child<QPushButton>(p, "foregroundDialog")));
                QCOMPARE(dialogs, 1);
                QCOMPARE(child<DoEditColourBox>(p, "foreground")->Colour(), rgb(0, 128, 0));
                QVERIFY(!p->Changed());
                QVERIFY(ui_set_checked(child<QCheckBox>(p, "italic"), true));
                click_item(p->DisplayTree(), tree_item(p->DisplayTree(), 3, 2));
                choose_in_box(child<DoEditColourBox>(p, "displayColour"), rgb(255, 0, 0));
                QCOMPARE(p->DisplayColourCopy(13), rgb(255, 0, 0));
                QVERIFY(p->Changed());
                QVERIFY(ui_click_button(child<QPushButton>(CDoEditorOptionsDlg::Current(), "cancel")));
            }();
            if (QDialog *open = CDoEditorOptionsDlg::Current(); open && open->isVisible())
                open->reject();
        });
        QCOMPARE(doedit_options_open(nullptr, 1), 0);
        QCOMPARE(entry(1)->italic, 0);
        QCOMPARE(entry(1)->foreground, rgb(0, 128, 0));
        QCOMPARE(s.CodeFoldingBackgroundColor, 0xF8F8F8u);
    }

    // Restore Factory Defaults resets the record and deletes the stored
    // styles at once; Cancel after it keeps the defaults.
    void restoreDefaults()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        entry(1)->foreground = rgb(1, 1, 1);
        entry(1)->bold = 1;
        s.SelectionColor = rgb(9, 9, 9);
        s.Save();
        std::string v;
        QCOMPARE(settings_get("DoEditor\\Style\\PREFS_SYNTAX_LBL_COMMENTS", "bBold", v), 0);
        QTimer::singleShot(0, [] {
            // The steps, then the sheet closed if a step failed and left it
            // open, so that the failure is reported instead of the sheet waiting.
            [&] {
                CDoEditorOptionSyntaxHL *p = CDoEditorOptionsDlg::Current()->Colors();
                click_row(p->StyleList(), 2);
                QCOMPARE(child<DoEditColourBox>(p, "foreground")->Colour(), rgb(1, 1, 1));
                click_item(p->DisplayTree(), tree_item(p->DisplayTree(), 0, 2));
                QVERIFY(ui_click_button(child<QPushButton>(p, "restoreDefaults")));
                QVERIFY(p->Changed());
                // Lists filled again: item 0 selected, no display item.
                QCOMPARE(p->StyleList()->currentRow(), 0);
                QVERIFY(p->DisplayTree()->selectedItems().isEmpty());
                QVERIFY(!child<DoEditColourBox>(p, "displayColour")->isEnabled());
                click_row(p->StyleList(), 2);
                QCOMPARE(child<DoEditColourBox>(p, "foreground")->Colour(), rgb(0, 128, 0));
                QVERIFY(!child<QCheckBox>(p, "bold")->isChecked());
                QVERIFY(ui_click_button(child<QPushButton>(CDoEditorOptionsDlg::Current(), "cancel")));
            }();
            if (QDialog *open = CDoEditorOptionsDlg::Current(); open && open->isVisible())
                open->reject();
        });
        QCOMPARE(doedit_options_open(nullptr, 1), 0);
        QCOMPARE(entry(1)->foreground, rgb(0, 128, 0));
        QCOMPARE(entry(1)->bold, 0);
        DoEditorSettings d;
        d.SetDefaultColors();
        QCOMPARE(s.SelectionColor, d.SelectionColor);
        QVERIFY(settings_get("DoEditor\\Style\\PREFS_SYNTAX_LBL_COMMENTS", "bBold", v) != 0);
    }

    // What Apply writes is saved and loaded back: one stored entry per label.
    void settingsRoundTrip()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        {
            CDoEditorOptionsDlg dlg;
            QVERIFY(show_colours(&dlg));
            CDoEditorOptionSyntaxHL *p = dlg.Colors();
            click_row(p->StyleList(), 2);
            QVERIFY(ui_set_checked(child<QCheckBox>(p, "bold"), true));
            QVERIFY(ui_set_checked(child<QCheckBox>(p, "italic"), true));
            click_row(p->StyleList(), 4);   // Macros
            choose_in_box(child<DoEditColourBox>(p, "foreground"), rgb(0, 255, 255));
            click_item(p->DisplayTree(), tree_item(p->DisplayTree(), 2, 1));
            choose_in_box(child<DoEditColourBox>(p, "displayColour"), rgb(255, 255, 0));
            QVERIFY(ui_click_button(child<QPushButton>(&dlg, "apply")));
            QVERIFY(!p->Changed());
        }
        s.Save();
        std::string v;
        QCOMPARE(settings_get("DoEditor\\Style\\PREFS_SYNTAX_LBL_COMMENTS", "bBold", v), 0);
        DoEditorSettings r;
        r.DetectHighContrast();
        r.Load();
        for (const auto &e : r.Styles) {
            const bool comment = std::strcmp(e->label, "PREFS_SYNTAX_LBL_COMMENTS") == 0;
            const bool macro = std::strcmp(e->label, "PREFS_SYNTAX_LBL_MACROS") == 0;
            QCOMPARE(e->bold, comment ? 1 : 0);
            QCOMPARE(e->italic, comment ? 1 : 0);
            if (macro)
                QCOMPARE(e->foreground, rgb(0, 255, 255));
        }
        QCOMPARE(r.BookmarksFillColor, rgb(255, 255, 0));
        QCOMPARE(r.BackgroundColor, 0xFFFFFFu);
    }

    // Two labels with the same text are listed once; the first label's
    // entry stands for both and Apply changes that label's styles only.
    void sameTextListedOnce()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        std::snprintf(entry(8)->label, sizeof entry(8)->label, "%s", "PREFS_SYNTAX_LBL_BACKGROUND");
        std::snprintf(entry(12)->label, sizeof entry(12)->label, "%s", "PREFS_LBL_BACKGROUND.WIN");
        CDoEditorOptionsDlg dlg;
        QVERIFY(show_colours(&dlg));
        CDoEditorOptionSyntaxHL *p = dlg.Colors();
        CDoEditorTipListBox *list = p->StyleList();
        QCOMPARE(list->count(), 9);
        const QList<QListWidgetItem *> bg = list->findItems(QStringLiteral("Background"), Qt::MatchExactly);
        QCOMPARE(bg.size(), 1);
        click_row(list, list->row(bg.front()));
        QVERIFY(ui_set_checked(child<QCheckBox>(p, "bold"), true));
        QVERIFY(ui_click_button(child<QPushButton>(&dlg, "apply")));
        QVERIFY(!p->Changed());
        QCOMPARE(entry(8)->bold, 1);
        QCOMPARE(entry(12)->bold, 0);
        s.BuildStyleTable(false);
    }

    // The sample follows the General page's font when the page comes up.
    void sampleFollowsGeneralFont()
    {
        CDoEditorOptionsDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(ui_type_into(child<QComboBox>(dlg.General(), "size")->lineEdit(), QStringLiteral("30")));
        QVERIFY(turn_to(&dlg, dlg.Colors()));
        QCoreApplication::processEvents();
        QCOMPARE(dlg.Colors()->Sample()->font().pointSize(), 30);
        QCOMPARE(dlg.Colors()->Sample()->font().family(), QStringLiteral("Courier New"));
        click_row(dlg.Colors()->StyleList(), 1);
        QVERIFY(ui_set_checked(child<QCheckBox>(dlg.Colors(), "italic"), true));
        QVERIFY(dlg.Colors()->Sample()->font().italic());
        QCOMPARE(dlg.Colors()->Sample()->font().pointSize(), 30);
    }

    // A font size from a damaged settings file is not given to the sample:
    // it keeps the default size of its font.
    void sampleIgnoresAnUnsoundSize()
    {
        DoEditorSettings &s = DoEditorSettings::Instance();
        const int32_t saved = s.LogFont.height;
        int plain = 0;
        for (int32_t h : {0, 2147483647, 1000000, 1639, -4}) {
            s.LogFont.height = h;
            CDoEditorOptionSyntaxHL page;
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            if (h == 0)
                plain = page.Sample()->font().pointSize();
            QCOMPARE(page.Sample()->font().pointSize(), plain);
        }
        s.LogFont.height = 1638;
        {
            CDoEditorOptionSyntaxHL page;
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QCOMPARE(page.Sample()->font().pointSize(), 1638);
        }
        s.LogFont.height = saved;
    }

    // The pair of selections at press and release; a click that keeps the
    // selection is ignored, but a key that moves it after such a click is
    // shown (the pair from that click does not hold it back).
    void clickPairAndKeys()
    {
        CDoEditorOptionsDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(turn_to(&dlg, dlg.Colors()));
        CDoEditorOptionSyntaxHL *p = dlg.Colors();
        CDoEditorTipListBox *list = p->StyleList();
        QCOMPARE(list->PressSelection(), -1);
        QCOMPARE(list->ReleaseSelection(), -2);
        auto *fore = child<DoEditColourBox>(p, "foreground");
        const QPoint at2 = list->visualItemRect(list->item(2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at2);
        QCOMPARE(list->PressSelection(), 0);
        QCOMPARE(list->ReleaseSelection(), 2);
        QCOMPARE(fore->Colour(), rgb(0, 128, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at2);
        QCOMPARE(list->PressSelection(), 2);
        QCOMPARE(list->ReleaseSelection(), 2);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 3);
        QCOMPARE(fore->Colour(), rgb(0, 0, 255));
    }

    // The tip: over an item too wide for the list, with the whole text,
    // at the item's place; not for a text that fits.
    void tipShownOverWideItem()
    {
        QWidget host;
        auto *list = new CDoEditorTipListBox(&host);
        list->addItem(QStringLiteral("Fits"));
        list->addItem(QStringLiteral("A style label far wider than the list is"));
        list->addItem(QString());
        list->setGeometry(10, 10, 90, 120);
        host.resize(200, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        CDoEditorTipWnd *tip = list->Tip();
        auto move_to = [&](int row) {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QCursor::setPos(list->viewport()->mapToGlobal(at));
            QTest::mouseMove(list->viewport(), at);
            QMouseEvent ev(QEvent::MouseMove, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)),
                           Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &ev);
        };
        move_to(0);
        QVERIFY(!tip->isVisible());
        move_to(2);   // empty text: no tip
        QVERIFY(!tip->isVisible());
        move_to(1);
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->ShownItem(), 1);
        const QRect item = tip->ItemScreenRect();
        const QRect r = tip->geometry();
        const int need = QFontMetrics(list->font()).horizontalAdvance(list->item(1)->text()) + 4;
        QCOMPARE(r.left(), item.left());
        QCOMPARE(r.top(), item.top() - 2);
        QCOMPARE(r.bottom(), item.bottom() + 2);
        QCOMPARE(r.width(), need);
        QVERIFY(r.width() > list->viewport()->width());
        QVERIFY(tip->HideTimerActive() && tip->WatchTimerActive());
        QVERIFY(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(tip->testAttribute(Qt::WA_ShowWithoutActivating));
        // Colours: tool-tip colours, highlight colours while it is selected.
        QCOMPARE(tip->BackColor(), list->palette().color(QPalette::ToolTipBase));
        list->setCurrentRow(1);
        QCOMPARE(tip->BackColor(), list->palette().color(QPalette::Highlight));
        QCOMPARE(tip->TextColor(), list->palette().color(QPalette::HighlightedText));
        // An owner-drawn list has no tip rectangle.
        QRect out;
        QVERIFY(tip->CalcTipRect(1, &out));
        list->SetOwnerDraw(true);
        QVERIFY(!tip->CalcTipRect(1, &out));
        list->SetOwnerDraw(false);
        QVERIFY(!tip->CalcTipRect(7, &out));
        grab_tip(tip, QStringLiteral("doedit_list_tip_offscreen.png"));
    }

    // What hides the tip: a key, the wheel, the five-second timer, the
    // cursor off the items (seen by the watch timer), an index outside the
    // list, and moving onto an item that fits.
    void tipHidden()
    {
        QWidget host;
        auto *list = new CDoEditorTipListBox(&host);
        list->addItem(QStringLiteral("Short"));
        list->addItem(QStringLiteral("A style label far wider than the list is"));
        list->setGeometry(10, 10, 90, 120);
        host.resize(200, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        CDoEditorTipWnd *tip = list->Tip();
        const QPoint wide = list->visualItemRect(list->item(1)).center();
        const QPoint fits = list->visualItemRect(list->item(0)).center();
        auto move = [&](QPoint at) {
            QCursor::setPos(list->viewport()->mapToGlobal(at));
            QMouseEvent ev(QEvent::MouseMove, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)),
                           Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &ev);
        };
        enum How { KEY, WHEEL, HIDE_TIMER, OFF_ITEMS, OUTSIDE_INDEX, FITTING_ITEM };
        const struct {
            How how;
            const char *what;
        } cases[] = {{KEY, "key"},
                     {WHEEL, "wheel"},
                     {HIDE_TIMER, "timer 1001"},
                     {OFF_ITEMS, "cursor off the items"},
                     {OUTSIDE_INDEX, "index outside"},
                     {FITTING_ITEM, "item that fits"}};
        int step = 0;
        for (const auto &c : cases) {
            // The cursor has to move for a hidden tip to come back.
            move(wide + QPoint(step++ % 2 ? 1 : -1, 0));
            QVERIFY2(tip->isVisible(), c.what);
            switch (c.how) {
            case KEY:
                QTest::keyClick(list, Qt::Key_End);
                break;
            case WHEEL: {
                QWheelEvent w(QPointF(wide), QPointF(list->viewport()->mapToGlobal(wide)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(list->viewport(), &w);
                break;
            }
            case HIDE_TIMER:
                // The tip's own timers' ticks, given at once (no user
                // action makes them; they fire on their own after a while).
                // Still shown while the cursor rests on the item.
                tip->OnTimer(CDoEditorTipWnd::TIMER_WATCH);
                QVERIFY(tip->isVisible());
                tip->OnTimer(CDoEditorTipWnd::TIMER_HIDE);
                break;
            case OFF_ITEMS: {
                // Below the last item; the mouse move itself does nothing,
                // the watch timer hides the tip within about 100 ms.
                const QPoint empty(20, list->viewport()->height() - 5);
                move(empty);
                QVERIFY(tip->isVisible());
                QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 20000);
                break;
            }
            case OUTSIDE_INDEX:
                tip->ShowTip(5);
                break;
            case FITTING_ITEM:
                move(fits);
                break;
            }
            QVERIFY2(!tip->isVisible(), c.what);
            QVERIFY2(!tip->HideTimerActive() && !tip->WatchTimerActive(), c.what);
        }
        // Shown, hidden by a key, and a mouse event where the cursor already
        // was leaves it hidden; a move on the item shows it again.
        move(wide);
        QVERIFY(tip->isVisible());
        QTest::keyClick(list, Qt::Key_Home);
        QVERIFY(!tip->isVisible());
        move(wide);
        QVERIFY(!tip->isVisible());
        move(wide + QPoint(3, 0));
        QVERIFY(tip->isVisible());
    }

private:
    static void grab_tip(QWidget *tip, const QString &name) { tip->grab().save(QDir::tempPath() + "/" + name); }
};

QTEST_MAIN(DoEditColorsPageTest)
#include "doedit_colors_page_test.moc"
