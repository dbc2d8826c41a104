// Small output helpers shared by the frequency tables, the summary tables
// and oneway: blanks and rules as KMCL, text in the text and result styles,
// and a variable's display format and value-label name.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/output/text/disp.h"

namespace tab_text {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;

inline std::string blanks(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }
inline std::string hline(int n) { return "{hline " + std::to_string(n) + "}"; }
inline int text(const std::string &t) { return disp_text_at(LEVEL_TEXT, t); }
inline int kmcl(const std::string &k) { return disp_kmcl_at(LEVEL_TEXT, k); }
inline int result(const std::string &t) { return disp_text_at(LEVEL_RESULT, t); }

inline const char *format_of(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
inline const char *vlab_name_of(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

}  // namespace tab_text
