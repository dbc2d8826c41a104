// The width of graph text in the graph window's fonts.
#include "kernel/graphics/screen/graph_text_width.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/graphics/draw/d2d_lib.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

constexpr int32_t BASE_HEIGHT = -36;        // the em of the measurement, in pixels
constexpr size_t BASE_FACE_UNITS = 30;      // the window's face as the base font takes it
// The bits of a run's style word that choose its font.
constexpr uint16_t FONT_BITS = KMCL_ST_BOLD | KMCL_ST_ITALIC | KMCL_ST_FACE | KMCL_ST_SUP | KMCL_ST_SUB;

// One write factory for every measurement, made on first use; null while
// none could be made (tried again on the next call).
void *measuring_factory()
{
    static void *factory = nullptr;
    if (!factory && d2d_create_writefactory(&factory) < 0) factory = nullptr;
    return factory;
}

// A face name of a line's face list as the graph window reads it: the
// aliases to the window's faces, other names as they stand.
std::string window_face(const std::string &name, const std::string faces[SCR_FACES])
{
    if (name == "default") return faces[0];
    if (name == "krSans") return faces[1];
    if (name == "krSerif") return faces[2];
    if (name == "krMono") return faces[3];
    if (name == "krSymbol") return faces[4];
    return name;
}

}  // namespace

int graph_text_width(const uint8_t *line, double *width)
{
    *width = 0;
    if (!line) return 1;
    void *factory = measuring_factory();
    if (!factory) return 1;
    std::string faces[SCR_FACES];
    scr_window_faces(faces);
    const std::vector<std::string> names = scr_line_faces(line);
    const uint8_t *runs = kmcl_line_runs(line);
    const char *text = kmcl_line_text(line);
    const int length = std::max(0, kmcl_line_text_length(line));

    d2d_logfont base{};
    base.height = BASE_HEIGHT;
    base.weight = 400;
    base.quality = 1;
    scr_set_face(&base, faces[0], BASE_FACE_UNITS);

    d2d_logfont font = base;     // the font in use
    uint16_t in_use = 0;         // its style bits
    std::string face = faces[0];
    bool symbol = false;          // the run's face is the symbol font
    size_t next_name = 0;
    void *format = nullptr;
    double sum = 0;
    int rc = 0;
    int pos = 0;
    while (pos < length) {
        uint16_t style = 0;
        int end = xlit_lookup(runs, pos, &style);
        if (end == 0) break;
        if (end <= pos) end = length;
        end = std::min(end, length);
        const uint16_t changed = static_cast<uint16_t>((style ^ in_use) & FONT_BITS);
        if (changed || !format) {
            d2d_logfont next = base;
            if (changed & KMCL_ST_FACE) {
                const std::string name = next_name < names.size() ? names[next_name++] : std::string();
                face = name.empty() ? faces[0] : window_face(name, faces);
                symbol = scr_symbol_face(name);
            }
            scr_set_face(&next, face);
            const bool sup = style & KMCL_ST_SUP, sub = style & KMCL_ST_SUB;
            if (sup && sub) {
                next.height = font.height;
            } else if (sup || sub) {
                const int32_t h = static_cast<int32_t>(BASE_HEIGHT * 0.583);
                next.height = h == 0 ? -1 : h;
            }
            next.weight = style & KMCL_ST_BOLD ? 700 : 400;
            next.italic = style & KMCL_ST_ITALIC ? 1 : 0;
            d2d_safe_release(format);
            format = nullptr;
            if (scr_text_format_in(factory, &next, faces[0], &format) < 0) {
                rc = 1;
                break;
            }
            font = next;
            in_use = static_cast<uint16_t>(style & FONT_BITS);
        }
        const std::u16string piece = scr_run_text(text, pos, end, symbol);
        float w = 0;
        if (!piece.empty() && d2d_text_extent(factory, format, piece.data(), static_cast<int32_t>(piece.size()),
                                              1e6f, 1e6f, &w, nullptr) < 0) {
            rc = 1;
            break;
        }
        sum += w;
        pos = end;
    }
    d2d_safe_release(format);
    if (rc != 0) return rc;
    *width = sum / 36.0 * 100.0;
    return 0;
}
