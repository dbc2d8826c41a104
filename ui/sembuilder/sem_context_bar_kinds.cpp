// The Context Bar's bars by the kind of the selection (latent, observed,
// generalized response and multilevel latent variables, their constraint
// bars, covariances, error variables, texts and areas), the controls only
// they use, and the level list of a categorical response variable, which
// the model fills on request.
#include "ui/sembuilder/sem_context_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>

#include <vector>

#include "include/korva/host/dataset.h"
#include "include/korva/host/sem.h"
#include "include/korva/host/session.h"
#include "ui/panes/varlist_fill.h"
#include "ui/sembuilder/sem_frame.h"

namespace sem_bar {

namespace {

// The bar rebuilt from nothing; null (nothing done) without one.
QToolBar *fresh_bar(SemBuilderFrame *frame)
{
    QToolBar *bar = ContextBar(frame);
    if (bar) RemoveAll(bar);
    return bar;
}

// The box shows the member's text (nothing when it holds no string).
void show_member(SemBarControl *c, const char *member)
{
    std::string v;
    c->setText(SettingText(member, &v) ? QString::fromUtf8(v.c_str()) : QString());
}

// The family of a generalized response lets its error be rotated.
bool rotates_error()
{
    std::string fl;
    return SettingText(".__SEMG.dbsettings.familylink", &fl) && (fl == "gaussian identity" || fl == "gaussian log");
}

// The longest variable name the level command takes.
constexpr size_t LEVEL_NAME_MAX = 5399;

}  // namespace

void FillVariableList(QComboBox *box)
{
    const QString kept = box->currentText();
    std::vector<int32_t> numbers(host_data_var_count());
    const int32_t n = varlist_numbers(numbers.data(), static_cast<int32_t>(numbers.size()));
    for (int32_t i = 0; i < n; ++i) {
        const std::string_view name = varlist_name(numbers[i]);
        box->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    // The field keeps its text.
    ShowInBox(box, kept);
}

void AddObservedVariableBox(QToolBar *bar)
{
    SemBarControl *c = AddCombo(bar, SEM_BAR_VARIABLE, "SEM_CST_LBL_VARIABLE", "SEM_CST_COMBO_OBSERVED_VARIABLE_NAME_TIP", 120);
    FillVariableList(c->combo);
    std::string v;
    if (SettingText(".__SEMG.dbsettings.varname", &v) && !v.empty()) c->setText(QString::fromUtf8(v.c_str()));
}

void AddResponseVariableBox(QToolBar *bar)
{
    SemBarControl *c =
        AddCombo(bar, SEM_BAR_RESPONSE, "SEM_CST_LBL_VARIABLE", nullptr, 120, QStringLiteral("Observed variable"));
    FillVariableList(c->combo);
    show_member(c, host_sem_familylink() ? ".__SEMG.dbsettings.basename" : ".__SEMG.dbsettings.varname");
}

void AddLevelBox(QToolBar *bar)
{
    AddCombo(bar, SEM_BAR_LEVEL, "SEM_CST_LBL_LEVEL", "SEM_CST_COMBO_LEVEL_TIP", 90);
    // The levels of the response variable on show (its box comes first).
    if (SemBarControl *var = Control(bar, SEM_BAR_RESPONSE)) RefreshLevelList(bar, var->text().toStdString());
}

void AddNestingLevelBox(QToolBar *bar)
{
    SemBarControl *c =
        AddCombo(bar, SEM_BAR_LEVEL_VARS, "SEM_CST_LBL_NAME_LEVEL", "SEM_CST_ENTRY_NESTING_LEVEL_LATENT_TIP", 120);
    FillVariableList(c->combo);
    show_member(c, ".__SEMG.dbsettings.mlname");
}

void AddLatentLabelEdit(QToolBar *bar)
{
    AddEdit(bar, SEM_BAR_LABEL, "SEM_CST_LBL_LABEL", "SEM_CST_LBL_LATENT_VARIABLE_LABEL_TIP", 100,
            ".__SEMG.dbsettings.label");
}

void AddFamilyLinkBox(QToolBar *bar)
{
    SemBarControl *c = AddCombo(bar, SEM_BAR_FAMILYLINK, "SEM_CST_LBL_FAMILY_LINK", "SEM_CST_COMBO_FAMILY_LINK_TIP", 120);
    // Only a family from the list can be chosen.
    c->combo->lineEdit()->setReadOnly(true);
    if (!FillFromStyleArray(c->combo, "__SEM_STYLES_LABEL.familylink")) return;
    ShowValueByLabel(c->combo, ".__SEMG.dbsettings.familylink", "__SEM_STYLES.familylink",
                     "__SEM_STYLES_LABEL.familylink");
}

void RefreshLevelList(QToolBar *bar, const std::string &variable)
{
    SemBarControl *c = Control(bar, SEM_BAR_LEVEL);
    if (!c) return;
    // The name goes between plain double quotes on a line of its own: a
    // name that could end them or the line, or that is too long for the
    // command, asks for no levels (and shows none).
    bool fits = variable.size() <= LEVEL_NAME_MAX;
    for (unsigned char ch : variable)
        if (ch == '"' || ch < 32 || ch == 127) fits = false;
    const QString kept = c->combo->currentText();
    if (fits) {
        const std::string cmd = "sg__variables_vlist getLevels \"" + variable +
                                "\" .__SEM_STYLES_LABEL.cts__level .__SEM_STYLES.cts__level";
        host_session_run_unexpanded(cmd.c_str());
    }
    c->combo->clear();
    ShowInBox(c->combo, kept);
    if (!fits || !FillFromStyleArray(c->combo, "__SEM_STYLES_LABEL.cts__level")) return;
    std::string level;
    if (SettingText(".__SEMG.dbsettings.mnllev", &level)) c->setText(QString::fromUtf8(level.c_str()));
}

void BuildLatentBar(SemBuilderFrame *frame, gr_device *)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    AddEdit(bar, SEM_BAR_NAME, "SEM_CST_LBL_NAME", "SEM_CST_ENTRY_LATENT_VARIABLE_TIP", 120, ".__SEMG.dbsettings.lname");
    AddConstraintsByExogeneity(bar);
    if (!host_sem_isexog()) AddErrorRotation(bar);
    AddPropertiesButton(bar);
}

void BuildObservedBar(SemBuilderFrame *frame, gr_device *dev)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    const bool exog = host_sem_isexog(), linear = dev && host_sem_state(dev).estmode == 0;
    AddObservedVariableBox(bar);
    // An exogenous variable of a generalized model has no constraint box.
    if (host_sem_isexog_zero()) AddInterceptConstraint(bar);
    else if (exog && linear) AddMeanConstraint(bar);
    if (exog && linear) AddVarianceConstraint(bar);
    if (!exog) AddErrorRotation(bar);
    AddPropertiesButton(bar);
}

