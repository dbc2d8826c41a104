// What the virtual machine needs of Kavu objects that later work builds:
// dataset views and struct or class definitions. Each answers as the
// missing object would leave things: a view shows no cells of the dataset
// (numeric elements read as missing, string elements as the empty text,
// writes are ignored), and no struct or class definition exists.
#pragma once
#include <cstddef>
#include <cstdint>

struct KavuValue;

double kv_view_get(const KavuValue *v, int64_t i, int64_t j);
void kv_view_put(KavuValue *v, int64_t i, int64_t j, double x);
// The text of string-view element (i, j); the empty text.
const char *kv_sview_get_at(const KavuValue *v, int64_t i, int64_t j);
