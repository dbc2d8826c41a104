// Data signatures: a short text that identifies the contents of chosen
// variables over chosen observations (observations used, variables, a
// checksum of the names and two checksums of the stored bytes), so that a
// program can tell later whether the data changed. The arithmetic is fixed:
// the same data in the same storage types give the same signature on every
// run and machine.
#pragma once
#include <cstdint>

struct datasignature_result {
    uint32_t checksum1 = 0;
    uint32_t checksum2 = 0;
    uint32_t names = 0;
    int32_t vars = 0;
    int64_t obs = 0;
};

// Computes the signature of vars[0..count-1] over observations first..last
// (1-based), restricted to those whose byte in select_var is not 0 when
// select_var is not 0; with second_pass checksum 2 takes a second mixing
// pass, else it is folded from checksum 1. 0, or 909 when memory runs out
// or a strL value has a type it cannot read (after its lines).
int datasignature_compute(datasignature_result *out, const int32_t *vars, int count, int64_t first, int64_t last,
                          int select_var, bool second_pass, bool with_names);