void BuildResponseBar(SemBuilderFrame *frame, gr_device *)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    const bool exog = host_sem_isexog();
    AddResponseVariableBox(bar);
    if (host_sem_familylink()) AddLevelBox(bar);
    AddFamilyLinkBox(bar);
    if (!exog) AddInterceptConstraint(bar);
    if (!exog && rotates_error()) AddErrorRotation(bar);
    AddPropertiesButton(bar);
}

void BuildMultilevelLatentBar(SemBuilderFrame *frame, gr_device *)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    AddNestingLevelBox(bar);
    AddButton(bar, SEM_BAR_LEVEL_VARS_DLG, nullptr, "SEM_CST_BTN_SET_NESTING_LEVEL_LATENT_TIP", "...");
    AddLatentLabelEdit(bar);
    AddConstraintsByExogeneity(bar);
    if (!host_sem_isexog()) AddErrorRotation(bar);
    AddPropertiesButton(bar);
}

void BuildLatentConstraintBar(SemBuilderFrame *frame, gr_device *)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    AddConstraintsByExogeneity(bar);
    AddPropertiesButton(bar);
}

void BuildCovarianceBar(SemBuilderFrame *frame, gr_device *)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    AddParameterConstraint(bar);
    AddButton(bar, SEM_BAR_MIRROR, "SEM_CST_BTN_MIRROR", "SEM_CST_BTN_MIRROR_TIP");
    AddPropertiesButton(bar);
}

void BuildErrorBar(SemBuilderFrame *frame, gr_device *)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    AddEdit(bar, SEM_BAR_ERRLABEL, "SEM_CST_LBL_LABEL", "SEM_CST_ENTRY_ERROR_VARIABLE_LABEL_TIP", 120,
            ".__SEMG.dbsettings.errlabel");
    AddVarianceConstraint(bar);
    AddPropertiesButton(bar);
}

void BuildTextBar(SemBuilderFrame *frame, gr_device *)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    SemBarControl *size = AddCombo(bar, SEM_BAR_TEXT_SIZE, "SEM_CST_COMBO_SIZE", "SEM_CST_COMBO_SIZE_TIP", 60);
    // Without the list of sizes the bar ends with the empty box.
    if (!FillFromStyleArray(size->combo, "__SEM_STYLES_LABEL.pointsize")) return;
    show_member(size, ".__SEMG.dbsettings.textstyle_size");
    AddButton(bar, SEM_BAR_MODIFY_TEXT, "SEM_CST_BTN_MODIFY_TEXT", "SEM_CST_BTN_MODIFY_TEXT_TIP");
    AddPropertiesButton(bar);
}

void BuildAreaBar(SemBuilderFrame *frame, gr_device *)
{
    QToolBar *bar = fresh_bar(frame);
    if (!bar) return;
    SemBarControl *color = AddCombo(bar, SEM_BAR_COLOR, "SEM_CST_COMBO_COLOR", "SEM_CST_COMBO_AREA_COLOR_TIP", 120);
    // Without the list of colours the bar ends with the empty box.
    if (!FillFromStyleArray(color->combo, "__SEM_STYLES_LABEL.color")) return;
    ShowValueByLabel(color->combo, ".__SEMG.dbsettings.color", "__SEM_STYLES.color", "__SEM_STYLES_LABEL.color");
    AddPropertiesButton(bar);
}

}  // namespace sem_bar
