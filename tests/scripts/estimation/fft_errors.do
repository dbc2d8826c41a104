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
