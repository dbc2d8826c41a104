* list as a table: separators, summaries, clean, sepby, repeated headers
set obs 12
generate int id = _n
generate str8 name = char(64+_n) + "xx"
generate double x = _n / 4
replace x = .a in 3
replace x = .z in 4
generate byte grp = _n > 6
list
list id x in 1/3, noobs
list id name, sep(0)
list id x, sum mean N
list id x in 1/4, clean
list id x if id > 10
list id grp, sepby(grp)
list id x, nodotz header(4)
list id x, divider
list id x, sum labvar(id)
list id x grp in 1/2, constant
list grp in 1/3, constant
list id if id > 50
* names abbreviated, strings narrowed by string()
generate double averyveryverylongname = _n * 1000.5
generate str30 s = "abcdefghijklmnopqrstuvwxyz" + char(64+_n)
list averyveryverylongname s in 1/2, string(5)
flist id x in 1/2
list id x in 1/2, nocompress
* the row label widens at 1,000 observations
set obs 1000
list id in 998/1000
