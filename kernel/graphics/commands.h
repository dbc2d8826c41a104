// The built-in commands of the graphics kernel: gdi drawing, sersets, axis
// scales, style catalogues and the path-diagram builder's bridge.
#pragma once

#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/graphics/serset/serset_cmd.h"
#include "kernel/graphics/scale/natscale.h"
#include "kernel/graphics/semcanvas/sedi_cmd.h"
#include "kernel/graphics/scale/tsnatscale.h"
#include "kernel/graphics/legacy/asis_cmd.h"
#include "kernel/graphics/legacy/gph_cmd.h"
#include "kernel/graphics/legacy/gr7_textplot.h"
#include "kernel/graphics/legacy/graph7_cmd.h"
#include "kernel/graphics/style/stypop_cmd.h"
#include "kernel/graphics/translators/gprefs_cmd.h"
#include "kernel/graphics/translators/translate_cmd.h"
#include "kernel/graphics/translators/transmap.h"
#include "kernel/graphics/translators/translator_cmd.h"
