#pragma once
// The screen device: the default entry of every graph device. It draws
// each executed display-list command through the drawing library into the
// device's back buffer (an ARGB image of the page at 96 pixels per inch),
// or into a PDF page while the graph prints, keeping the library's pen,
// brush and font in step with the drawing attributes.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/line_stroker.h"
#include "kernel/graphics/draw/d2d_lib.h"

constexpr int SCR_FACES = 5;   // default, krSans, krSerif, krMono, krSymbol
constexpr double SCR_SCREEN_DPI = 96.0;

struct scr_colour {
    int32_t r, g, b, opacity;
};

// What a print job or a metafile is drawn with: the pens and marker
// magnifications of the scheme that the destination's preferences name,
// and the destination's page values. A printing translator loads it from
// the preferences and then lets its options change it for that one job.
struct scr_output_settings {
    int32_t pens[10][4] = {};   // red, green, blue, thickness; 0 the background
    int32_t symmag_all = 100;
    int32_t symmag[7] = {100, 100, 100, 100, 100, 100, 100};   // O o S T d p x
    double xsize = 6, ysize = 4;   // inches, used when usegphsize is off
    uint8_t usegphsize = 1;
    double lmargin = 0, tmargin = 0;
    int32_t mag = 100, xmag = 100, ymag = 100;
    uint8_t logo = 0;
};

// A diagram object of a SEM builder: what one object-begin to object-end
// drew, for hit-testing.
struct sem_draw_object {
    int32_t offset;            // stream offset of the object-begin command
    gr_state attrs;            // the drawing attributes when it began
    double pen_width;
    scr_colour line, text;
    int32_t fill_rgb[3];
    float bounds[4];           // left, top, right, bottom; empty when left > right
    float hit[4];
    int32_t first[8];          // the first segment, box or curve (four points)
    uint8_t first_set;
    int32_t number;
    int32_t ids[3];
};

// A marker waiting in the queue of the screen device: the arguments of
// scr_marker.
struct scr_marker_call {
    int32_t y, x, size, angle;
    int32_t symbol;
};

struct scr_device {
    // drawing library objects
    void *factory = nullptr, *wfactory = nullptr, *target = nullptr, *stroke_style = nullptr;
    void *line_brush = nullptr, *fill_brush = nullptr, *text_brush = nullptr, *bg_brush = nullptr;
    void *pattern_brush = nullptr, *text_format = nullptr;
    void *backbuffer = nullptr;     // cairo_surface_t: the kept graph's image
    void *print_surface = nullptr;  // cairo_surface_t: the PDF page while printing
    uint8_t drawing = 0;            // between begin and end of a draw
    int32_t renderer = 1, saved_renderer = -1;
    uint8_t printing = 0, to_metafile = 0, paint_done = 0;
    uint8_t print_aborted = 0, print_logo = 1, logo_allowed = 1;
    std::string output_file;        // where a print job goes instead of the printer
    std::string print_dest;         // the CUPS destination of a print job ("": the default)
    std::string print_temp;         // the PDF written for the print job
    // A bitmap capture: the page is drawn into a back buffer of
    // capture_w x capture_h pixels with the printing preferences.
    uint8_t capturing = 0;
    int32_t capture_w = 0, capture_h = 0;
    // The capture is the clipboard's copy: its colours go through the
    // copy colour mode (set copycolor), as a print's go through the print
    // colour mode.
    uint8_t copying = 0;
    double page_w = 6, page_h = 4;
    // The size of the window's back buffer (gr_backbuffer): a window's page
    // is drawn at that size; 0 draws it at 96 pixels an inch.
    int32_t view_w = 0, view_h = 0;
    int32_t magnify[3] = {100, 100, 100};   // overall, horizontal, vertical percentages
    double margin[2] = {0, 0};               // printed page's left and top margins, inches
    // pen
    double pen_width = 1;
    scr_colour line{0, 0, 0, 100};
    int32_t dash[1 + GR_DASH_SLOTS] = {0};
    int32_t alignstroke = 0;
    // fill
    int32_t fill_rgb[3] = {0, 0, 0}, solid_rgb[3] = {0, 0, 0};
    int32_t fill_opacity = 100;
    // text
    scr_colour text{0, 0, 0, 100};
    int32_t text_angle = 0;
    uint8_t halign = 0, valign = 0;
    int32_t align_flags = 0;        // the alignment flags of the text calls
    d2d_logfont logfont{};
    // background
    int32_t bg_rgb[3] = {255, 255, 255}, bg_opacity = 100;
    // current point in pixels
    float cur_px = 0, cur_py = 0;
    // open path (scatter-line paths and filled polygons)
    void *path = nullptr, *sink = nullptr;
    uint8_t figure_end = 0;
    // The open path is a stroked one (a scatter line's), not a polygon to
    // fill; the lines and curves added to it since it was begun.
    uint8_t path_stroked = 0;
    int32_t path_segments = 0;
    line_stroker stroker{};
    // overrides and output settings
    int32_t highlight_mode = 0;
    int32_t symmag[7] = {100, 100, 100, 100, 100, 100, 100};   // O S T o d p x
    uint8_t thick_lines = 0, builtin_font = 0;
    scr_output_settings out;        // the destination's settings (above)
    std::string faces[SCR_FACES];
    // Markers drawn on an image are queued while nothing else is drawn,
    // so that those wholly covered by later markers need not be drawn
    // (scr_markers_flush); off, each marker is drawn at once.
    std::vector<scr_marker_call> marker_queue;
    uint8_t cull_markers = 1;
    int64_t markers_left_out = 0;   // markers of the queues not drawn
    // SEM-builder objects
    sem_draw_object *cur_object = nullptr;
    int32_t object_count = 0;
    std::vector<sem_draw_object *> objects;
    ~scr_device();
};

