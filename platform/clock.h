// The kernel's millisecond clock: milliseconds since the program started,
// from the monotonic clock, truncated to 32 bits (it wraps after about 49
// days; callers compare differences).
#pragma once
#include <cstdint>

uint32_t plat_clock_ms();
// The monotonic clock as whole seconds and microseconds (the seconds
// truncated to 32 bits).
void plat_clock_us(int32_t *seconds, int32_t *microseconds);
// Sleeps for ms milliseconds (0 or less returns at once).
void plat_sleep_ms(int ms);
// The local time as "%02d:%02d:%02d". Returns buffer (at least 32 bytes).
char *clock_time_text(char *buffer);
