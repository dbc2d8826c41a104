// The SEM Builder's Context Bar: the controls that show and edit what is
// selected on the canvas. The bar is rebuilt from nothing for the kind of
// the selection whenever the model reports one (`_sedi toolbar`), each
// control filled from the model's settings object .__SEMG.dbsettings and
// its style arrays; committing a control's value turns it into a signal to
// the model. The group list of the Standard bar is refilled here as well
// (`_sedi group`).
#pragma once
#include <QString>
#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class SemBuilderFrame;
struct gr_device;

// Command numbers of the bar's controls (labels carry 0).
enum sem_bar_cmd : int {
    SEM_BAR_VARIABLE = 10000,
    SEM_BAR_PROPERTIES = 10001,
    SEM_BAR_NAME = 10003,
    SEM_BAR_ROTATE_MEAS_LEFT = 10004,
    SEM_BAR_ROTATE_MEAS_RIGHT = 10005,
    SEM_BAR_ROTATE_LEFT = 10006,
    SEM_BAR_ROTATE_RIGHT = 10007,
    SEM_BAR_CNS_CONS = 10008,
    SEM_BAR_CNS = 10009,
    SEM_BAR_CNS_MEAN = 10010,
    SEM_BAR_CNS_VAR = 10011,
    SEM_BAR_MIRROR = 10012,
    SEM_BAR_TEXT_SIZE = 10014,
    SEM_BAR_LEVEL_VARS = 10016,
    SEM_BAR_LEVEL_VARS_DLG = 10017,
    SEM_BAR_LABEL = 10018,
    SEM_BAR_COLOR = 10019,
    SEM_BAR_MODIFY_TEXT = 10020,
    SEM_BAR_ERRLABEL = 10023,
    SEM_BAR_FAMILYLINK = 10024,
    SEM_BAR_RESPONSE = 10025,
    SEM_BAR_LEVEL = 10026,
};

// One control of the bar: a label, a button, or an edit field or editable
// combo box with its caption or icon to the left. Its command number is
// also the widget's "commandId" property.
class SemBarControl : public QWidget {
    Q_OBJECT
public:
    SemBarControl(int id, QWidget *parent);
    int id() const { return id_; }
    // The caption (null for a constraint box, a button or the empty label),
    // the icon's place of a constraint box, and the one control inside.
    QLabel *caption = nullptr;
    QLabel *icon = nullptr;
    QLineEdit *edit = nullptr;
    QComboBox *combo = nullptr;
    QToolButton *button = nullptr;
    // The text an edit field or combo box holds ("" for another control).
    QString text() const;
    void setText(const QString &text);

private:
    int id_;
};

