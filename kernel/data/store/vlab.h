// Value labels and variable labels.
//
// A value-label set maps integer values and the extended missing values
// ".a" to ".z" to texts. Each set is one named object of kind 1 under the
// label's name; its payload is the table body of the dataset file format:
//
//   n (i32) | txtlen (i32) | off[n] (i32) | val[n] (i32) | txt[txtlen]
//
// val holds the entries' value codes in strictly ascending order, off the
// offset of each entry's NUL-terminated text within txt; texts lie in the
// order in which they were added. Edits never change a set in place: each
// builds a new object, frees the old one and returns the new payload, so a
// caller must drop any pointer to the old set.
//
// A variable label is a named object of kind 6 under the variable's name
// holding a NUL-terminated text of at most 80 characters.
#pragma once
#include <cstdint>
#include <string_view>

struct vlab_set {
    int32_t n;
    int32_t txtlen;
    // followed by off[n], val[n] and txt[txtlen]
};

inline int32_t *vlab_off(vlab_set *s) { return reinterpret_cast<int32_t *>(s + 1); }
inline const int32_t *vlab_off(const vlab_set *s) { return reinterpret_cast<const int32_t *>(s + 1); }
inline int32_t *vlab_val(vlab_set *s) { return vlab_off(s) + s->n; }
inline const int32_t *vlab_val(const vlab_set *s) { return vlab_off(s) + s->n; }
inline char *vlab_txt(vlab_set *s) { return reinterpret_cast<char *>(vlab_val(s) + s->n); }
inline const char *vlab_txt(const vlab_set *s) { return reinterpret_cast<const char *>(vlab_val(s) + s->n); }
// Text of entry i.
inline const char *vlab_entry_text(const vlab_set *s, int i) { return vlab_txt(s) + vlab_off(s)[i]; }
// Bytes of a payload with n entries and txtlen bytes of text.
inline uint64_t vlab_bytes(int64_t n, int64_t txtlen) { return 8 + 8 * static_cast<uint64_t>(n) + static_cast<uint64_t>(txtlen); }

constexpr int VLAB_KIND = 1;
constexpr int VARLAB_KIND = 6;
constexpr int32_t VLAB_MAX_ENTRIES = 65536;
constexpr int32_t VLAB_CODE_DOT = 2147483621;   // "." (never stored); ".a".."z" follow
constexpr int VLAB_TEXT_MAX = 32000;             // bytes of one label's text
constexpr int VARLAB_MAX_CHARS = 80;
constexpr int VARLAB_MAX_BYTES = 320;
constexpr int VARLAB_BUF_SIZE = VARLAB_MAX_BYTES + 1;

// The labels' process-wide state.
struct vlab_state {
    // Result of the latest edit: 0, 134 too many entries, 950 out of
    // memory, 9270 no set given.
    int32_t error = 0;
    uint32_t changes = 0;          // successful vlab_put calls
    uint32_t varlab_changes = 0;   // var_label_set calls
};
extern vlab_state vlab;

// Value code of a double: integers are their own code, ".a".."z" are
// 2147483622..2147483647; "." and anything out of range give 2147483621.
int32_t vlab_code(double x);
// A code back to a double.
double vlab_code_value(int32_t code);

// ---- lookups -------------------------------------------------------------
// Index of x's entry, or -(insert position) - 1 when x has none (-1 for a
// null or empty set). With buf, a found entry's text is copied, cut to max
// bytes (max < 0 or >= buf_size: buf_size - 1) on a character boundary.
int vlab_text(const vlab_set *set, double x, char *buf, int max_bytes, int buf_size);
bool vlab_text_checked(const vlab_set *set, double x, char *buf, int max_bytes, int buf_size);
// The same, cut to display columns (max_columns > 0).
int vlab_text_utf8(const vlab_set *set, double x, char *buf, int max_columns, int buf_size);
bool vlab_text_utf8_checked(const vlab_set *set, double x, char *buf, int max_columns, int buf_size);
// The same, cut to characters.
int vlab_text_alt(const vlab_set *set, double x, char *buf, int max_chars, int buf_size);
// False with *out set to the value of the first entry (in value order) whose
// text is exactly text; true when there is none.
bool vlab_value(const vlab_set *set, const char *text, double *out);
// The range of a set; returns the entry count.
int vlab_entry(const vlab_set *set, double *min, double *max, bool *has_missing, int *count);
int vlab_max_text_len(const vlab_set *set);
int vlab_max_text_width(const vlab_set *set);
// The bytes of a text of len bytes that a label keeps: at most
// VLAB_TEXT_MAX, moved back to the start of a character the cut would split
// (a longer text would make a set that no dataset file can bring back).
size_t vlab_text_keep(const char *text, size_t len);
// 0 when x may carry a label, else 198 ("may not label <x>" when noisy).
int vlab_check_value(double x, bool noisy);

// ---- edits (null on failure, the cause in vlab.error) --------------------
vlab_set *vlab_put(vlab_set *set, int position, double x, const char *text);
vlab_set *vlab_remove_entry(vlab_set *set, int index);
// Builds a set from an old file table of 16-bit values and 8-byte texts;
// true on failure.
bool vlab_store_table(const char *name, int n, const int16_t values[], const char texts[][8]);
// Adds the text under the next free value of the set; that value, 0 on
// failure.
int vlab_next_free_value(const char *name, const char *text);
// The set of that name, null when none.
vlab_set *vlab_find(const char *name);
// A new empty set under the name (null and 950 on failure).
vlab_set *vlab_new_empty(const char *name);

// Writes the set as "label define" lines on fd. 0; the Break flag when a
// Break stopped it; 691 when a write failed (nothing printed).
int vlab_write_do(int fd, const vlab_set *set);

// Pointers into the named set for the automation interface: 1 no such set,
// -1 fewer than min_count entries, else 0.
int vlab_arrays(const char *name, int32_t **values, char **texts, int32_t **offsets, int min_count);

// ---- variable labels (variables numbered from 1) -------------------------
// out holds at least VARLAB_BUF_SIZE bytes.
char *var_label_get(int variable, char out[]);
char *var_label_get_n(int variable, char buf[], int size);
void var_label_set(int variable, const char *text, bool *truncated);
// The label of the variable where it is stored (valid until the labels
// change); empty without one.
std::string_view var_label_view(int variable);
// Some variable has a label.
bool var_label_any();
