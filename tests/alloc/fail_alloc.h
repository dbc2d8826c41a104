// An allocator that fails on request, for the allocation sweep: this test
// program replaces the global operator new (every form) and the C
// library's malloc, calloc and realloc with versions that count the
// requests made while the allocator is armed and refuse the Nth, as the
// system does when it has no memory left: the throwing forms of new throw
// std::bad_alloc, the others give null. Requests made while it is not armed
// are never refused.
#pragma once
#include <cstdint>

// Arms the allocator: the nth request from now (n >= 1) is refused, and
// with persist every request after it too.
void fail_alloc_arm(int64_t n, bool persist);
// Disarms it; true when a request was refused since it was armed.
bool fail_alloc_disarm();
// The requests counted since the allocator was armed.
int64_t fail_alloc_count();