// The bar's routines, named as the frame's own; each works on the frame's
// Context Bar and does nothing without one.
namespace sem_bar {

// Rebuilds the bar for the toolbar kind the device's canvas holds; a kind
// outside 0..14 leaves it as it is.
void UpdateContextBar(SemBuilderFrame *frame, gr_device *dev);
// Refills the group combo box from the settings' groups and selects the
// canvas's current group.
void UpdateGroupsBar(SemBuilderFrame *frame, gr_device *dev);
// Every control removed, one empty label left.
void ClearContextBar(SemBuilderFrame *frame);

// The shared controls, appended at the end of the bar.
void AddPropertiesButton(QToolBar *bar);
void AddInterceptConstraint(QToolBar *bar);
void AddParameterConstraint(QToolBar *bar);
void AddMeanConstraint(QToolBar *bar);
void AddVarianceConstraint(QToolBar *bar);
// The error label and the rotate-left and rotate-right buttons.
void AddErrorRotation(QToolBar *bar);
// The constraint boxes of a variable by its exogeneity: mean and variance
// when exogenous, the intercept when endogenous, none otherwise.
void AddConstraintsByExogeneity(QToolBar *bar);

// The bars by kind.
void BuildLatentBar(SemBuilderFrame *frame, gr_device *dev);
void BuildObservedBar(SemBuilderFrame *frame, gr_device *dev);
void BuildResponseBar(SemBuilderFrame *frame, gr_device *dev);
void BuildMultilevelLatentBar(SemBuilderFrame *frame, gr_device *dev);
void BuildLatentConstraintBar(SemBuilderFrame *frame, gr_device *dev);
void BuildCovarianceBar(SemBuilderFrame *frame, gr_device *dev);
void BuildErrorBar(SemBuilderFrame *frame, gr_device *dev);
void BuildTextBar(SemBuilderFrame *frame, gr_device *dev);
void BuildAreaBar(SemBuilderFrame *frame, gr_device *dev);
// The controls only those bars use, appended at the end of the bar.
void AddObservedVariableBox(QToolBar *bar);
void AddResponseVariableBox(QToolBar *bar);
void AddLevelBox(QToolBar *bar);
void AddNestingLevelBox(QToolBar *bar);
void AddLatentLabelEdit(QToolBar *bar);
void AddFamilyLinkBox(QToolBar *bar);
// Asks the model for the levels of the variable and refills the level box
// with their labels, showing the current level.
void RefreshLevelList(QToolBar *bar, const std::string &variable);
// The dataset's variables in order, "(e)" left out, into the box's list.
void FillVariableList(QComboBox *box);

// The bar's control of a command number, null when it has none.
SemBarControl *Control(QToolBar *bar, int id);
// The command of a control (the user committed its value, or pressed it).
void Command(SemBuilderFrame *frame, int id);

// The shared steps. A settings member (a class-system path) holds a string:
// its text; false when it is missing or holds anything else.
bool SettingText(const char *path, std::string *out);
// Shows the text in the box's field, with the entry of the same text (if
// any) as the box's current one: the box would otherwise take the entry
// as a pick of the user's when its field loses the keyboard (as when its
// list opens), and send the unchanged value.
void ShowInBox(QComboBox *box, const QString &text);
// The label array's entries as the list of a combo box (an entry that is
// no string an empty line); false when the array does not resolve.
bool FillFromStyleArray(QComboBox *box, const char *path);
// The member's value shown by its label: the label at the position of the
// first equal value, else the value itself; cut to 199 bytes. False (the
// field left empty) when the member holds no string.
bool ShowValueByLabel(QComboBox *box, const char *member, const char *values, const char *labels);
// The value at the position of the first label equal to text, cut to
// limit bytes; false when no label matches or that value is no string.
// *found_arrays false when either array does not resolve.
bool ValueOfLabel(const std::string &text, const char *labels, const char *values, size_t limit,
                  std::string *value, bool *found_arrays = nullptr);
// A text cut to at most n bytes, on a character boundary.
std::string CutUtf8(const std::string &text, size_t n);

// Building blocks of the bars. The frame's Context Bar (null without
// one); every control removed (they are deleted once the current event is
// over, so that a rebuild inside a control's own command is safe).
QToolBar *ContextBar(SemBuilderFrame *frame);
void RemoveAll(QToolBar *bar);
// One control appended: a label (caption "  " and the key's text, empty
// without a key); a text button (caption "  " and the key's text, or the
// fixed caption when given); an icon button (picture 324 or 325); an edit
// field with its caption, the allowance in pixels at 96 dpi and the
// settings member whose text it shows (none when null); an editable combo
// box with its caption (its tip the key's text, or fixed_tip without a
// key). Committing an edit or combo box (Enter, or a pick from the list)
// and pressing a button run the control's command.
SemBarControl *AddLabel(QToolBar *bar, const char *caption_key);
SemBarControl *AddButton(QToolBar *bar, int id, const char *caption_key, const char *tip_key,
                         const char *caption = nullptr);
SemBarControl *AddIconButton(QToolBar *bar, int id, int icon, const char *tip_key);
SemBarControl *AddEdit(QToolBar *bar, int id, const char *caption_key, const char *tip_key, int allowance,
                       const char *member);
SemBarControl *AddCombo(QToolBar *bar, int id, const char *caption_key, const char *tip_key, int allowance,
                        const QString &fixed_tip = QString());

}  // namespace sem_bar

// Fills the kernel's hooks of the bar and the frame's reset of it.
void sem_context_bar_install();
