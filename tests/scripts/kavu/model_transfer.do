* Stored anova and manova models as Kavu values: kr_sys_getusb() and
* kr_sys_putusb() move each model kind out and back (the copy gives the
* same pair again), answer their codes as results (110 a taken name, 111
* no object, 459 a pair or object that does not fit, 610 a newer layout)
* and stop with a run-time error for arguments of the wrong kind.
quietly input a b y
1 1 12
1 1 14
1 2 13
1 2 15
1 3 20
1 3 23
2 1 21
2 1 22
2 1 22
2 2 9
2 2 11
2 3 30
end
generate y2 = y * y / 10 + a
version 10: _anova10 y a b a*b, nooutput
kavu
r = .; s = .
kr_sys_getusb("anova", r, s)
cols(r), cols(s)
eltype(s)
r[(1, 2, 3, 5, 6, 7)]
strlen(s)
kr_sys_putusb("anova_kept", r, s)
r2 = .; s2 = .
kr_sys_getusb("anova_kept", r2, s2), r2 == r, s2 == s
kr_sys_putusb("anova_kept", r, s)
kr_sys_getusb("nosuch", r2, s2)
rows(r2), cols(r2), rows(s2), cols(s2)
eltype(r2), eltype(s2)
kr_sys_getusb("anova", r2, r2)
kr_sys_putusb("x", (1, 2, 3), s)
rr = r; rr[1] = 3; kr_sys_putusb("x", rr, s)
rr = r; rr[3] = 99; kr_sys_putusb("x", rr, s)
rr = r; rr[12] = .; kr_sys_putusb("x", rr, s)
kr_sys_putusb("x", r, s[(1, 2, 3)])
kr_sys_getusb(1, r2, s2)
kr_sys_getusb(("a", "b"), r2, s2)
kr_sys_putusb("x", r', s)
kr_sys_putusb("x", s, s)
kr_sys_putusb("x", r, r)
kr_sys_getusb("anova")
end
quietly _manova y y2 = i.a i.b i.a#i.b
kavu
for (i = 1; i <= 1; i++) {
    r = .; s = .
    printf("%g ", kr_sys_getusb("zmanova", r, s))
    printf("%g ", kr_sys_putusb("zmanova_kept", r, s))
    r2 = .; s2 = .
    printf("%g %g %g %g\n", kr_sys_getusb("zmanova_kept", r2, s2), cols(r), r2 == r, s2 == s)
}
rr = r; rr[7] = 3; kr_sys_putusb("x", rr, s)
rr = r; rr[1] = 1; kr_sys_putusb("x", rr, s)
r2 = .; s2 = .
kr_sys_getusb("x", r2, s2)
rr = r; rr[14] = 2147483647; kr_sys_putusb("x", rr, s)
end
