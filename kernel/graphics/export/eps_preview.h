// The preview of an EPS file: the finished file rewritten as a DOS EPS
// binary file that carries the PostScript and a TIFF picture of the
// graph's image.
#pragma once

struct gr_device;
struct ps_device;

// Rewrites file (an EPS file just written through record) with the TIFF
// picture of dev's kept image, at the page size in points. 0; the file
// layer's code when the EPS file cannot be read; 691 when the picture
// cannot be made; 693 when the new file cannot be written (the EPS file
// then stays as it was).
int eps_add_preview(gr_device *dev, const ps_device *record, const char *file);
