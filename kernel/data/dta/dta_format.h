// The dataset file (.dta): section tags, releases, field widths and the
// descriptor of one file being read or written. Releases 116 to 119 are the
// tagged form (every section enclosed in literal tags inside <korva_dta>);
// releases 102 to 115 are the older untagged binary form (dta_old.h). Files
// are written least significant byte first and read in either byte order.
#pragma once
#include <cstdint>

#include "kernel/data/store/dsa_types.h"

// ---- section tags -----------------------------------------------------------
inline constexpr const char DTA_TAG_OPEN[] = "<korva_dta>";
inline constexpr const char DTA_TAG_CLOSE[] = "</korva_dta>";
inline constexpr const char DTA_TAG_HEADER[] = "<header>";
inline constexpr const char DTA_TAG_HEADER_END[] = "</header>";
inline constexpr const char DTA_TAG_RELEASE[] = "<release>";
inline constexpr const char DTA_TAG_RELEASE_END[] = "</release>";
inline constexpr const char DTA_TAG_BYTEORDER[] = "<byteorder>";
inline constexpr const char DTA_TAG_BYTEORDER_END[] = "</byteorder>";
inline constexpr const char DTA_TAG_K[] = "<K>";
inline constexpr const char DTA_TAG_K_END[] = "</K>";
inline constexpr const char DTA_TAG_N[] = "<N>";
inline constexpr const char DTA_TAG_N_END[] = "</N>";
inline constexpr const char DTA_TAG_LABEL[] = "<label>";
inline constexpr const char DTA_TAG_LABEL_END[] = "</label>";
inline constexpr const char DTA_TAG_TIMESTAMP[] = "<timestamp>";
inline constexpr const char DTA_TAG_TIMESTAMP_END[] = "</timestamp>";
inline constexpr const char DTA_TAG_MAP[] = "<map>";
inline constexpr const char DTA_TAG_MAP_END[] = "</map>";
inline constexpr const char DTA_TAG_VARTYPES[] = "<variable_types>";
inline constexpr const char DTA_TAG_VARTYPES_END[] = "</variable_types>";
inline constexpr const char DTA_TAG_VARNAMES[] = "<varnames>";
inline constexpr const char DTA_TAG_VARNAMES_END[] = "</varnames>";
inline constexpr const char DTA_TAG_SORTLIST[] = "<sortlist>";
inline constexpr const char DTA_TAG_SORTLIST_END[] = "</sortlist>";
inline constexpr const char DTA_TAG_FORMATS[] = "<formats>";
inline constexpr const char DTA_TAG_FORMATS_END[] = "</formats>";
inline constexpr const char DTA_TAG_VLNAMES[] = "<value_label_names>";
inline constexpr const char DTA_TAG_VLNAMES_END[] = "</value_label_names>";
inline constexpr const char DTA_TAG_VARLABELS[] = "<variable_labels>";
inline constexpr const char DTA_TAG_VARLABELS_END[] = "</variable_labels>";
inline constexpr const char DTA_TAG_CHARS[] = "<characteristics>";
inline constexpr const char DTA_TAG_CHARS_END[] = "</characteristics>";
inline constexpr const char DTA_TAG_CH[] = "<ch>";
inline constexpr const char DTA_TAG_CH_END[] = "</ch>";
inline constexpr const char DTA_TAG_DATA[] = "<data>";
inline constexpr const char DTA_TAG_DATA_END[] = "</data>";
inline constexpr const char DTA_TAG_STRLS[] = "<strls>";
inline constexpr const char DTA_TAG_STRLS_END[] = "</strls>";
inline constexpr const char DTA_TAG_VLABS[] = "<value_labels>";
inline constexpr const char DTA_TAG_VLABS_END[] = "</value_labels>";
inline constexpr const char DTA_TAG_LBL[] = "<lbl>";
inline constexpr const char DTA_TAG_LBL_END[] = "</lbl>";
inline constexpr const char DTA_TAG_BLOBS[] = "<blobs>";
inline constexpr const char DTA_TAG_BLOBS_END[] = "</blobs>";
inline constexpr const char DTA_GSO_MARK[] = "GSO";

// ---- releases -----------------------------------------------------------------
enum : int {
    DTA_REL_OLDEST = 102,     // oldest release read
    DTA_REL_NONE = 109,       // never a release: refused as "not Korva format"
    DTA_REL_OLD_LAST = 115,   // last untagged release (the only one written)
    DTA_REL_116 = 116,        // tagged, no map, strL section <blobs>
    DTA_REL_117 = 117,        // map, 33-byte names, 4-byte N
    DTA_REL_118 = 118,        // 129-byte names, 8-byte N (the default)
    DTA_REL_119 = 119,        // as 118 with a 4-byte K and 4-byte sort entries
    DTA_REL_NEWEST = 119,
    DTA_REL_DEFAULT = 118,
};

// Byte orders of dta_header.byteorder.
enum : uint8_t { DTA_MSF = 1, DTA_LSF = 2 };

// Limits of the format.
constexpr int32_t DTA_K_MAX_OLD = 32767;          // K of releases up to 118
constexpr int64_t DTA_N_MAX_OLD = 2147483620;     // N of releases up to 117
constexpr uint64_t DTA_N_LIMIT = 1ull << 40;      // N of 118 and 119 is below this
constexpr int DTA_LABEL_MAX = 320;                // dataset label bytes (118, 119)
constexpr int DTA_LABEL_MAX_OLD = 80;             // dataset label bytes (116, 117)
constexpr int DTA_TIMESTAMP_MAX = 17;             // timestamp characters
constexpr int DTA_CHAR_CONTENTS_MAX = 67783;      // characteristic text bytes
constexpr int64_t DTA_CH_L_MIN = 259, DTA_CH_L_MAX = 68042;          // <ch> L, 118 and 119
constexpr int64_t DTA_CH_L_MIN_OLD = 67, DTA_CH_L_MAX_OLD = 67850;   // <ch> L, 110 to 117
constexpr int DTA_VLAB_TEXT_MAX = 32000;          // one value-label text
constexpr int DTA_MAP_ENTRIES = 14;

