// Estimation-sample marking: which observations of a command's in range
// belong to its sample (if condition, weight, non-missing variables,
// non-empty strings), written into a byte marker variable, with the usable
// weight of every observation in a double variable and, in mode 3, a
// marker-and-outcome code (0 out, 1 in with the first variable 0 or
// without variables, 2 in with it non-zero). The hidden variable "(e)" holds the sample of the current
// estimation results and is what e(sample) reads.
#pragma once
#include <cstdint>

struct syntax_ctx;
struct compiled_expr;

// Variable numbers (1-based, 0 none) the marker leaves for the command.
struct touse_state {
    int32_t touse_var = 0;           // byte 0/1
    int32_t touse_outcome_var = 0;   // mode 3: double 0, 1, 2
    int32_t touse_weight_var = 0;    // double
    uint8_t touse_nocheck = 0;       // skip the final observation-count check
    int32_t esample_unfilled = 0;    // "(e)" made unfilled for the next marking (esample_ensure_unfilled)
};
extern touse_state touse;

constexpr const char *ESAMPLE_NAME = "(e)";

// A taker of marked observations: the serial marker hands it each run of
// observations lo..hi (1-based, ascending, the whole in range in order)
// right after marking it, while the run's records are still in the cache,
// so that a command can sum over its sample without a second pass over the
// data. covered (out) is 1 when every observation of the in range was
// handed over: the marking ran serially and was not stopped.
//
// A taker whose work does not depend on the order of the observations
// (counts, extremes) can take the runs of the parallel marking as well:
// with piece_run set (and run null), pieces(count, data) is told first how
// many pieces the in range is marked in (1 when serially), and piece_run
// then gets every run of piece p (ascending within the piece) on the
// thread that marks it. pieces may refuse (false: nothing is handed over).
// covered is then 1 when every piece was marked to its end.
struct touse_run_sink {
    void (*run)(int64_t lo, int64_t hi, void *data);
    void *data;
    uint8_t covered;
    bool (*pieces)(int64_t count, void *data) = nullptr;
    void (*piece_run)(int64_t lo, int64_t hi, int32_t piece, void *data) = nullptr;
};

// Marks the sample of a parsed command. reuse: write into touse_var (the
// "(e)" variable from esample_ensure) instead of a new temporary. mode 2 or
// 3. var_a, var_b: further numeric variables that must be non-missing;
// var_s: a string variable that must be non-empty, or a numeric one. 0, 1
// (Break), 401, 2000, 2001, 909 or a creation's code.
int touse_mark(syntax_ctx *syntax, int reuse, int mode, int var_a, int var_s, int var_b);
// The same, handing the marked runs to sink (null: none) when the marking
// runs serially.
int touse_mark_sink(syntax_ctx *syntax, int reuse, int mode, int var_a, int var_s, int var_b,
                    touse_run_sink *sink);
// The same on this thread only.
int touse_mark_serial(syntax_ctx *syntax, int reuse, int mode, int var_a, int var_s, int var_b);

// What one piece of the marking loop works with and gives back.
struct touse_chunk_job {
    syntax_ctx *syntax;
    int mode;
    int32_t var_a, var_s, var_b;
    uint8_t s_is_str, s_is_strl;     // the two string-type flags of var_s
    uint8_t serial;                  // the serial loop: polls through the window poll's own counter
    uint8_t marker_made;             // touse_var is a temporary of this call (not "(e)")
    uint8_t marker_unfilled;         // touse_var is "(e)" made unfilled: 0 where the loop does not reach
    compiled_expr *if_prog;          // private copies; null when absent
    compiled_expr *weight_prog;
    int64_t count;                   // out: marked observations
    double iweight_sum;              // out: iweights of the piece, in observation order
    int rc;                          // out: 0, 1 or 401
    const touse_run_sink *sink;      // a taker of this piece's runs (piece_run), or null
    int32_t piece;
};
// Marks observations [lo, hi) (1-based observation numbers); thread 0 polls.
// Every cell of the three temporaries in the range is written once: the
// marking rule's values, "." in the weight cells without a weight, and
// where the loop stops early (Break, 401) the missing values a new
// variable holds.
void touse_mark_chunk(touse_chunk_job *job, int64_t lo, int64_t hi, int32_t thread);

// Finds or creates "(e)" and makes it touse_var. 0 or the creation's code.
int esample_ensure();
// The same, a new "(e)" left unfilled (touse.esample_unfilled) for a
// marking that follows: a marking into it without if or weight writes its
// every cell (0 wherever it does not mark), so that the variable is not
// written twice; any other marking first fills it with 0. A caller that
// may end before marking calls esample_fill_unfilled on its way out.
int esample_ensure_unfilled();
// Writes 0 into every cell of an "(e)" still unfilled and forgets it.
void esample_fill_unfilled();
