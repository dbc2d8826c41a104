#pragma once
// The commands of the display-list stream and the sub-codes of its
// attribute command. A stream is the header command, then commands of one
// byte each followed by their operands (read by dl_decode.cpp, written by
// dl_record.cpp), up to the close command.

// Commands.
enum gr_opcode : int {
    GR_OP_NO_DATA = -1,           // not a command: what the reader gives at the end of the data
    GR_OP_PAGE = 0,               // begins the page: extents, size in inches, background colour
    GR_OP_CLOSE = 15,             // ends the graph
    GR_OP_LINE = 48,              // a line between two points
    GR_OP_LINETO = 49,            // a line from the current point to a point
    GR_OP_MOVETO = 50,            // moves the current point
    GR_OP_RECT = 51,              // a rectangle given by two corners
    GR_OP_POINT = 52,             // a marker at a point, in the current symbol and size
    GR_OP_SLEEP = 53,             // waits a number of milliseconds
    GR_OP_UPDATE = 54,            // shows what is drawn so far
    GR_OP_POINT_HERE = 55,        // a marker at the current point
    GR_OP_TEXT_HERE = 56,         // plain text at the current point
    GR_OP_RLINETO = 57,           // a line from the current point by an offset
    GR_OP_RMOVETO = 58,           // moves the current point by an offset
    GR_OP_POLY_BEGIN = 59,        // begins a filled polygon
    GR_OP_POLY_END = 60,          // ends and fills the polygon
    GR_OP_POINT_SIZED = 61,       // a marker at a point, of a given size
    GR_OP_OVAL = 62,              // an ellipse inside a rectangle given by two corners
    GR_OP_BEZIER = 66,            // a cubic curve of four points
    GR_OP_CURVETO = 67,           // a cubic curve from the current point through three points
    GR_OP_RCURVETO = 68,          // the same with the three points as offsets from the current point
    GR_OP_OBJECT_BEGIN = 69,      // begins an object of the graph (three ids)
    GR_OP_OBJECT_END = 70,        // ends the object
    GR_OP_HEADER = 129,           // the stream's header: magic, version, byte order
    GR_OP_PATH_BEGIN = 144,       // begins an open path of lines
    GR_OP_PATH_END = 145,         // ends and strokes the path
    GR_OP_POINTCLOUD = 146,       // the points of two serset variables within a box
    GR_OP_SERSET_SCATTER = 147,   // markers at the points of two serset variables
    GR_OP_ATTR = 148,             // sets or commits one attribute (sub-codes below)
    GR_OP_SERSET_LINE = 149,      // a line through the points of two serset variables
    GR_OP_TEXT = 150,             // plain text at a point
    GR_OP_PIE = 151,              // a pie slice: centre, radius and two angles
    GR_OP_SERSET_VALUES = 152,    // the values of a serset variable, in a format, at the points
    GR_OP_SERSET_LABELS = 153,    // the value labels of a serset variable at the points
    GR_OP_SERSET_WEIGHTED = 154,  // markers sized by a weight variable at the points
    GR_OP_KMCL_TEXT = 155,        // text with KMCL tags at a point
    GR_OP_KMCL_TEXT_HERE = 156,   // text with KMCL tags at the current point
    GR_OP_SERSET_KMCL_VALUES = 157,  // as GR_OP_SERSET_VALUES, the texts read as KMCL
    GR_OP_SERSET_KMCL_LABELS = 158,  // as GR_OP_SERSET_LABELS, the texts read as KMCL
    GR_OP_PAGE_OPACITY = 160,     // as GR_OP_PAGE, with the background's opacity
};

// The byte after GR_OP_HEADER in every stream.
constexpr int GR_STREAM_MAGIC = 132;

// Sub-codes of GR_OP_ATTR: the attribute set, or a commit of the pen, the
// fill or the text style changed since the last one.
enum gr_attr_code : int {
    GR_ATTR_SYMBOL = 1,           // marker symbol
    GR_ATTR_SYMBOLSIZE = 2,       // marker size
    GR_ATTR_PEN = 3,              // pen number
    GR_ATTR_LINERGB = 4,          // line colour
    GR_ATTR_PEN_COMMIT = 5,       // the line style takes effect
    GR_ATTR_SHADERGB = 6,         // fill colour
    GR_ATTR_SHADELEVEL = 7,       // fill intensity, percent
    GR_ATTR_SHADEPATTERN = 8,     // fill pattern
    GR_ATTR_SHADE_COMMIT = 9,     // the fill style takes effect
    GR_ATTR_TEXTRGB = 10,         // text colour
    GR_ATTR_TEXTSIZE = 11,        // text size, points
    GR_ATTR_TEXTANGLE = 12,       // text angle, tenths of a degree
    GR_ATTR_TEXTHALIGN = 13,      // horizontal text alignment
    GR_ATTR_TEXTVALIGN = 14,      // vertical text alignment
    GR_ATTR_TEXT_COMMIT = 15,     // the text style takes effect
    GR_ATTR_XALPHA = 16,          // x scale: offset
    GR_ATTR_XBETA = 17,           // x scale: factor
    GR_ATTR_YALPHA = 18,          // y scale: offset
    GR_ATTR_YBETA = 19,           // y scale: factor
    GR_ATTR_LINEDASH = 20,        // dash pattern
    GR_ATTR_CONNECT_TYPE = 21,    // how a serset line joins its points
    GR_ATTR_CONNECT_MISSING = 22, // whether a serset line crosses missing values
    GR_ATTR_LINEWIDTH = 23,       // line width
    GR_ATTR_GBETA = 24,           // the graph's size factor
    GR_ATTR_JITTER = 25,          // jitter of serset points
    GR_ATTR_JITTERSEED = 26,      // seed of the jitter
    GR_ATTR_XBOUNDS = 27,         // x range of the plot region
    GR_ATTR_YBOUNDS = 28,         // y range of the plot region
    GR_ATTR_XTRANSFORM = 29,      // x transform (log scale)
    GR_ATTR_YTRANSFORM = 30,      // y transform (log scale)
    GR_ATTR_TEXTFONT = 31,        // text face
    GR_ATTR_NATURALLY_WHITE = 32, // the scheme's background is white
    GR_ATTR_USEPENS = 33,         // colours come from the pens
    GR_ATTR_TEXTTANGENT = 36,     // text follows the tangent
    GR_ATTR_ARROWLENGTH = 37,     // arrowhead length
    GR_ATTR_ARROWBLENGTH = 38,    // arrowhead barb length
    GR_ATTR_ARROWWIDTH = 39,      // arrowhead width
    GR_ATTR_ARROWFILL = 40,       // arrowhead filled
    GR_ATTR_ARROWCURVE = 41,      // arrowhead curve
    GR_ATTR_ARROWLINE = 42,       // arrow line style
    GR_ATTR_TEXTORIENT = 43,      // text orientation
    GR_ATTR_SHADEOPACITY = 44,    // fill opacity, percent
    GR_ATTR_LINEOPACITY = 45,     // line opacity, percent
    GR_ATTR_TEXTOPACITY = 46,     // text opacity, percent
    GR_ATTR_ANTIALIAS = 192,      // antialiased drawing
    GR_ATTR_ALIGNSTROKE = 194,    // stroke alignment: inside, centre or outside
    GR_ATTR_SYMBOLANGLE = 195,    // marker angle
};