// Type codes in tagged files (u16); 1..2045 are str#.
enum : uint16_t {
    DTA_T_STRL = 32768,
    DTA_T_DOUBLE = 65526,
    DTA_T_FLOAT = 65527,
    DTA_T_LONG = 65528,
    DTA_T_INT = 65529,
    DTA_T_BYTE = 65530,
};

// Value types of a GSO record.
enum : uint8_t { DTA_GSO_BINARY = 129, DTA_GSO_TEXT = 130 };

// Map entries: the offset of the first byte of each tag.
enum : int {
    DTA_MAP_OPEN = 0,
    DTA_MAP_MAP = 1,
    DTA_MAP_VARTYPES = 2,
    DTA_MAP_VARNAMES = 3,
    DTA_MAP_SORTLIST = 4,
    DTA_MAP_FORMATS = 5,
    DTA_MAP_VLNAMES = 6,
    DTA_MAP_VARLABELS = 7,
    DTA_MAP_CHARS = 8,
    DTA_MAP_DATA = 9,
    DTA_MAP_STRLS = 10,
    DTA_MAP_VLABS = 11,
    DTA_MAP_CLOSE = 12,
    DTA_MAP_EOF = 13,
};

// ---- the descriptor of one open file ---------------------------------------------
struct dta_header {
    uint8_t release = 0;         // 102..119
    uint8_t byteorder = DTA_LSF; // DTA_MSF or DTA_LSF (always LSF when writing)
    uint8_t filetype = 1;        // 1 for a dataset
    int32_t K = 0;
    int64_t N = 0;
    char label[DTA_LABEL_MAX + 1] = {};
    char timestamp[DTA_TIMESTAMP_MAX + 1] = {};
    int64_t N_pos = 0;           // file offset just after <N>
    int64_t data_end_pos = 0;    // file offset of </data>
    int64_t map[DTA_MAP_ENTRIES] = {};
    uint8_t tagged = 0;          // release 117 or above
};

// Offsets gathered by dta_read_descriptors: [1] the start of the types, [2]
// to [7] the end of the six fixed sections, [9] to [14] their first fields,
// [15] just after <characteristics>; [0] and [8] are 0.
struct dta_section_pos {
    int64_t pos[16] = {};
};

// ---- field widths by release (tagged and untagged) ---------------------------------
// Bytes of one variable-name (and value-label-name) field.
inline int dta_name_width(int release)
{
    return release >= 118 ? 129 : release >= 110 ? 33 : 9;
}
// Bytes of one display-format field.
inline int dta_format_width(int release)
{
    return release >= 118 ? 57 : release >= 114 ? 49 : release >= 105 ? 12 : 7;
}
// Bytes of one variable-label field.
inline int dta_varlabel_width(int release)
{
    return release >= 118 ? 321 : release >= 107 ? 81 : 32;
}
// Bytes of one sort-list entry.
inline int dta_sort_width(int release) { return release >= 119 ? 4 : 2; }
// Bytes of one type code.
inline int dta_type_width(int release) { return release >= 116 ? 2 : 1; }
// Bytes of the owner and name fields of one characteristic.
inline int dta_char_name_width(int release)
{
    return release >= 118 ? 129 : release >= 110 ? 33 : 9;
}
// Bytes of the name field of one value-label record.
inline int dta_vlab_name_width(int release)
{
    return release >= 118 ? 132 : release >= 110 ? 36 : 12;
}

// Sizes of the fixed sections in bytes (without tags).
inline int64_t dta_size_vartypes(int release, int64_t K) { return dta_type_width(release) * K; }
inline int64_t dta_size_varnames(int release, int64_t K) { return dta_name_width(release) * K; }
inline int64_t dta_size_sortlist(int release, int64_t K) { return dta_sort_width(release) * (K + 1); }
inline int64_t dta_size_formats(int release, int64_t K) { return dta_format_width(release) * K; }
inline int64_t dta_size_vlnames(int release, int64_t K) { return dta_name_width(release) * K; }
inline int64_t dta_size_varlabels(int release, int64_t K) { return dta_varlabel_width(release) * K; }
inline int64_t dta_size_data(int64_t N, int64_t reclen) { return N * reclen; }

// In-memory storage type of a tagged file's u16 type code, 0 when the code
// is invalid. strL keys keep the file-position type while they are read.
inline storage_type dta_type_from_file(uint16_t code)
{
    if (code >= 1 && code <= ST_STR_MAX) return code;
    if (code == DTA_T_STRL) return ST_FILEPOS;
    if (code >= DTA_T_DOUBLE) return code;   // 65526..65535 equal the storage codes
    return 0;
}
// The u16 code written for an in-memory storage type.
inline uint16_t dta_type_to_file(storage_type t)
{
    return storage_type_is_ref(t) ? static_cast<uint16_t>(DTA_T_STRL) : t;
}

// The 17-character time stamp of the current local time ("19 Dec 2026 03:07",
// at most 17 characters); buf has room for 18 bytes.
void dta_timestamp_text(char *buf);
