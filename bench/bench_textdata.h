// The text data of the text benchmarks: a CSV file of `lines` lines (an
// id, two small integers, three doubles of up to 17 digits, a float-like
// column and two strings of 1 to 12 bytes; about 1% of the fields empty and
// 1% of the strings quoted and holding commas), with or without its header
// line, always the same for the same arguments.
#pragma once
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

inline std::string bench_word(std::mt19937_64 &g)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    const int n = 1 + static_cast<int>(g() % 12);
    std::string w;
    for (int i = 0; i < n; ++i) w += letters[g() % 26];
    return w;
}

// Writes the file; false on failure.
inline bool bench_text_file(const std::string &path, int64_t lines, bool header)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::mt19937_64 g(12345);
    std::uniform_real_distribution<double> u(-1000.0, 1000.0);
    if (header) std::fputs("id,small1,small2,x1,x2,x3,fl,s1,s2\n", f);
    std::string line;
    char num[64];
    for (int64_t i = 1; i <= lines; ++i) {
        line = std::to_string(i);
        auto field = [&](const std::string &text) {
            line += ',';
            if (g() % 100 != 0) line += text;   // about 1% empty
        };
        field(std::to_string(g() % 100));
        field(std::to_string(g() % 30000));
        for (int k = 0; k < 3; ++k) {
            std::snprintf(num, sizeof num, "%.*g", 1 + static_cast<int>(g() % 17), u(g));
            field(num);
        }
        std::snprintf(num, sizeof num, "%.6g", u(g) / 7);
        field(num);
        for (int k = 0; k < 2; ++k) {
            std::string w = bench_word(g);
            if (g() % 100 == 0) w = "\"" + w.substr(0, w.size() / 2) + "," + w.substr(w.size() / 2) + "\"";
            field(w);
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0;
}

