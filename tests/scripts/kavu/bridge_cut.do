* Contents longer than a store holds are stored cut to its length, for
* every kind of name: c(macrolen) bytes for macros and results, c(charlen)
* for characteristics.
set obs 1
generate v = 1
kavu
M = c("macrolen")
C = c("charlen")
names = ("g", "_l", "r(m)", "e(m)", "s(m)", "v[c]", "_dta[c]")
limits = (M, M, M, M, M, C, C)
for (i = 1; i <= cols(names); i++) {
    for (d = -1; d <= 2; d++) {
        kr_global(names[i], (limits[i] + d) * char(99 + d))
        t = kr_global(names[i])
        printf("%s %f %s %f\n", names[i], d, substr(t, 1, 1), strlen(t) - limits[i])
    }
}
for (d = -1; d <= 2; d++) {
    kr_local("k", (M + d) * char(99 + d))
    t = kr_local("k")
    printf("kr_local %f %s %f\n", d, substr(t, 1, 1), strlen(t) - M)
}
end
