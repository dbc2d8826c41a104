// The graph editor frame's tool buttons, cursor, dropped files, clicks,
// control commands and the scaling of graph units to the window.
// The localised texts first: Qt defines "slots" as a word of its own.
#include "include/korva/host/texts.h"

#include "ui/graph/gedit_tools_frame.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

#include <cmath>

#include "include/korva/host/graph.h"
#include "include/korva/host/graph_editor.h"
#include "ui/graph/gedit_command_ids.h"
#include "ui/graph/gedit_recorder.h"
#include "ui/graph/gedit_tools.h"
#include "ui/graph/graph_child.h"
#include "ui/graph/graph_frame.h"
#include "ui/graph/graph_frame_cmds.h"
#include "ui/graph/graph_object_cmds.h"

namespace {

// The tool commands: the text key of each and the tool its check follows.
struct tool_button {
    int id;
    const char *key;
    int tool;
};
constexpr tool_button TOOL_BUTTONS[] = {
    {GTOOL_CMD_POINTER, "TB_GRAPH_SELECT", 1},       {GTOOL_CMD_ADDTEXT, "TB_GRAPH_ADD_TEXT", 4},
    {GTOOL_CMD_ADDLINE, "TB_GRAPH_ADD_LINE", 3},     {GTOOL_CMD_ADDMARKER, "TB_GRAPH_ADD_MARKER", 6},
    {GTOOL_CMD_GRIDMODE, "TB_GRAPH_GRID_EDIT", 2},
};

// The string table's texts of the frame's commands that carry a caption
// and a tool tip ("caption\ntip").
struct command_string {
    int id;
    const char *text;
};
constexpr command_string COMMAND_STRINGS[] = {
    {GRAPH_CMD_START_EDITOR, "Start/Stop Graph Editor\nStart/Stop Graph Editor"},
    {GEDIT_CMD_TAIL_BARBS, "Tail barbs\nArrow barbs at the tail"},
    {GEDIT_CMD_HEAD_BARBS, "Head barbs\nArrow barbs at the head"},
    {GREC_CMD_START_END, "Start/End Recording\nStart or end recording edits"},
};

QString text_of(const char *kind, const char *key)
{
    char buf[256];
    host_text(kind, key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

bool ends_with_ci(const QString &s, const QString &tail)
{
    // A name no longer than the tail is compared whole.
    if (s.size() <= tail.size())
        return s.compare(tail, Qt::CaseInsensitive) == 0;
    return s.right(tail.size()).compare(tail, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool graph_tool_button_update(GraphFrame *frame, int id, bool bar_control, graph_cmd_ui *ui)
{
    const tool_button *b = nullptr;
    for (const tool_button &t : TOOL_BUTTONS)
        if (t.id == id)
            b = &t;
    if (!b)
        return false;
    if (bar_control) {
        ui->has_text = true;
        ui->text = ui->tooltip = text_of("ui_core", b->key);
    }
    gr_device *dev = frame->activeDevice();
    if (!dev) {
        ui->enabled = false;
        ui->keep_check = true;
        return true;
    }
    if (frame->m_bEditing) {
        ui->enabled = true;
        ui->checkable = true;
        ui->checked = host_graph_editor_mode(dev) == b->tool;
    } else {
        // While viewing the check is left as it is.
        ui->enabled = false;
        ui->keep_check = true;
    }
    return true;
}

bool graph_frame_cursor(GraphFrame *frame, const QWidget *w, Qt::CursorShape *shape)
{
    gr_device *dev = frame->activeDevice();
    if (dev && host_graph_editor_busy(dev)) {
        *shape = Qt::WaitCursor;
        return true;
    }
    if (!qobject_cast<const GraphView *>(w))
        return false;
    const auto *view = static_cast<const GraphView *>(w);
    const gr_device *vd = view->GetDevice();
    *shape = Qt::ArrowCursor;
    if (frame->m_bEditing && vd) {
        if (host_graph_editor_mode(vd) == 3 || host_graph_editor_mode(vd) == 6)
            *shape = Qt::CrossCursor;
        else if (host_graph_editor_mode(vd) == 4)
            *shape = Qt::IBeamCursor;
    }
    return true;
}

namespace {

// The view's cursor as the frame last put it.
constexpr const char *FRAME_CURSOR = "graph_frame_cursor";

}  // namespace

void graph_frame_apply_cursors(GraphFrame *frame)
{
    Qt::CursorShape shape;
    // The wait cursor covers the whole frame, bars included.
    if (graph_frame_cursor(frame, frame, &shape)) {
        if (frame->cursor().shape() != shape)
            frame->setCursor(shape);
    } else if (frame->testAttribute(Qt::WA_SetCursor)) {
        frame->unsetCursor();
    }
    // A view gets the frame's cursor when that changes (busy, edit mode,
    // tool); the cursor a press or the pointer over the selection put in
    // its place stays until the pointer moves again.
    for (GraphChild *c : frame->children()) {
        GraphView *v = c->view();
        if (!v || v->gesture().captured || !graph_frame_cursor(frame, v, &shape))
            continue;
        const QVariant last = v->property(FRAME_CURSOR);
        if (last.isValid() && last.toInt() == shape)
            continue;
        graph_view_frame_cursor(v);
    }
}

void graph_view_frame_cursor(GraphView *v)
{
    auto *frame = v ? dynamic_cast<GraphFrame *>(v->GetGraphEditor()) : nullptr;
    Qt::CursorShape shape;
    if (!frame || !graph_frame_cursor(frame, v, &shape))
        return;
    v->setProperty(FRAME_CURSOR, static_cast<int>(shape));
    if (v->cursor().shape() != shape)
        v->setCursor(shape);
}

bool graph_drop_name_accepted(const QString &path)
{
    return ends_with_ci(path, QStringLiteral(".gph")) || ends_with_ci(path, QStringLiteral(".gph\""));
}

int graph_frame_drop_files(GraphFrame *frame, const QStringList &paths)
{
    int sent = 0;
    for (const QString &p : paths)
        if (graph_drop_name_accepted(p) && graph_submit_open(frame, p.toStdString()))
            ++sent;
    return sent;
}

void gui_graph_button_up(gr_device *dev, int x, int y, int run_now)
{
    if (!dev || !host_graph_name(dev)[0])
        return;
    const int32_t *r = host_graph_draw_rect(dev);
    const std::string line = graph_line_button_up(host_graph_name(dev), x, y, r[2] - r[0], r[3] - r[1]);
    if (run_now)
        graph_run_now(line);
    else
        graph_send_hidden(line);
}

void gui_graph_left_click(gr_device *dev, int x, int y)
{
    if (!dev)
        return;
    host_graph_editor_set_pending(dev, 1);
    if (!host_graph_name(dev)[0])
        return;
    const int32_t *r = host_graph_draw_rect(dev);
    graph_run_now(graph_line_left_click(host_graph_name(dev), x, y, r[2] - r[0], r[3] - r[1]));
}

QString graph_command_string(int id)
{
    for (const command_string &s : COMMAND_STRINGS)
        if (s.id == id)
            return QString::fromUtf8(s.text);
    return QString();
}

void graph_set_control_command(QAction *control, int id)
{
    if (!control)
        return;
    if (control->data().toInt() != id)
        control->setData(id);
    const QString text = graph_command_string(id);
    const int nl = text.indexOf(QLatin1Char('\n'));
    control->setText(nl < 0 ? QString() : text.left(nl));
    control->setToolTip(nl < 0 ? text : text.mid(nl + 1));
}

void graph_to_window(const gr_device *dev, QPoint *p)
{
    if (!dev || !p)
        return;
    // The rectangle is only read.
    const int32_t *r = host_graph_draw_rect(const_cast<gr_device *>(dev));
    const int w = r[2] - r[0];
    const int h = r[3] - r[1];
    // A minimised window's rectangle has no area: nothing to scale to.
    if (w <= 0 || h <= 0)
        return;
    const int a = w > h ? 1 : h / w;
    const int b = w < h ? 1 : w / h;
    p->setX((int)std::floor((double)p->x() * a * w / 32000.0));
    p->setY((int)std::floor((double)p->y() * b * h / 32000.0));
}
