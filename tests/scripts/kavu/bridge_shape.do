* Observations and temporary names from Kavu: kr_addobs() truncates its
* count, refuses negative and missing ones, fills new observations with
* missing values and keeps them out of the estimation sample; temporary
* names and file names are fresh and no file is made.
set obs 2
generate double x = _n
generate str4 s = "ab"
generate t = 1
matrix b = (1)
matrix colnames b = x
ereturn post b, esample(t)
kavu
kr_addobs(0); kr_addobs(0.9); kr_nobs()
kr_addobs(2.7); kr_nobs()
kr_data(., .)
kr_sdata(., 2)
kr_addobs(-1)
kr_addobs(.)
kr_addobs((1, 2))
_kr_addobs(1), kr_nobs()
_kr_addobs(-1)
kr_addobs(1, "a")
end
count if e(sample)
kavu
n = kr_tempname(); cols(n), strlen(n)
substr(n, 1, 2)
cols(kr_tempname(0)), cols(kr_tempname(2.5))
a = kr_tempname(2); a[1] != a[2]
kr_tempname(-1)
f = kr_tempfilename(); substr(f, 1, 1), substr(f, strlen(f) - 3, 4)
g = kr_tempfilename(2); cols(g), g[1] != g[2], g[1] != f
kr_global("tf", f)
end
capture confirm file "$tf"
display _rc