// The device's screen state, made on first use.
scr_device *scr_get(gr_device *dev);
// Frees the screen state and everything it holds.
void scr_device_free(gr_device *dev);
// The back buffer of the last page (a cairo_surface_t), or null.
void *scr_backbuffer(gr_device *dev);

// The entry: executes the pending command; true only at opcode 15.
bool scr_device_entry(void *ctx, gr_device *dev, int code);
void scr_page_begin(gr_device *dev, int bg_opacity);
void scr_page_end(gr_device *dev);
void scr_object_extend(gr_device *dev, float x1, float y1, float x2, float y2, bool first);
void scr_print_logo(gr_device *dev);
// Copies the output preferences into the device: the printer set while
// printing, the metafile set while writing a metafile, else the graph
// window's set; the pens and magnifications come from the scheme that set
// names. Ends with scr_output_apply.
void scr_settings_init(scr_device *s);
// Puts the output settings into force for the render: margins,
// magnifications, logo and marker magnifications. Called again after a
// printing translator's options changed them.
void scr_output_apply(scr_device *s);

// The page the device draws, in inches: the graph's own size, or the
// preferred size of the destination's settings when their "use the
// graph's size" flag is off, for a legacy page drawn with pens in a
// window, and for every graph while it prints.
void scr_page_size(const gr_device *dev, double *width, double *height);

// Pixel mapping of device points and lengths.
float scr_px(const gr_device *dev, double x);
float scr_py(const gr_device *dev, double y);
float scr_pixel_size(const gr_device *dev, double s);
// The stroke width of the library: 0 for a 0 pen, else at least 0.2.
float scr_stroke_width(const scr_device *s);

// Pens, brushes, fonts and colour modes.
void scr_apply_pen(gr_device *dev);
void scr_apply_brush(gr_device *dev);
void scr_apply_font(gr_device *dev);
// 0 automatic, 1 as is, 2-4 the three grey scales.
void gr_color_for_mode(const gr_device *dev, int32_t *r, int32_t *g, int32_t *b, int mode);
// The colour mode the device's drawing goes through: the print colour mode
// while printing, the copy colour mode while drawing the clipboard's copy,
// -1 (colours as they are) otherwise.
int scr_colour_mode(const scr_device *s);
// (Re)creates the target and the brushes; 0 on success, 1 on failure.
int gr_d2d_recreate(gr_device *dev);
void gr_d2d_release_brushes(gr_device *dev);
void gr_d2d_release_all(gr_device *dev);

