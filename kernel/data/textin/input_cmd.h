// input: data typed at the prompt or taken from the following lines of a
// do-file, one observation per line, until "end".
//
//   input [newvarlist] [, label automatic]
//
// Without new variables the lines are appended as observations to the
// variables in memory; with them the new variables are filled for the
// observations in memory, or for as many as are typed when the dataset is
// empty. A number that cannot be read asks for the same observation again.
#pragma once
#include <cstdint>
#include <vector>

struct vlab_set;

// The whole command with the value-label table of the variables entered.
int input_read(std::vector<vlab_set *> *labels);
// The names of variables first..last (not "(e)") as a listing's header.
void input_header(int first, int last);
// Prompts for and reads observation n of variables first..last: 0 stored,
// -1 when "end" was typed, else a return code.
int input_obs_read(int first, int last, int64_t n, std::vector<vlab_set *> *labels, bool automatic);
