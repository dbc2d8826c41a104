* Positions, lengths and counts at the edges of the 32-bit range: -2^31,
* 2^31 - 1, 2^31, -2^31 - 1, +-1e300 and missing, each given to the
* position and length built-ins; the results are joined with "|", one line
* per call form.
kavu
v = (-2147483648, 2147483647, 2147483648, -2147483649, 1e300, -1e300, .)
string scalar edges(pointer(function) scalar f) { external real rowvector v; string scalar r; real scalar i; r = ""; for (i = 1; i <= cols(v); i++) r = r + "|" + (*f)(v[i]); return(r) }
end
kavu
string scalar e1(real scalar x) return(substr("abcdef", x, 2))
string scalar e2(real scalar x) return(substr("abcdef", 2, x))
string scalar e3(real scalar x) return(usubstr("abcdef", x, 2))
string scalar e4(real scalar x) return(usubstr("abcdef", 2, x))
string scalar e5(real scalar x) return(udsubstr("abcdef", 2, x))
string scalar e6(real scalar x) return(ubsubstr("abcdef", x, 2))
string scalar e7(real scalar x) return(ustrleft("abcdef", x))
string scalar e8(real scalar x) return(ustrright("abcdef", x))
string scalar e9(real scalar x) return(ustrword("a b c", x))
string scalar e10(real scalar x) return(strofreal(ustrpos("abcabc", "b", x)))
string scalar e11(real scalar x) return(strofreal(ustrrpos("abcabc", "b", x)))
string scalar e12(real scalar x) return(strofreal(_strpos_start("abcabc", "b", x)))
string scalar e13(real scalar x) return(subinstr("aaa", "a", "b", x))
string scalar e14(real scalar x) return(usubinstr("aaa", "a", "b", x))
string scalar e15(real scalar x) return(subinword("a a a", "a", "b", x))
string scalar e16(real scalar x) return(char(x) + uchar(x))
string scalar e17(real scalar x) return(abbrev("abcdef", x))
string scalar e18(real scalar x) return(strofreal(byte_to_charlead("abc", x)))
string scalar e19(real scalar x) return(("" * x) + ("" :* x))
end
kavu
printf("e1 %s\n", edges(&e1()))
printf("e2 %s\n", edges(&e2()))
printf("e3 %s\n", edges(&e3()))
printf("e4 %s\n", edges(&e4()))
printf("e5 %s\n", edges(&e5()))
printf("e6 %s\n", edges(&e6()))
printf("e7 %s\n", edges(&e7()))
printf("e8 %s\n", edges(&e8()))
printf("e9 %s\n", edges(&e9()))
printf("e10 %s\n", edges(&e10()))
printf("e11 %s\n", edges(&e11()))
printf("e12 %s\n", edges(&e12()))
printf("e13 %s\n", edges(&e13()))
printf("e14 %s\n", edges(&e14()))
printf("e15 %s\n", edges(&e15()))
printf("e16 %s\n", edges(&e16()))
printf("e17 %s\n", edges(&e17()))
printf("e18 %s\n", edges(&e18()))
printf("e19 %s\n", edges(&e19()))
end
* Sizes and subscripts out of range are errors; a repeated text may be at
* most 2^31 - 2 bytes long (an element holds its length plus 1 in 32
* bits), and an empty one stays empty, at once, whatever the count.
kavu
J(-2147483648, 1, 0)
J(1, 1e300, 0)
J(4294967297, 4294967297, (1,2))
rowshape((1,2,3,4), 2147483648)
"x" * 2147483648
"x" * 2147483647
("x", "") :* 2147483647
"ab" * 1073741824
strlen(("", "") :* 1e18)
strlen("" * 1e18)
x = (1, 2, 3)
x[2147483648]
x[-2147483648]
x[|1 \ 4294967297|]
end
* Flags counted as zero or not, widths and offsets given huge values: a flag
* is on when its magnitude reaches 1, a width past the 32-bit range is the
* widest, an offset past the 64-bit range is a seek that fails.
matrix S = (1, 2)
matrix colnames S = eq1:alpha eq2:beta
kavu
A = (1, 2 \ 3, 4)
string scalar joined(string vector s) { string scalar r; real scalar i; r = s[1]; for (i = 2; i <= length(s); i++) r = r + "," + s[i]; return(r) }
string scalar f1(real scalar d) { external real matrix A; real colvector v; v = J(!(abs(d) < 1) ? 1 : 3, 1, 0); _vech_u(A, v, d); return(joined(strofreal(v))) }
string scalar f2(real scalar d) return(prochome("~/.", d) == prochome("~/.", 1) ? "keep" : "drop")
string scalar f3(real scalar d) return(joined(kr_matrixcolstripe_split("S", d)[., 2]))
string scalar f4(real scalar d) { real scalar fh, r; fh = fopen("seek.bin", "rw"); r = _fseek(fh, d, -1); fclose(fh); return(strofreal(r, "%20.0f")) }
end
kavu
v = (v, 0.5, -0.5, 0)
printf("f1 %s\n", edges(&f1()))
printf("f2 %s\n", edges(&f2()))
printf("f3 %s\n", edges(&f3()))
v = (-2147483648, 2147483647, 2147483648, -2147483649, 1e300, -1e300, 9.3e18, -9.3e18)
printf("f4 %s\n", edges(&f4()))
unlink("seek.bin")
end
