* Kavu class values in the value stream: instances with inherited, class,
* pointer and vector members written and read back, a class matrix,
* reading against a changed class (members matched by name) and the
* strict reading that refuses it, and a class that is not defined
kavu
class pa { real scalar a; string scalar s; static real scalar n }
class ch extends pa { real colvector v; class pa scalar inner; pointer p }
c = ch()
c.a = 1
c.s = "x"
c.v = (1\2\3)
c.inner.a = 7
c.p = &c
y = ch()
y.a = 42
m = J(1, 2, y)
fh = fopen("classes.bin", "w")
fputmatrix(fh, c)
fputmatrix(fh, m)
fclose(fh)
fh = fopen("classes.bin", "r")
d = fgetmatrix(fh)
e = fgetmatrix(fh)
fclose(fh)
classname(d), classname(d.inner), d.s
d.a, d.inner.a, rows(d.v), d.v[3]
x = e[1,2]
rows(e), cols(e), x.a
classname(x)
kavu clear
class pa { real scalar extra; real scalar a; string scalar s }
class ch extends pa { real colvector v; class pa scalar inner; pointer p }
fh = fopen("classes.bin", "r")
d = fgetmatrix(fh)
fclose(fh)
d.a, d.extra, d.v[2]
fh = fopen("classes.bin", "r")
d = fgetmatrix(fh, 1)
fclose(fh)
kavu clear
fh = fopen("classes.bin", "r")
d = fgetmatrix(fh)
fclose(fh)
end
