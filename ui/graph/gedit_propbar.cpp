// The Object properties bar: the controls of each selection kind, filled
// from the selected object's members.
#include "ui/graph/gedit_propbar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

#include <cctype>
#include <cstdio>
#include <map>

#include "include/korva/host/dataset.h"
#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/sem.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/gedit_tools.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_object_cmds.h"
#include "ui/graph/graph_prefs.h"
#include "ui/shell/gui_ui_helpers.h"

namespace {

// The buttons of each bar resource.
const std::map<int, std::vector<int>> &resources()
{
    // Built once on the first call and shared after that. The order of the ids in a row is the
    // order in which graph_propbar_load adds the controls to the bar. An id may stand in several
    // rows, as GBAR_CMD_TYPE_LIST does, so a change to how create treats an id shows in each bar
    // that lists it.
    static const std::map<int, std::vector<int>> r = {
        {GBAR_RES_LINE, {GBAR_CMD_TYPE_LIST, GBAR_LINE_COLOR, GBAR_LINE_WIDTH, GBAR_LINE_PATTERN, GBAR_LINE_MORE}},
        {GBAR_RES_SCATTER, {GBAR_CMD_TYPE_LIST, GBAR_SCATTER_COLOR, GBAR_SCATTER_SIZE, GBAR_SCATTER_SYMBOL,
                            GBAR_SCATTER_MORE}},
        {GBAR_RES_AREA, {GBAR_CMD_TYPE_LIST, GBAR_AREA_COLOR, GBAR_AREA_INTENSITY, GBAR_AREA_OUTLINE_WIDTH,
                         GBAR_AREA_MORE}},
        {GBAR_RES_SPIKE, {GBAR_CMD_TYPE_LIST, GBAR_SPIKE_COLOR, GBAR_SPIKE_WIDTH, GBAR_SPIKE_PATTERN, GBAR_SPIKE_MORE}},
        {GBAR_RES_BAR, {GBAR_CMD_TYPE_LIST, GBAR_BAR_COLOR, GBAR_BAR_OUTLINE_WIDTH, GBAR_BAR_WIDTH, GBAR_BAR_MORE}},
        {GBAR_RES_BARM, {GBAR_CMD_TYPE_LIST, GBAR_BAR_COLOR, GBAR_BAR_OUTLINE_WIDTH, GBAR_BARM_WIDTH, GBAR_BAR_MORE}},
        {GBAR_RES_MLABEL, {GBAR_MLABEL_COLOR, GBAR_MLABEL_SIZE, GBAR_MLABEL_POSITION, GBAR_MLABEL_MORE}},
        {GBAR_RES_TEXTBOX, {GBAR_TEXTBOX_COLOR, GBAR_TEXTBOX_SIZE, GBAR_TEXTBOX_MARGIN, GBAR_TEXTBOX_TEXT,
                            GBAR_TEXTBOX_MORE}},
        {GBAR_RES_AXIS, {GBAR_AXIS_RULE, GBAR_AXIS_LABEL_SIZE, GBAR_AXIS_LABEL_ANGLE, GBAR_AXIS_SHOW_GRID,
                         GBAR_AXIS_MORE}},
        {GBAR_RES_ARROW, {GBAR_ARROW_COLOR, GBAR_ARROW_WIDTH, GBAR_ARROW_HEAD, GBAR_ARROW_SIZE, GBAR_ARROW_MORE}},
        {GBAR_RES_PIESLICE, {GBAR_PIESLICE_COLOR, GBAR_PIESLICE_INTENSITY, GBAR_PIESLICE_EXPLODE, GBAR_PIESLICE_MORE}},
        {GBAR_RES_GRAPH, {GBAR_CMD_SHADE_COLOR, GBAR_CMD_SCALE, GBAR_CMD_ASPECT, GBAR_CMD_TITLE, GBAR_CMD_PROPERTIES}},
        {GBAR_RES_BYGRAPH, {GBAR_CMD_SHADE_COLOR, GBAR_CMD_SCALE, GBAR_BYGRAPH_ASPECT, GBAR_BYGRAPH_COLUMNS,
                            GBAR_CMD_TITLE, GBAR_CMD_PROPERTIES}},
        {GBAR_RES_LEGEND, {GBAR_LEGEND_COLUMNS, GBAR_LEGEND_LABEL_SIZE, GBAR_LEGEND_COLOR, GBAR_LEGEND_OUTLINE_COLOR,
                           GBAR_LEGEND_MORE}},
        {GBAR_RES_PLOTREGION, {GBAR_PLOTREGION_COLOR, GBAR_PLOTREGION_MARGIN, GBAR_PLOTREGION_MORE}},
        {GBAR_RES_PCARROW, {GBAR_CMD_TYPE_LIST, GBAR_PCARROW_COLOR, GBAR_PCARROW_SIZE, GBAR_PCARROW_WIDTH,
                            GBAR_PCARROW_PATTERN, GBAR_PCARROW_MORE}},
        {GBAR_RES_REFLINE, {GBAR_REFLINE_COLOR, GBAR_REFLINE_WIDTH, GBAR_REFLINE_PATTERN, GBAR_REFLINE_VALUE,
                            GBAR_REFLINE_MORE}},
        {GBAR_RES_DROPLINE, {GBAR_CMD_TYPE_LIST, GBAR_DROPLINE_COLOR, GBAR_DROPLINE_SIZE, GBAR_DROPLINE_SYMBOL,
                             GBAR_DROPLINE_WIDTH, GBAR_CONNECTED_MORE}},
        {GBAR_RES_CONNECTED, {GBAR_CMD_TYPE_LIST, GBAR_CONNECTED_COLOR, GBAR_CONNECTED_SIZE, GBAR_CONNECTED_SYMBOL,
                              GBAR_CONNECTED_WIDTH, GBAR_CONNECTED_MORE}},
        {GBAR_RES_RECTANGLE, {GBAR_RECTANGLE_COLOR, GBAR_RECTANGLE_INTENSITY, GBAR_RECTANGLE_MORE}},
        {GBAR_RES_MARKER, {GBAR_MARKER_COLOR, GBAR_MARKER_SIZE, GBAR_MARKER_SYMBOL, GBAR_MARKER_MORE}},
        {GBAR_RES_DOTLINE, {GBAR_DOTLINE_TYPE, GBAR_DOTLINE_COLOR, GBAR_DOTLINE_MORE}},
        {GBAR_RES_BOXPLOT, {GBAR_BOXPLOT_COLOR, GBAR_BOXPLOT_INTENSITY, GBAR_BOXPLOT_WIDTH, GBAR_BOXPLOT_MORE}},
        {GBAR_RES_BARREGION, {GBAR_REGION_COLOR, GBAR_REGION_MARGIN, GBAR_REGION_ORIENTATION, GBAR_REGION_ROTATE,
                              GBAR_BARREGION_SORT, GBAR_REGION_MORE}},
        {GBAR_RES_BOXREGION, {GBAR_REGION_COLOR, GBAR_REGION_MARGIN, GBAR_REGION_ORIENTATION, GBAR_REGION_ROTATE,
                              GBAR_REGION_MORE}},
        {GBAR_RES_DOTREGION, {GBAR_DOTREGION_COLOR, GBAR_DOTREGION_MARGIN, GBAR_DOTREGION_ROTATE, GBAR_DOTREGION_SORT,
                              GBAR_DOTREGION_MORE}},
        {GBAR_RES_GRIDEDIT, {GEDIT_CMD_EXPAND_CELL, GEDIT_CMD_CONTRACT_CELL}},
        {GBAR_RES_DOT, {GBAR_CMD_TYPE_LIST, GBAR_DOT_COLOR, GBAR_DOT_SIZE, GBAR_DOT_SYMBOL, GBAR_DOT_MORE}},
        {GBAR_RES_CONTOUR, {GBAR_CONTOUR_RULE, GBAR_CONTOUR_START_COLOR, GBAR_CONTOUR_END_COLOR}},
        {GBAR_RES_CONTOURLINE, {GBAR_CONTOURLINE_COLOR_LINES, GBAR_CONTOUR_RULE, GBAR_CONTOUR_START_COLOR,
                                GBAR_CONTOUR_END_COLOR}},
        {GBAR_RES_NONE, {GBAR_NONE_NOTHING_SELECTED}},
    };
    return r;
}

// A labelled style list of a fixed member: caption key, member path,
// style class and the paths that must agree.
struct style_row {
    // member is a relative path: fill_style puts "style." or an "obs_styles[i]." element in front
    // of it. cls names the style class whose labels fill the list.
    const char *caption, *member, *cls;
    // Unlike member, these are full paths from the object and get no prefix, so they are written
    // with their leading "style.". An empty list means that nothing has to agree and the style of
    // member is shown as it is.
    std::vector<std::string> extra;
};

// create looks here before its switch, so an id with a row in this table never reaches a case
// there. A control whose path depends on the selection, such as the box plot colour, therefore has
// to stay out of the table.
const std::map<int, style_row> &style_rows()
{
    // A marker's fill and its outline have separate colours. The list shows one colour for both,
    // so both paths are checked and the list stays blank when they differ.
    static const std::vector<std::string> marker2 = {"style.marker.fillcolor", "style.marker.linestyle.color"};
    static const std::vector<std::string> area2 = {"style.area.shadestyle.color", "style.area.linestyle.color"};
    static const std::vector<std::string> box2 = {"style.boxstyle.shadestyle.color", "style.boxstyle.linestyle.color"};
    static const std::map<int, style_row> r = {
        {GBAR_LINE_COLOR, {"GRAPH_CST_LBL_COLOR", "line.color", "color", {}}},
        {GBAR_LINE_WIDTH, {"GRAPH_CST_LBL_WIDTH", "line.width", "linewidth", {}}},
        {GBAR_LINE_PATTERN, {"GRAPH_CST_LBL_PATTERN", "line.pattern", "linepattern", {}}},
        {GBAR_SCATTER_COLOR, {"GRAPH_CST_LBL_COLOR", "marker.fillcolor", "color", marker2}},
        {GBAR_SCATTER_SIZE, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {GBAR_SCATTER_SYMBOL, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {GBAR_AREA_COLOR, {"GRAPH_CST_LBL_COLOR", "area.shadestyle.color", "color", area2}},
        {GBAR_AREA_INTENSITY, {"GRAPH_CST_LBL_INTENSITY", "area.shadestyle.intensity", "intensity", {}}},
        {GBAR_AREA_OUTLINE_WIDTH, {"GRAPH_CST_LBL_OUTLINE_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {GBAR_SPIKE_COLOR, {"GRAPH_CST_LBL_COLOR", "area.linestyle.color", "color", {}}},
        {GBAR_SPIKE_WIDTH, {"GRAPH_CST_LBL_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {GBAR_SPIKE_PATTERN, {"GRAPH_CST_LBL_PATTERN", "area.linestyle.pattern", "linepattern", {}}},
        {GBAR_BAR_COLOR, {"GRAPH_CST_LBL_COLOR", "area.shadestyle.color", "color", area2}},
        {GBAR_BAR_OUTLINE_WIDTH, {"GRAPH_CST_LBL_OUTLINE_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {GBAR_BARM_WIDTH, {"GRAPH_CST_LBL_WIDTH", "marker.size", "symbolsize", {}}},
        {GBAR_MLABEL_COLOR, {"GRAPH_CST_LBL_COLOR", "label.textstyle.color", "color", {}}},
        {GBAR_MLABEL_SIZE, {"GRAPH_CST_LBL_SIZE", "label.textstyle.size", "gsize", {}}},
        {GBAR_MLABEL_POSITION, {"GRAPH_CST_LBL_POSITION", "label.position", "clockdir", {}}},
        {GBAR_TEXTBOX_COLOR, {"GRAPH_CST_LBL_COLOR", "color", "color", {}}},
        {GBAR_TEXTBOX_SIZE, {"GRAPH_CST_LBL_SIZE", "size", "gsize", {}}},
        {GBAR_TEXTBOX_MARGIN, {"GRAPH_CST_LBL_MARGIN", "margin", "margin", {}}},
        {GBAR_ARROW_COLOR,
         {"GRAPH_CST_LBL_COLOR", "linestyle.color", "color",
          {"style.linestyle.color", "style.headstyle.fillcolor", "style.headstyle.linestyle.color"}}},
        {GBAR_ARROW_WIDTH, {"GRAPH_CST_LBL_WIDTH", "linestyle.width", "linewidth", {}}},
        {GBAR_ARROW_HEAD, {"GRAPH_CST_LBL_ARROWHEAD", "headpos", "arrowdir", {}}},
        {GBAR_ARROW_SIZE, {"GRAPH_CST_LBL_ARROW_SIZE", "headstyle.size", "symbolsize", {}}},
        {GBAR_PIESLICE_COLOR,
         {"GRAPH_CST_LBL_COLOR", "shadestyle.color", "color", {"style.shadestyle.color", "style.linestyle.color"}}},
        {GBAR_PIESLICE_INTENSITY, {"GRAPH_CST_LBL_INTENSITY", "shadestyle.intensity", "intensity", {}}},
        {GBAR_CMD_SHADE_COLOR, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", {}}},
        {GBAR_LEGEND_LABEL_SIZE, {"GRAPH_CST_LBL_LABEL_SIZE", "labelstyle.size", "gsize", {}}},
        {GBAR_LEGEND_COLOR, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", {}}},
        {GBAR_LEGEND_OUTLINE_COLOR, {"GRAPH_CST_LBL_OUTLINE_COLOR", "boxstyle.linestyle.color", "color", {}}},
        {GBAR_PLOTREGION_COLOR, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", box2}},
        {GBAR_REGION_COLOR, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", box2}},
        {GBAR_DOTREGION_COLOR, {"GRAPH_CST_LBL_COLOR", "boxstyle.shadestyle.color", "color", box2}},
        {GBAR_PLOTREGION_MARGIN, {"GRAPH_CST_LBL_MARGIN", "margin", "margin", {}}},
        {GBAR_REGION_MARGIN, {"GRAPH_CST_LBL_MARGIN", "margin", "margin", {}}},
        {GBAR_DOTREGION_MARGIN, {"GRAPH_CST_LBL_MARGIN", "margin", "margin", {}}},
        {GBAR_PCARROW_COLOR,
         {"GRAPH_CST_LBL_COLOR", "area.linestyle.color", "color",
          {"style.area.linestyle.color", "style.marker.fillcolor", "style.marker.linestyle.color"}}},
        {GBAR_PCARROW_WIDTH, {"GRAPH_CST_LBL_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {GBAR_PCARROW_PATTERN, {"GRAPH_CST_LBL_PATTERN", "area.linestyle.pattern", "linepattern", {}}},
        {GBAR_PCARROW_SIZE, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {GBAR_DOT_SIZE, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {GBAR_CONNECTED_SIZE, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {GBAR_DROPLINE_SIZE, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {GBAR_MARKER_SIZE, {"GRAPH_CST_LBL_SIZE", "marker.size", "symbolsize", {}}},
        {GBAR_DOT_SYMBOL, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {GBAR_CONNECTED_SYMBOL, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {GBAR_DROPLINE_SYMBOL, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {GBAR_MARKER_SYMBOL, {"GRAPH_CST_LBL_SYMBOL", "marker.symbol", "symbol", {}}},
        {GBAR_DOT_COLOR, {"GRAPH_CST_LBL_COLOR", "marker.fillcolor", "color", marker2}},
        {GBAR_CONNECTED_COLOR,
         {"GRAPH_CST_LBL_COLOR", "marker.fillcolor", "color",
          {"style.marker.fillcolor", "style.marker.linestyle.color", "style.line.color"}}},
        {GBAR_DROPLINE_COLOR,
         {"GRAPH_CST_LBL_COLOR", "marker.fillcolor", "color",
          {"style.marker.fillcolor", "style.marker.linestyle.color", "style.area.linestyle.color"}}},
        {GBAR_DROPLINE_WIDTH, {"GRAPH_CST_LBL_WIDTH", "area.linestyle.width", "linewidth", {}}},
        {GBAR_MARKER_COLOR,
         {"GRAPH_CST_LBL_COLOR", "marker.linestyle.color", "color",
          {"style.marker.linestyle.color", "style.marker.fillcolor"}}},
        {GBAR_REFLINE_COLOR, {"GRAPH_CST_LBL_COLOR", "linestyle.color", "color", {}}},
        {GBAR_REFLINE_WIDTH, {"GRAPH_CST_LBL_WIDTH", "linestyle.width", "linewidth", {}}},
        {GBAR_REFLINE_PATTERN, {"GRAPH_CST_LBL_PATTERN", "linestyle.pattern", "linepattern", {}}},
        {GBAR_CONTOUR_RULE, {"GRAPH_CST_LBL_COLOR_RULE", "rule", "zyx2rule", {}}},
    };
    return r;
}

// These ids share one text button, which create makes after the style table has been tried and
// before its switch. A new "more" id has to be added to the list below, or create returns false
// for it and the bar gets a plain action without text.
bool is_more_button(int id)
{
    static const int more[] = {
        GBAR_TEXTBOX_MORE, GBAR_MLABEL_MORE, GBAR_SCATTER_MORE, GBAR_ARROW_MORE, GBAR_AREA_MORE, GBAR_BAR_MORE,
        GBAR_LINE_MORE, GBAR_PCARROW_MORE, GBAR_DOT_MORE, GBAR_REFLINE_MORE, GBAR_AXIS_MORE, GBAR_LEGEND_MORE,
        GBAR_CMD_PROPERTIES, GBAR_PLOTREGION_MORE, GBAR_CONNECTED_MORE, GBAR_OTHER_MORE, GBAR_SPIKE_MORE,
        GBAR_RECTANGLE_MORE, GBAR_MARKER_MORE, GBAR_DOTLINE_MORE, GBAR_BOXPLOT_MORE, GBAR_REGION_MORE,
        GBAR_DOTREGION_MORE, GBAR_PIESLICE_MORE
    };
    for (int m : more)
        if (m == id)
            return true;
    return false;
}

// The object's number and text members (0 and "" when absent).
bool number_of(const std::string &object, const std::string &member, double *out)
{
    // The result tells whether the member could be read. Callers that ignore it start *out at the
    // value they want to show for an absent member.
    return graph_member_double(object.c_str(), member.c_str(), out);
}

std::string text_of(const std::string &object, const std::string &member)
{
    return graph_member_string(object.c_str(), member.c_str());
}

// A member's number as an edit box shows it ("%g"; missing when absent).
QString number_text(const std::string &object, const std::string &member)
{
    // The value is set to missing again after a failed read, so that the text doesn't depend on
    // what the call may have left in v.
    double v = host_data_missing();
    if (!number_of(object, member, &v))
        v = host_data_missing();
    char buf[64];
    // "%g" keeps six significant digits and drops trailing zeros: 1.0 becomes "1", 0.33333333
    // becomes "0.333333" and 1234567 becomes "1.23457e+06". The colour lines list in create
    // compares with the text "1" and relies on this form.
    std::snprintf(buf, sizeof buf, "%g", v);
    return QString::fromLatin1(buf);
}

// The style index (1-based) of an object's path, false without one.
bool style_index(const std::string &object, const std::string &path, double *out)
{
    // The path "style.line.color" is read as "style.line.color.styledex". The number counts from 1
    // while list rows count from 0, so callers subtract 1 before they select a row.
    return number_of(object, path + ".styledex", out);
}

// Builds the bar's controls; each adds its widgets to the bar.
class bar_builder {
public:
    // The selection is kept by reference and not copied: it has to outlive the builder.
    // graph_propbar_load declares it before the builder for this reason.
    bar_builder(GraphFrame *frame, QToolBar *bar, const gedit_bar_selection &sel) : frame_(frame), bar_(bar), sel_(sel) {}

    // The control of id; false when none is made (a default button goes).
    bool create(int id);

private:
    QString caption(const char *key) { return "  " + gui_text_ui_core(key); }
    QString spaced(const char *key) { return " " + gui_text_ui_core(key) + " "; }

    // The id is stored as the "commandId" property, which visible_control later searches for, and
    // is also captured by the handler. The lambda copies the frame pointer and the id, since the
    // builder is gone by the time the user makes a choice.
    void wire_combo(GEControlCombo *c, int id)
    {
        c->setProperty("commandId", id);
        // activated is sent for a choice by the user and not for setCurrentIndex, so filling the
        // list runs no command. With the frame as context object the connection ends when the
        // frame is destroyed.
        QObject::connect(c, qOverload<int>(&QComboBox::activated), frame_, [f = frame_, id](int) { f->onCommand(id); });
    }

    // Adds two actions to the bar, the label's and then the list's. Code that takes a control back
    // has to remove both, as the GBAR_DOTLINE_COLOR case does.
    GEControlCombo *labeled_combo(const char *key, int id)
    {
        const QString cap = caption(key);
        auto *label = new QLabel(cap, bar_);
        auto *c = new GEControlCombo(bar_);
        // The control is its caption's text and the list beside it: the
        // label takes the text's width, the list the rest.
        c->setFixedWidth(graph_dpi_x(95));
        wire_combo(c, id);
        bar_->addWidget(label);
        bar_->addWidget(c);
        return c;
    }

    // extra is the width of the box alone, before graph_dpi_x; the label beside it sizes itself to
    // its caption. As with labeled_combo, the bar gets two actions, first the label's and then the
    // box's.
    QLineEdit *labeled_edit(const char *key, int id, int extra)
    {
        const QString cap = caption(key);
        auto *label = new QLabel(cap, bar_);
        auto *e = new QLineEdit(bar_);
        e->setProperty("commandId", id);
        e->setFixedWidth(graph_dpi_x(extra));
        // The command runs when Enter is pressed in the box. Typing, or leaving the box by other
        // means, sends nothing from here.
        QObject::connect(e, &QLineEdit::returnPressed, frame_, [f = frame_, id] { f->onCommand(id); });
        bar_->addWidget(label);
        QAction *edit_action = bar_->addWidget(e);
        // The action carries the id as well as the widget: in a tool bar the action is what shows
        // or hides the widget.
        edit_action->setProperty("commandId", id);
        return e;
    }

    // Returns the button so that the caller can add tool tips or disable it. Its action is the
    // last one in the bar at that moment, which the pie slice case uses.
    QToolButton *button(const QString &text, int id)
    {
        auto *b = new QToolButton(bar_);
        b->setText(text);
        b->setProperty("commandId", id);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QObject::connect(b, &QToolButton::clicked, frame_, [f = frame_, id] { f->onCommand(id); });
        bar_->addWidget(b);
        return b;
    }

    // The button has the id for lookups but runs no command itself. Each menu entry runs its own
    // command id, given as the first half of its pair.
    void popup(const char *key, int id, const std::vector<std::pair<int, const char *>> &entries)
    {
        auto *b = new QToolButton(bar_);
        b->setText(gui_text_ui_core(key));
        b->setProperty("commandId", id);
        b->setPopupMode(QToolButton::InstantPopup);
        // The button is made the menu's parent because setMenu doesn't take ownership; this way
        // the menu is deleted along with the button.
        auto *menu = new QMenu(b);
        for (const auto &[entry, text] : entries) {
            QAction *a = menu->addAction(QString::fromLatin1(text));
            a->setData(entry);
            // The entry id is copied into the lambda, as the loop variable is gone when the entry
            // is chosen.
            QObject::connect(a, &QAction::triggered, frame_, [f = frame_, entry] { f->onCommand(entry); });
        }
        b->setMenu(menu);
        bar_->addWidget(b);
    }

    // Keeps the row that a list was filled with, counted from 0, under its command id in the
    // frame. -1 stands for no row and so differs from the index of every real choice.
    void record(int id, int index) { frame_->m_listSelections[id] = index; }

    // The list of a style class: the labels, the object's style on the
    // member (after a sub-object's word or as it stands) and the extra
    // paths that must agree.
    void fill_style(GEControlCombo *c, int id, const std::string &cls, const std::string &member,
                    const std::vector<std::string> &extra, const std::string &sub, bool as_is)
    {
        // Works in three steps: the labels of the class become the rows, the selection decides the
        // path of the style, and the style's index picks the row. Without labels the list stays
        // empty and m_listSelections isn't touched.
        std::vector<QString> lines;
        if (!graph_style_labels(cls, &lines))
            return;
        for (const QString &l : lines)
            c->addItem(l);
        // The first line added became the current one: the object's own
        // style, when it has one, is chosen below.
        c->setCurrentIndex(-1);
        std::string path;
        // The sub-object's word is read from the object and built into the path. With the word
        // "major" and the member "tickangle" the path becomes "style.majorstyle.tickangle".
        if (!sub.empty()) {
            const std::string v = text_of(sel_.object, sub);
            // The word is kept on the control, so the sub-object that the list was filled for can
            // still be told when the list is used.
            c->word = QString::fromStdString(v);
            path = "style." + v + "style." + member;
        } else if (as_is) {
            // For members that don't live under "style.", such as "explode" or "grstyle.dottype".
            path = member;
        } else if (sel_.index < 0) {
            // A negative index means the object as a whole is selected, so its common style is
            // read: "line.color" becomes "style.line.color".
            path = "style." + member;
        } else {
            // One observation is selected, and its own style is read instead: index 2 with
            // "line.color" gives "obs_styles[2].line.color".
            path = "obs_styles[" + std::to_string(sel_.index) + "]." + member;
        }
        int selected = -1;
        // When the extra paths differ or one can't be read, selected stays -1: the list is shown
        // blank rather than with a style that holds for just a part of the object. The -1 is
        // recorded too.
        if (extra.empty() || graph_style_paths_agree(sel_.object, extra)) {
            double s = 0;
            // Without a readable style the list keeps its rows but shows none of them, and nothing
            // is recorded for it.
            if (!style_index(sel_.object, path, &s))
                return;
            // From the 1-based style index to the 0-based row: style 1 is row 0 and style 5 is row
            // 4.
            selected = static_cast<int>(s) - 1;
        }
        c->setCurrentIndex(selected);
        record(id, selected);
    }

    // Here the style class isn't fixed but comes from the object: the text of its "type" member
    // names the class whose labels are listed, and "type.styledex" tells which of them is current.
    void fill_plot_type(GEControlCombo *c, int id)
    {
        const std::string cls = text_of(sel_.object, "type");
        std::vector<QString> lines;
        // The empty class is tested first, so no labels are looked up for a class without a name.
        if (cls.empty() || !graph_style_labels(cls, &lines))
            return;
        for (const QString &l : lines)
            c->addItem(l);
        // Adding the first row made it current. Clearing that here keeps the list blank if the
        // read below fails, instead of showing a plot type that the object doesn't have.
        c->setCurrentIndex(-1);
        double s = 0;
        if (!number_of(sel_.object, "type.styledex", &s))
            return;
        c->setCurrentIndex(static_cast<int>(s) - 1);
        record(id, static_cast<int>(s) - 1);
    }

    // The colour of the dot plot's current dot type; any choice counts as
    // a change. false without a readable dot type.
    bool fill_dot_colour(GEControlCombo *c, int id)
    {
        // The dot type decides which member holds the visible colour: 1 reads the marker's outline
        // and fill, 2 the line, 3 the area's shade and outline. For another number the function
        // returns false before it has added rows, and the caller removes the control.
        double n = 0;
        if (!style_index(sel_.object, "grstyle.dottype", &n))
            return false;
        std::vector<std::string> paths;
        if (n == 1)
            paths = {"grstyle.dots_ptstyle.linestyle.color", "grstyle.dots_ptstyle.fillcolor"};
        else if (n == 2)
            paths = {"grstyle.dot_linestyle.color"};
        else if (n == 3)
            paths = {"grstyle.dot_areastyle.shadestyle.color", "grstyle.dot_areastyle.linestyle.color"};
        else
            return false;
        // Failing labels don't count as failure here: the list stays empty and the function still
        // returns true, so the control is kept.
        std::vector<QString> lines;
        if (graph_style_labels("color", &lines))
            for (const QString &l : lines)
                c->addItem(l);
        int selected = -1;
        double s = 0;
        // The agreement test covers all the paths, so the first one can speak for them. If they
        // differ, the list shows no row.
        if (graph_style_paths_agree(sel_.object, paths) && style_index(sel_.object, paths[0], &s))
            selected = static_cast<int>(s) - 1;
        c->setCurrentIndex(selected);
        // Records -1 and not the row shown. With the shown row recorded, choosing the same colour
        // again would look like no change.
        record(id, -1);
        return true;
    }

    // The order matters to the callers, which select by position: first is row 0 and second is row
    // 1.
    void yes_no(GEControlCombo *c, const char *first, const char *second)
    {
        c->addItem(gui_text_menu(first));
        c->addItem(gui_text_menu(second));
    }

    bool is_pie(const std::string &object)
    {
        // The class name reported for the object is compared whole and with its case.
        return host_graph_editor_object_class(object.c_str()) == "piegraph_g";
    }

    // Gets the commands of the controls and holds m_listSelections. The builder doesn't own it or
    // the bar.
    GraphFrame *frame_;
    QToolBar *bar_;
    const gedit_bar_selection &sel_;
};

// An id is tried in the style table, then as a "more" button, then in the switch. Returning false
// makes graph_propbar_load add a plain action for the id, so a case that fails has to leave no
// widgets of its own in the bar.
bool bar_builder::create(int id)
{
    const std::string &o = sel_.object;
    if (auto it = style_rows().find(id); it != style_rows().end()) {
        const style_row &r = it->second;
        // The last two arguments mean no sub-object and a member that still needs its prefix, so
        // the style comes from "style." or from the selected observation.
        fill_style(labeled_combo(r.caption, id), id, r.cls, r.member, r.extra, "", false);
        return true;
    }
    if (is_more_button(id)) {
        button(spaced("GRAPH_CST_BTN_MORE"), id);
        return true;
    }
    // Full paths for the cases below in which key2 is set. There the fill and outline colours lie
    // under "style.area" and not at the place the object itself keeps them.
    static const std::vector<std::string> area_paths = {"style.area.shadestyle.color", "style.area.linestyle.color"};
    switch (id) {
    case GBAR_CONNECTED_WIDTH: {
        // The kind "rconnected" has its line width in the area's line style; the other kinds that
        // use this control have it in the line itself.
        const char *m = sel_.kind == "rconnected" ? "area.linestyle.width" : "line.width";
        fill_style(labeled_combo("GRAPH_CST_LBL_WIDTH", id), id, "linewidth", m, {}, "", false);
        return true;
    }
    case GBAR_BOXPLOT_COLOR:
        // key2 changes where the styles are found: with it they lie under "area.", without it
        // under "pstyle.area.". The intensity and width cases below make the same choice, and the
        // three have to stay in step.
        if (sel_.key2)
            fill_style(labeled_combo("GRAPH_CST_LBL_COLOR", id), id, "color", "area.shadestyle.color", area_paths, "",
                       false);
        else
            fill_style(labeled_combo("GRAPH_CST_LBL_COLOR", id), id, "color", "pstyle.area.shadestyle.color",
                       {"style.pstyle.area.shadestyle.color", "style.pstyle.area.linestyle.color"}, "", false);
        return true;
    case GBAR_BOXPLOT_INTENSITY:
        fill_style(labeled_combo("GRAPH_CST_LBL_INTENSITY", id), id, "intensity",
                   sel_.key2 ? "area.shadestyle.intensity" : "pstyle.area.shadestyle.intensity", {}, "", false);
        return true;
    case GBAR_BOXPLOT_WIDTH:
        fill_style(labeled_combo("GRAPH_CST_LBL_WIDTH", id), id, "linewidth",
                   sel_.key2 ? "area.linestyle.width" : "pstyle.area.linestyle.width", {}, "", false);
        return true;
    case GBAR_RECTANGLE_COLOR:
        // With key2 the shade is read under "area.", otherwise directly from the rectangle's own
        // "shadestyle". The extra paths change along with it, since both have to describe the same
        // object.
        if (sel_.key2)
            fill_style(labeled_combo("GRAPH_CST_LBL_COLOR", id), id, "color", "area.shadestyle.color", area_paths, "",
                       false);
        else
            fill_style(labeled_combo("GRAPH_CST_LBL_COLOR", id), id, "color", "shadestyle.color",
                       {"style.shadestyle.color", "style.linestyle.color"}, "", false);
        return true;
    case GBAR_RECTANGLE_INTENSITY:
        fill_style(labeled_combo("GRAPH_CST_LBL_INTENSITY", id), id, "intensity",
                   sel_.key2 ? "area.shadestyle.intensity" : "shadestyle.intensity", {}, "", false);
        return true;
    // A colour set by the user has its own member. When "style.userbcolor" has text, "bcolor" is
    // shown; when it is empty, the colour comes from "bshade.color". The end colour below does the
    // same with "userecolor", "ecolor" and "eshade.color".
    case GBAR_CONTOUR_START_COLOR:
        fill_style(labeled_combo("GRAPH_CST_LBL_COLOR_START", id), id, "color",
                   text_of(o, "style.userbcolor").empty() ? "bshade.color" : "bcolor", {}, "", false);
        return true;
    case GBAR_CONTOUR_END_COLOR:
        fill_style(labeled_combo("GRAPH_CST_LBL_COLOR_END", id), id, "color",
                   text_of(o, "style.userecolor").empty() ? "eshade.color" : "ecolor", {}, "", false);
        return true;
    case GBAR_PIESLICE_EXPLODE:
        if (sel_.key2) {
            // A slice picked through its legend key has no explode list.
            QToolButton *b = button(QString(), id);
            b->setEnabled(false);
            // The last action is the one of the button just added. Visibility is set on the
            // action, because the tool bar shows and hides its widgets through their actions.
            bar_->actions().back()->setVisible(false);
            return true;
        }
        // "explode" is a member of the slice itself, so the path is taken as it stands, without
        // "style." in front.
        fill_style(labeled_combo("GRAPH_CST_LBL_EXPLODE", id), id, "gsize", "explode", {}, "", true);
        return true;
    // "dlg_major" names the member whose text is the word for the ticks in question; fill_style
    // builds that word into the path. The label angle below is found the same way.
    case GBAR_AXIS_LABEL_SIZE:
        fill_style(labeled_combo("GRAPH_CST_LBL_LABEL_SIZE", id), id, "gsize", "tickstyle.textstyle.size", {},
                   "dlg_major", false);
        return true;
    case GBAR_AXIS_LABEL_ANGLE:
        fill_style(labeled_combo("GRAPH_CST_LBL_LABEL_ANGLE", id), id, "anglestyle", "tickangle", {}, "dlg_major",
                   false);
        return true;
    case GBAR_CMD_TYPE_LIST: fill_plot_type(labeled_combo("GRAPH_CST_LBL_PLOTTYPE", id), id); return true;
    case GBAR_DOTLINE_TYPE:
        fill_style(labeled_combo("GRAPH_CST_LBL_TYPE", id), id, "dottypestyle", "grstyle.dottype", {}, "", true);
        return true;
    case GBAR_DOTLINE_COLOR: {
        // The number of actions is noted before the label and the list are added, so that exactly
        // these can be taken back if the colour can't be shown.
        const int before = bar_->actions().size();
        if (fill_dot_colour(labeled_combo("GRAPH_CST_LBL_COLOR", id), id))
            return true;
        // Removes from the end until the old count is reached. If the bar had 1 action, the label
        // and the list make it 3, and two rounds bring it back to 1.
        while (bar_->actions().size() > before) {
            QAction *a = bar_->actions().back();
            bar_->removeAction(a);
            // Deleting the action also deletes the widget it holds. This can be done at once, as
            // the control was made a moment ago and none of its signals is running.
            delete a;
        }
        return false;
    }
    case GBAR_REGION_ORIENTATION: {
        // The region's bar graph, named by its member.
        const std::string graph = text_of(o, "bargraph.bargraph");
        // Tested before a control is made, so returning false leaves nothing to remove.
        if (graph.empty() || !host_graph_editor_object_exists(graph.c_str()))
            return false;
        GEControlCombo *c = labeled_combo("GRAPH_CST_LBL_ORIENTATION", id);
        yes_no(c, "GRAPH_CST_VERTICAL", "GRAPH_CST_HORIZONTAL");
        // Starts at 0, so a graph without a readable "horizontal.istrue" is shown as vertical, row
        // 0.
        double h = 0;
        number_of(graph, "horizontal.istrue", &h);
        c->setCurrentIndex(h != 0 ? 1 : 0);
        record(id, c->currentIndex());
        return true;
    }
    case GBAR_CONTOURLINE_COLOR_LINES: {
        GEControlCombo *c = labeled_combo("GRAPH_CST_LBL_COLOR_LINES", id);
        yes_no(c, "GRAPH_CST_YES", "GRAPH_CST_NO");
        // Row 0 is Yes and row 1 is No. Any text other than "1" selects No, which includes the
        // missing value that number_text gives for an absent member.
        c->setCurrentIndex(number_text(o, "style.colorlines.istrue") == "1" ? 0 : 1);
        record(id, c->currentIndex());
        return true;
    }
    case GBAR_CMD_TITLE:
        labeled_edit("GRAPH_CST_LBL_TITLE", id, 120)->setText(gedit_bar_text_box(text_of(o, "title.text")));
        return true;
    case GBAR_TEXTBOX_TEXT: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_TEXT", id, 120);
        e->setText(gedit_bar_text_box(text_of(o, "text")));
        // rfind with position 0 can match at the very start only, so this tests for the prefix
        // without searching the rest of the name.
        if (o.rfind("_Gr_Global", 0) == 0) {
            // The global text objects are edited elsewhere: no box.
            e->setEnabled(false);
            // labeled_edit added the label and then the box, so they are the last two actions.
            // Both are hidden, or the caption would stand alone in the bar.
            QList<QAction *> acts = bar_->actions();
            acts[acts.size() - 1]->setVisible(false);
            acts[acts.size() - 2]->setVisible(false);
        }
        return true;
    }
    case GBAR_CMD_SCALE: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_SCALE", id, 60);
        // Makes the box narrower than labeled_edit did. Where graph_dpi_x leaves widths unchanged,
        // 60 - 20 gives 40 pixels.
        e->setFixedWidth(e->width() - graph_dpi_x(20));
        e->setText(number_text(o, "gmetric_mult"));
        return true;
    }
    case GBAR_CMD_ASPECT: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_ASPECT_RATIO", id, 40);
        e->setText(number_text(o, "style.aspect_ratio.val"));
        // The class is checked on the graph of the active device and not on the selected object.
        // For a pie graph the ratio is shown but can't be edited.
        e->setEnabled(!is_pie(frame_->activeDevice() ? host_graph_name(frame_->activeDevice()) : ""));
        return true;
    }
    case GBAR_BYGRAPH_ASPECT: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_ASPECT_RATIO", id, 40);
        // The first of the by-graphs stands for them all: both the ratio and the pie test below
        // read "graphs[1]".
        e->setText(number_text(o, "graphs[1].style.aspect_ratio.val"));
        e->setEnabled(!is_pie(o + ".graphs[1]"));
        return true;
    }
    case GBAR_BYGRAPH_COLUMNS: {
        QLineEdit *e = labeled_edit("GRAPH_CST_LBL_COLUMNS", id, 40);
        e->setFixedWidth(e->width() - graph_dpi_x(20));
        e->setText(number_text(o, "cols"));
        return true;
    }
    case GBAR_LEGEND_COLUMNS: labeled_edit("GRAPH_CST_LBL_COLUMNS", id, 40)->setText(number_text(o, "style.cols.val")); return true;
    case GBAR_REFLINE_VALUE: labeled_edit("GRAPH_CST_LBL_VALUE", id, 80)->setText(number_text(o, "z")); return true;
    case GBAR_BAR_WIDTH: labeled_edit("GRAPH_CST_LBL_WIDTH", id, 40)->setText(number_text(o, "bar_size")); return true;
    case GBAR_REGION_ROTATE:
    case GBAR_DOTREGION_ROTATE: button(spaced("GRAPH_CST_BTN_ROTATE"), id)->setToolTip(gui_text_ui_core("GRAPH_CST_BTN_ROTATE_TIP")); return true;
    case GBAR_BARREGION_SORT:
    case GBAR_DOTREGION_SORT: button(spaced("GRAPH_CST_BTN_SORT"), id)->setToolTip(gui_text_ui_core("GRAPH_CST_BTN_SORT_TIP")); return true;
    case GBAR_AXIS_RULE: {
        QToolButton *b = button(spaced("GRAPH_CST_BTN_AXIS_RULE"), id);
        const QString tip = gui_text_ui_core("GRAPH_CST_BTN_AXIS_RULE_TIP");
        // The text may hold two parts split by a line break: "A\nB" gives the tool tip "A" and the
        // status tip "B". Without a break the whole text is the tool tip and the status tip is
        // empty.
        const int nl = tip.indexOf('\n');
        b->setToolTip(nl < 0 ? tip : tip.left(nl));
        b->setStatusTip(nl < 0 ? QString() : tip.mid(nl + 1));
        return true;
    }
    case GBAR_AXIS_SHOW_GRID: {
        // Built here and not with button(), because graph_propbar_button looks for a
        // GEControlButton and the word has to be stored on it.
        auto *b = new GEControlButton(bar_);
        b->setText(spaced("GRAPH_CST_CHK_SHOW_GRID"));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setProperty("commandId", id);
        b->setCheckable(true);
        b->word = QString::fromStdString(text_of(o, "dlg_major"));
        double on = 0;
        // The word is part of the member's name: "major" reads "style.draw_major_grid.istrue". If
        // the member can't be read, on keeps its 0 and the button is shown unchecked.
        number_of(o, "style.draw_" + b->word.toStdString() + "_grid.istrue", &on);
        b->setChecked(on != 0);
        // clicked comes from the user's click and not from setChecked, so showing the current
        // state runs no command.
        QObject::connect(b, &QToolButton::clicked, frame_, [f = frame_, id] { f->onCommand(id); });
        bar_->addWidget(b);
        return true;
    }
    case GBAR_NONE_NOTHING_SELECTED:
    case GBAR_NOTHING_SELECTED: {
        auto *l = new QLabel(spaced("GRAPH_CST_LBL_NOTHING_SELECTED"), bar_);
        l->setProperty("commandId", id);
        bar_->addWidget(l);
        return true;
    }
    case GEDIT_CMD_EXPAND_CELL: {
        // The entries are numbered on from the first command, e to e + 5. Their order has to match
        // the order of the command ids, or an entry would run its neighbour's command.
        const int e = GEDIT_CMD_EXPAND_FIRST;
        popup("GRAPH_CST_BTN_EXPAND_CELL", id,
              {{e, "Left 1 cell"}, {e + 1, "Right 1 cell"}, {e + 2, "Above 1 cell"}, {e + 3, "Below 1 cell"},
               {e + 4, "Span full horizontal"}, {e + 5, "Span full vertical"}});
        return true;
    }
    case GEDIT_CMD_CONTRACT_CELL: {
        // Numbered like the expand entries, c to c + 3, but without the two full-span entries.
        const int c = GEDIT_CMD_CONTRACT_FIRST;
        popup("GRAPH_CST_BTN_CONTRACT_CELL", id,
              {{c, "Left 1 cell"}, {c + 1, "Right 1 cell"}, {c + 2, "Above 1 cell"}, {c + 3, "Below 1 cell"}});
        return true;
    }
    default: return false;
    }
}

// Finds a control by its widget type and its "commandId" property. Returns null when there is no
// frame or no match, so callers have to test the result.
template <class W>
W *visible_control(GraphFrame *frame, int id)
{
    if (!frame)
        return nullptr;
    // Removed controls can still be children of the bar until their deferred deletion; the
    // visibility test passes over them. isVisibleTo asks whether the control would show along with
    // the frame, so this also works while the frame itself is hidden.
    for (QToolBar *bar : frame->findChildren<QToolBar *>())
        for (W *w : bar->findChildren<W *>())
            if (w->property("commandId").toInt() == id && w->isVisibleTo(frame))
                return w;
    return nullptr;
}

}  // namespace

gedit_bar_selection gedit_bar_selection_of(const gr_device *dev)
{
    gedit_bar_selection s;
    // Without a device the default selection is returned and none of the editor's calls are made.
    if (!dev)
        return s;
    // The objects go bare into the lines that edit them: only references.
    const std::string &object = host_graph_editor_toolbar_object(dev);
    const std::string &key_object = host_graph_editor_key_object(dev);
    // A name that isn't accepted as an object reference becomes empty, while the other fields are
    // still filled. The key object below gets the same test.
    s.object = host_graph_editor_object_ref_ok(object) ? object : std::string();
    s.kind = host_graph_editor_toolbar_word(dev);
    s.index = host_graph_editor_toolbar_index(dev);
    s.key = host_graph_editor_key(dev);
    s.key2 = host_graph_editor_key2(dev);
    s.key_object = host_graph_editor_object_ref_ok(key_object) ? key_object : std::string();
    return s;
}

std::vector<int> graph_propbar_ids(int resource)
{
    const auto it = resources().find(resource);
    // An unknown resource gives the bar for no selection. at() throws for an absent key, so the
    // GBAR_RES_NONE row has to stay in the table.
    return it == resources().end() ? resources().at(GBAR_RES_NONE) : it->second;
}

// Replaces the whole content of the bar: the old actions are removed, the selection is read again
// from the device, and each id of the resource gets a control or a plain action, in the order of
// the table.
void graph_propbar_load(GraphFrame *frame, int resource)
{
    QToolBar *bar = frame ? frame->objectBar() : nullptr;
    if (!bar)
        return;
    // The old controls go at once so that the lookups by id find only the
    // new ones.
    // (removed, their widgets are hidden; they go when control returns, as
    // the command of one of them may be running).
    for (QAction *a : bar->actions()) {
        // actions() returns a list of its own, so taking actions out of the bar doesn't disturb
        // the loop.
        bar->removeAction(a);
        a->deleteLater();
    }
    gr_device *dev = frame->activeDevice();
    const gedit_bar_selection sel = gedit_bar_selection_of(dev);
    bar_builder b(frame, bar, sel);
    for (int id : graph_propbar_ids(resource)) {
        // Without a device create isn't called, as there is no object to read from; each id then
        // gets the plain action.
        if (dev && b.create(id))
            continue;
        // The plain button of the command (no control of its own here).
        QAction *a = bar->addAction(QString());
        a->setData(id);
        QObject::connect(a, &QAction::triggered, frame, [frame, id] { frame->onCommand(id); });
    }
}

GEControlCombo *graph_propbar_combo(GraphFrame *frame, int id) { return visible_control<GEControlCombo>(frame, id); }

GEControlButton *graph_propbar_button(GraphFrame *frame, int id)
{
    return visible_control<GEControlButton>(frame, id);
}

QString gedit_bar_text_box(const std::string &text)
{
    // The box shows the text in the form that host_quote_text gives it. If that call fails, the
    // box stays empty.
    std::string token;
    if (host_quote_text(text, token) != 0)
        return QString();
    return QString::fromStdString(token);
}

bool graph_style_labels(const std::string &cls, std::vector<QString> *lines)
{
    // The styles of the class are loaded before their labels are read from the settings below.
    host_graph_editor_load_styles(cls.c_str());
    std::vector<std::string> texts;
    // Anything but 1 counts as failure, and then lines is left as it was. On success the rows are
    // appended, so the caller passes an empty vector to get just these labels.
    if (host_sem_setting_texts(("__STYLES_LABEL." + cls).c_str(), &texts, nullptr) != 1)
        return false;
    // Lines 0 to n of n elements: the last of them empty.
    for (const std::string &t : texts)
        lines->push_back(QString::fromStdString(t));
    // With three labels the list has four rows, 0 to 3, and row 3 is empty.
    lines->push_back(QString());
    return true;
}

// i counts from 0 as the list rows do. An index outside the styles, such as the empty last row or
// -1, gives an empty value, and graph_bar_word accepts that, so the result is still true. On a
// name that isn't accepted the result is false although value has been written.
bool graph_style_value(const std::string &kind, int i, std::string *value)
{
    std::vector<std::string> texts;
    // Fails on a negative result only, while graph_style_labels asks for exactly 1.
    if (host_sem_setting_texts(("__STYLES." + kind).c_str(), &texts, nullptr) < 0)
        return false;
    *value = i >= 0 && i < (int)texts.size() ? texts[(size_t)i] : std::string();
    // A style's name comes from a file's name along the ado-path and goes
    // bare into the line that sets it: only a name, numbers among them.
    return graph_bar_word(*value);
}

// Accepts ASCII letters, digits and the underscore, plus bytes from 0x80 to 0xFE, so letters in
// UTF-8 pass. "navy8" is accepted; "a b" and "a.b" are refused. The empty text has no byte to
// refuse and is accepted.
bool graph_bar_word(const std::string &text)
{
    for (const char ch : text) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // above 0x7F may have.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0xFF || (c < 0x80 && !std::isalnum(c) && c != '_'))
            return false;
    }
    return true;
}

bool graph_bar_token(const std::string &text, std::string *token)
{
    // A plain word goes into the token unchanged. Other text is quoted, and the function returns
    // false if that fails.
    if (graph_bar_word(text)) {
        *token = text;
        return true;
    }
    return host_quote_text(text, *token) == 0;
}

bool graph_style_paths_agree(const std::string &object, const std::vector<std::string> &paths)
{
    // No paths means nothing can disagree.
    if (paths.empty())
        return true;
    double first = 0;
    // A path that can't be read counts as disagreement, here and in the loop, so a list isn't
    // given a style that holds for a part of the object alone.
    if (!style_index(object, paths[0], &first))
        return false;
    for (size_t i = 1; i < paths.size(); ++i) {
        // The numbers are list indexes, so comparing them exactly is enough: 4, 4, 4 agree, while
        // 4, 4, 5 stop at the third path.
        double v = 0;
        if (!style_index(object, paths[i], &v) || v != first)
            return false;
    }
    return true;
}
