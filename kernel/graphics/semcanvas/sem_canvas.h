#pragma once
// The path-diagram builder's canvas kept on the builder's device: the
// diagram objects that the screen device collected while it drew the
// display list, the mapping between client pixels and model units, zoom,
// hit tests, sizing and connector handles, box resizing, the outline
// geometry connector ends snap to, and the selection.
#include <cstdint>
#include <vector>

// The object kinds and zoom steps, whose shape the desktop's door holds.
#include "include/korva/host/sem.h"

struct gr_device;
struct parse_ctx;
struct sem_draw_object;

// The diagram objects in drawing order (object n is entry n).
int sem_object_count(gr_device *dev);
// Object n, null when n is negative or not below the count.
const sem_draw_object *sem_object(gr_device *dev, int n);
// The object's kind (first operand of its begin marker).
int sem_object_kind(const sem_draw_object *o);
// The geometry point i (0..3) of the object in client pixels.
void sem_object_point(const sem_draw_object *o, int i, int *x, int *y);

// Client pixels to model units: X = (x - L) / (R - L - 1) * W and
// Y = (B - y) / (R - L - 1) * W. False, with nothing written, on a page
// under 2 pixels wide.
bool sem_to_model(const gr_device *dev, int x, int y, double *X, double *Y);
// A point clamped into the page.
void sem_clamp_to_page(const gr_device *dev, int *x, int *y);

// Sets the zoom: code > 0 that percentage, -1 one step in, -2 one step
// out, 0 fit the page into the client area of client_w by client_h
// pixels, any other code keeps it; the result lies in 50..800. True when
// the zoom did not change. An empty client area or page keeps the zoom
// for a fit.
bool semgui_set_zoom(gr_device *dev, int code, int client_w, int client_h);
// Shows the zoom, "%d%%", in the zoom box of the builder frame that holds
// the device's view (nothing without one).
void semgui_zoom_label(gr_device *dev, int percent);

// The numbers of the objects a rectangle of client pixels hits (a
// rectangle of no width or height is a point query, which stops at the
// topmost hit), from the topmost down.
std::vector<int32_t> sem_objects_in_rect(gr_device *dev, const int32_t rect[4]);
// The topmost object drawn at the pixel, -1 none.
int semgui_object_at(gr_device *dev, int x, int y);

// The 5 by 5 square of sizing handle 1..8 around the rectangle with top
// left (l, t), width w and height h (right and bottom exclusive).
void gui_sem_handle_rect(int32_t out[4], int handle, int l, int t, int w, int h);
// The sizing handle 1..8 under the point, around the selection rectangle;
// -1 when the rectangle is empty or no handle is hit.
int sem_hit_handle(gr_device *dev, int x, int y);
// The connector handle under the point when the one selected object is a
// connector: 0, 1 (and 3 for a curve); -1 none. A hit on a curve's second
// control point is no handle and ends the test.
int gui_sem_hit_connector_handle(gr_device *dev, int x, int y);
// Resizes the box (left, top, right, bottom) by the drag of a sizing
// handle (0 about the centre); out the new box, (ax, ay) the fixed point.
// A box with a side of 0 resizes without keeping its aspect.
void semgui_resize_box(int32_t out[4], int handle, const int32_t box[4], bool keep_aspect, int dx, int dy,
                       int32_t *ax, int32_t *ay);
// Where segments a-b and c-d cross.
bool semgui_segment_intersect(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                              double dy, double *x, double *y);
// Where the segment (x1, y1)-(x2, y2) meets the object's outline.
bool semgui_outline_intersect(const sem_draw_object *o, double x1, double y1, double x2, double y2, double *x,
                              double *y);

// The object a dragged end of the selected connector attaches to (the
// connector handle taken on the device: from object for its first end, to
// object for its last), with the pointer snapped onto that object: a point
// on a straight connector and its position along it, or the point on the
// outline of a box or ellipse towards the pointer and its angle (radians).
// -1, with nothing written, when there is no such object.
int semgui_snap_endpoint(gr_device *dev, int x, int y, double *ox, double *oy, double *pos_or_angle);
// With Shift: the curvature handle moves horizontally or vertically from
// the drag start; an end moves along the horizontal or vertical line from
// the connector's other end towards the attached object's centre, onto
// its outline. False when that line misses the outline.
bool semgui_snap_endpoint_constrained(gr_device *dev, int x, int y, double *ox, double *oy);
// Ends a connector-handle drag at the point with the signal it makes:
// curvature, attachment angle or position along a connector.
void semgui_finish_handle_drag(gr_device *dev, int x, int y);

// The selection: replaced by a set (kept ascending, no repeats), emptied
// (with notify and something selected, "Selected" is sent empty).
void sem_set_selection(gr_device *dev, std::vector<int32_t> numbers);
void gui_sem_clear_selection(gr_device *dev, bool notify);
// Replays the listed objects alone, in paint mode (2 selected, 3 path
// ends, 4 moving), onto an image of the window's client area (premultiplied
// 32-bit pixels, native order), moved by (dx, dy) pixels. False, drawing
// nothing, when the list cannot be replayed (the beep sounds for one in
// its error state).
bool sem_paint_objects(gr_device *dev, unsigned char *pixels, int width, int height, int stride,
                       const std::vector<int32_t> &numbers, int mode, int dx, int dy);
// The one selected object when exactly one is selected, else null.
const sem_draw_object *sem_selected_object(gr_device *dev, int *number = nullptr);
// More than one selected number in range names a node.
bool sem_multiple_nodes_selected(gr_device *dev);
// _sedi selected: the listed numbers become the selection; a token that is
// no integer literal or names no object empties it and gives 125.
int semgui_parse_objects(parse_ctx *pc, gr_device *dev);
