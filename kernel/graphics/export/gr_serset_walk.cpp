// The helpers of the export devices' serset walks: see the header.
#include "kernel/graphics/export/gr_serset_walk.h"

#include <cstdio>

#include "kernel/graphics/device/gr_serset_draw.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// Supplies the per-point steps of the serset walks: shifting a mapped point by the jitter and
// finding its label text. Value labels read the serset that is current in serset_sys, so the walk
// must have made it current first. For labels from an object, the walk resolves the handle once
// and then looks up each point's value in the result.
void gr_serset_jitter(gr_device *dev, double *X, double *Y)
{
    gr_state &st = dev->st;
    if (st.jitter == 0) return;
    jitter_point(X, Y, &st.jitterseed, gr_map_x(dev, st.xbounds[0]), gr_map_x(dev, st.xbounds[1]),
                 gr_map_y(dev, st.ybounds[0]), gr_map_y(dev, st.ybounds[1]), st.jitter);
}

// A variable index outside 0 to K-1 is laid out as an empty string, not refused. A number
// formatted as "  3.50" comes back as "3.50".
std::string gr_serset_value_label(int zv, int64_t i, const char *fmt)
{
    const bool valid = zv >= 0 && zv < serset_sys.hdr.K;
    const storage_type t = valid ? serset_var_type(zv) : static_cast<storage_type>(0);
    if (valid && t >= ST_DOUBLE && t <= ST_BYTE) {
        char buf[DISPLAY_BUFFER_SIZE];
        const std::string label = dfmt_number_to(buf, fmt, serset_value(zv, i));
        const size_t a = label.find_first_not_of(' ');
        return a == std::string::npos ? "" : label.substr(a, label.find_last_not_of(' ') - a + 1);
    }
    return gr_format_string_value(fmt, valid ? serset_string(zv, i) : std::string());
}

cls_item *gr_serset_labels_object(int64_t handle)
{
    char key[48];
    std::snprintf(key, sizeof key, "__key(%llx)", static_cast<unsigned long long>(handle));
    cls_item *labels = nullptr;
    if (cls_parse_key(&labels, key) != 0) return nullptr;
    return labels;
}

const char *gr_serset_label_text(cls_item *labels, double v)
{
    cls_item *it = cls_member(labels, gr_label_member(v).c_str());
    if (it) it = cls_follow_quiet(it);
    if (cls_kind_of(it) != CLS_STRING) return nullptr;
    const char *txt = cls_get_string(it);
    // Empty text counts as no label, so the walk skips the point.
    return txt && *txt ? txt : nullptr;
}
