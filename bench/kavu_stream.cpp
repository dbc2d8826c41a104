// Benchmark of the Kavu value stream: a 10,000,000-element real vector
// written with the fputmatrix() writer and read back with the fgetmatrix()
// reader, against write() and read() of the same bytes (target: at most
// 1.5 times as long).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_stream.h"
#include "kernel/kavu/vm/kv_value.h"

int main()
{
    if (!bench_store_start(1)) return 1;
    const int64_t n = 10000000;
    KavuValue *v = kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(n));
    if (!v) return 1;
    for (int64_t i = 0; i < n; ++i) kv_real(v)[i] = static_cast<double>(i) * 0.5;
    const char *path = "/tmp/bench_kavu_stream.bin";
    const double stream = best_time(3, [&] {
        const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
        kv_fputmatrix_write(fd, v);
        lseek(fd, 0, SEEK_SET);
        KavuValue *r = nullptr;
        std::string name;
        kv_fgetmatrix_read(fd, &r, &name, false);
        close(fd);
        if (r) kv_free_value(r);
    });
    std::vector<double> back(static_cast<size_t>(n));
    const double raw = best_time(3, [&] {
        const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (write(fd, v->data, static_cast<size_t>(n) * 8) < 0) return;
        lseek(fd, 0, SEEK_SET);
        if (read(fd, back.data(), static_cast<size_t>(n) * 8) < 0) return;
        close(fd);
    });
    std::printf("value stream of 1e7 reals, written and read: %.3f s; raw write()+read(): %.3f s; ratio %.2f "
                "(target <= 1.5)\n", stream, raw, stream / raw);
    unlink(path);
    kv_free_value(v);
    return 0;
}
