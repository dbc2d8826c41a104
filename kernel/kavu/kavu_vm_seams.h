// The registers of the Kavu virtual machine that kernels outside it touch.
// The virtual machine is not in this build: the error word stands here as
// a kernel global, where the random-variate library reports a Break (the
// flag's value, which stops the running statement) and callers read it
// after each fill.
#pragma once
#include <cstdint>

struct KavuVM {
    int32_t error_word = 0;  // 0 while running; 1 Break; other codes as the machine defines them
};
extern KavuVM kavu_vm;
