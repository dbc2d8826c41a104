// The analysis-of-variance model record built from a regression fit, its
// term area, its stored form (the estimation object "yanova" with the
// variable stripe "vns") and the per-term work record of the term
// computations.
//
// The term area is a byte array of term records laid end to end from offset
// 0 and closed by a 4-byte zero word. A record (all fields little-endian,
// possibly unaligned):
//   +0 len (i32, bytes of the record with its cells)   +4 errterm (i32)
//   +8 rank (i32)   +12 nv (u8)   +13 ncells (i32)   +17 hascont (u8)
//   +18 pos (i32 x nv)   then kind (u8 x nv: 0 factor, 1 continuous)
//   then op (u8 x nv: 1 interaction, 2 nesting)   then the cells.
// A cell is col (i32, design column + 1) and per variable code (i32) and
// value (f32): 4 + 8 nv bytes. errterm: -1 tested against the residual,
// -2 the term is an error term, k >= 0 tested by the k-th term.
//
// Every walk over the area is bounded by the area's size: a length below
// the smallest record, or one that would step past the end word, ends the
// walk as if the area had ended there.
#pragma once
#include <cstdint>
#include <vector>

constexpr int ANOVA_MAX_VARS = 8;               // variables of one term
constexpr int ANOVA_REC_HEAD = 18;              // fixed bytes of a term record
constexpr int ANOVA_IMAGE_BYTES = 208;          // record image of the stored form
constexpr int ANOVA_STORED_HEAD = 8 + ANOVA_IMAGE_BYTES;
constexpr int ANOVA_OBJECT_TAG = 18;            // second attribute word of "yanova"

struct anova_model {
    double ybar = 0;
    int32_t depvar = 0;
    char depname[132] = "";
    int32_t nvars = 0;
    std::vector<int32_t> vars;   // cap entries
    std::vector<uint8_t> kinds;  // 1 continuous, 2 categorical, 3 both
    int32_t cap = 0;
    int32_t nterms = 0;
    int32_t ncols = 0;
    uint8_t constant = 1;
    uint8_t centre = 1;
    uint8_t sstype = 1;          // 1 partial, 2 sequential
    std::vector<uint8_t> terms;  // terms_cap bytes
    int32_t terms_cap = 0;
    int32_t matsize = 0;
};

// The per-term work record: groups of variable positions (into the model's
// vars) with their operators and kinds, the groups sorted, and the distinct
// (position, kind) pairs of all groups. Every array has matsize entries.
struct anova_terms {
    int32_t ngroups = 0;
    int32_t nunion = 0;
    std::vector<int32_t> ends, vars, sorted, uni;
    std::vector<uint8_t> ops, kinds, sorted_kinds, uni_kinds;
};

// ---- little-endian field access -------------------------------------------------------
int32_t anova_rd32(const uint8_t *p);
void anova_wr32(uint8_t *p, int32_t v);
float anova_rdf32(const uint8_t *p);
void anova_wrf32(uint8_t *p, float v);

// ---- stepping through a term area -----------------------------------------------------
// The next record after pos (-1: the first) of an area of `size` bytes whose
// records are at least min_len bytes long; -1 at the end word, and -1 as
// well when a length is below min_len or steps past the area.
int32_t anova_area_next(const uint8_t *area, int32_t size, int32_t pos, int32_t min_len);
// The offset of the end word when the area walks to it within size bytes,
// else -1.
int32_t anova_area_end(const uint8_t *area, int32_t size, int32_t min_len);
// The same steps for a version-10 term area (records of 18 + 5 nv bytes).
int32_t anova10_term_next(const uint8_t *area, int32_t size, int32_t pos);

// ---- the record -----------------------------------------------------------------------
anova_model *anova_model_new(const void *stored);
anova_model *anova_model_load(const void *stored);
void anova_model_free(anova_model *m);
// The bytes of the term area in use, the end word included (0 when the area
// does not walk to an end word).
int32_t anova_used_bytes(const anova_model *m);

// Record fields.
int32_t anova_term_len(const anova_model *m, int32_t t);
int32_t anova_term_errterm(const anova_model *m, int32_t t);
int32_t anova_term_rank(const anova_model *m, int32_t t);
int anova_term_nv(const anova_model *m, int32_t t);
int32_t anova_term_ncells(const anova_model *m, int32_t t);
int32_t anova_term_pos(const anova_model *m, int32_t t, int j);
uint8_t anova_term_kind(const anova_model *m, int32_t t, int j);
uint8_t anova_term_op(const anova_model *m, int32_t t, int j);
// Offset of cell c of term t, its column (design column + 1) and its code
// for variable j.
int32_t anova_cell_offset(const anova_model *m, int32_t t, int32_t c);
int32_t anova_cell_col(const anova_model *m, int32_t t, int32_t c);
int32_t anova_cell_code(const anova_model *m, int32_t t, int32_t c, int j);

// Appends a term of n dataset variables with their operator and kind bytes;
// slash: a "/" came before it. 0 or an error code.
int anova_add_term(anova_model *m, int n, const int32_t *vars, const uint8_t *ops, const uint8_t *kinds, bool slash);
// Appends a cell to the term at offset t (one value per variable: the level
// or the single-precision missing value); the cell's column, or minus an
// error code.
int32_t anova_add_cell(anova_model *m, int32_t t, const float *values);
// Points the earlier terms at the error term at offset t (walk index k).
void anova_link_error_term(anova_model *m, int32_t t);
// True when the term has exactly n variables whose (dataset number, kind)
// pairs match the given ones one to one.
bool anova_term_matches(const anova_model *m, int32_t t, int n, const int32_t *vars, const uint8_t *kinds);

// The next record (-1: the first), -1 at the end; the walk position of a
// record, or the number of terms for -1.
int32_t anova_term_next(const anova_model *m, int32_t pos);
int32_t anova_term_index(const anova_model *m, int32_t pos);
// The record at walk index k, or -1.
int32_t anova_term_at(const anova_model *m, int32_t k);

// Stores the model as "yanova" with the stripe "vns" (names from the
// dataset). 0, or 950 (1 with a pending Break); e() is cleared on failure.
int anova_model_store(const anova_model *m);

// ---- the per-term work record -------------------------------------------------------
// A work record of matsize entries a list (at least one); the kind lists
// only with with_kinds. Null when memory runs out.
anova_terms *anova_terms_sized(int32_t matsize, bool with_kinds);
// The record for a model of the current form (with the kind lists).
anova_terms *anova_terms_new2(const anova_model *m);
void anova_terms_free(anova_terms *s);

// The single-precision missing value of the cells of continuous variables.
float anova_missing_f32();
