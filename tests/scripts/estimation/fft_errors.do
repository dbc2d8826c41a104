* The refusals of fft, each leaving the dataset as it was. Without a
* varlist every variable is taken: none here.
fft, gen(re im)
set obs 6
generate t = _n
generate x = _n
generate y = -_n
generate z = 1
generate str3 s = "a"
fft x, gen(re im)
char _dta[_TStvar] t
fft x, gen(re im)
sort t
* The command line. Without a varlist: too few variables, however many
* the dataset holds.
fft, gen(re im)
by t: fft x, gen(re im)
fft x [fw=z], gen(re im)
fft L.x, gen(re im)
fft x y z, gen(re im)
fft x
fft x, gen()
fft x, gen(re im) nosuch
fft x, gen(re im) n(1.5)
fft x, gen(re)
fft x, gen(re im extra)
fft x, gen(1a im)
fft x, gen(re abcdefghijklmnopqrstuvwxyz1234567)
fft x, gen(re im.b)
fft x, gen(re im-b)
fft x, gen(x im)
fft x, gen(re t)
display c(k)
ff x, gen(re im)
* The sample.
fft x if t == 0, gen(re im)
fft x if t == 3, gen(re im)
fft x if t <= 2 | t >= 4, gen(re im)
fft x in 2/4 if t != 3, gen(re im)
replace x = . in 5
fft x, gen(re im)
fft x in 1/4, gen(re im)
drop re im
fft x y in 1/4 if y != -2, gen(re im)
fft s, gen(re im)
fft x s in 1/4, gen(re im)
* n(0) is refused only once the sample has passed its checks.
replace t = t + (_n > 3)
sort t
fft x in 1/4, gen(re im) n(0)
fft x in 1/3, gen(re im) n(0)
char _dta[_TSpanel] z
replace z = 2 in 3
sort z t
fft x in 4/6, gen(re im)
display c(k)
* The checks read the sample in runs: a gap, a change of panel and a
* missing value found past the first runs, at a run's edge or inside one.
drop _all
set obs 5000
generate t = _n
generate z = 1
generate x = mod(_n, 7)
generate y = mod(_n, 5)
char _dta[_TStvar] t
char _dta[_TSpanel] z
sort z t
fft x y, gen(re im)
drop re im
replace t = t + 1 in 1027/l
sort z t
fft x, gen(re im)
fft x in 1028/5000, gen(re im)
drop re im
replace t = t + 1 in 3001/l
sort z t
fft x in 1028/5000, gen(re im)
replace t = _n
sort z t
replace z = 2 in 2049/l
sort z t
fft x, gen(re im)
fft x in 2049/5000, gen(re im)
drop re im
replace y = . in 4097
fft x y in 2049/5000, gen(re im)
fft x y in 2049/4096, gen(re im)
drop re im
replace x = . in 2049
fft x y in 2049/4096, gen(re im)
display c(k)