// Lines, curves and paths.
void scr_moveto(gr_device *dev, int32_t x, int32_t y, bool dash);
void scr_lineto(gr_device *dev, int32_t x, int32_t y, bool dash);
void scr_line(gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool dash);
void scr_curveto(gr_device *dev, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
void scr_bezier(gr_device *dev, const int32_t pts[8]);
void scr_stroker_setup(gr_device *dev);
void scr_path_begin(gr_device *dev);
void scr_path_end(gr_device *dev);
void scr_serset_line(gr_device *dev, int serset, int xvar, int yvar);

// Markers and shapes.
void scr_marker(gr_device *dev, int32_t y, int32_t x, int32_t size, int32_t angle, int symbol);
// Draws the queued markers, leaving out those that later ones wholly
// cover: the picture is the one drawing each in turn gives. A long queue
// is drawn on the processors' threads, each band of rows of the picture
// by one thread. Called before anything else is drawn and before a draw
// ends.
void scr_markers_flush(gr_device *dev);
void scr_rectangle(gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void scr_oval(gr_device *dev, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void scr_pointcloud(gr_device *dev, int serset, int xvar, int yvar, const int32_t box[4]);
void scr_serset_weighted(gr_device *dev, int serset, int xvar, int yvar, int wvar, double scale);
void scr_serset_scatter(gr_device *dev, int serset, int xvar, int yvar);

// Text.
void scr_text_simple(gr_device *dev, int32_t x, int32_t y, int length, const char *text);
void scr_text_box(gr_device *dev, float px, float py, const char *text, int length);
void scr_text_bbox(gr_device *dev, float ax, float ay, float x0, float ybottom, float x1, float ytop,
                   double angle);
void scr_rotate_point(double cx, double cy, double *x, double *y, double angle);
int32_t scr_d2d_text_format(gr_device *dev, d2d_logfont *lf, void **format);
// A text format of the font through the write factory: in the record's
// face, else in window_face, else in the last face that every machine
// has; the record keeps the face that loaded. 0 on success.
int32_t scr_text_format_in(void *write_factory, d2d_logfont *lf, const std::string &window_face, void **format);
// The faces the graph window draws with (default, krSans, krSerif, krMono,
// krSymbol): those of its preferences, each empty one its default.
void scr_window_faces(std::string faces[SCR_FACES]);
// The face names of a rendered line's runs (a kmcl_line record), in order.
std::vector<std::string> scr_line_faces(const uint8_t *line);
// Width and height in pixels of UTF-16 text in the font; 0 on success.
int32_t scr_text_extent(gr_device *dev, d2d_logfont *lf, const std::u16string &text, float *width,
                        float *height);
// Ascent, descent and internal leading of the font in pixels; 0 on
// success.
int32_t scr_font_metrics(gr_device *dev, const d2d_logfont *lf, float *ascent, float *descent, float *leading);
double gr_text_height();
void scr_serset_values(gr_device *dev, int serset, int xvar, int yvar, int zvar, const char *fmt, bool ext);
void scr_serset_labels(gr_device *dev, int serset, int xvar, int yvar, int zvar, int64_t handle, bool ext);
// Styled text (bold, italic, faces, super- and subscripts).
void scr_text(gr_device *dev, int32_t x, int32_t y, int length, const char *text);
// UTF-8 to UTF-16 (invalid bytes become U+FFFD).
std::u16string scr_utf16(const char *text, int length);
// A run's text (bytes from to to of a line's text): symbol-font runs byte
// by byte through the symbol map, others from UTF-8.
std::u16string scr_run_text(const char *text, int from, int to, bool symbol);
// Whether a face name of a line's face list draws in the symbol font.
bool scr_symbol_face(const std::string &name);
// Puts the face into the font record, cut to at most units UTF-16 units
// (and to what the record holds).
void scr_set_face(d2d_logfont *lf, const std::string &face, size_t units = D2D_FACE_UNITS - 1);

// Pies and filled paths.
void scr_pie(gr_device *dev, int32_t x, int32_t y, int32_t radius, double a1, double a2);
void scr_poly_begin(gr_device *dev);
void scr_fill_path(gr_device *dev);
