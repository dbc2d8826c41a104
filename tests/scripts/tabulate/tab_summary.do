* Tables of summary statistics: the one- and two-way layouts, which
* statistics are shown, weights, blocks of columns, markdown, empty
* combinations and the limit on cells.
drop _all
input g h y w str3 s
1 1 2.5 1 "a"
1 2 3.5 2 "b"
1 1 4 1 "a"
2 2 6 3 "c"
2 1 7 1 "c"
2 2 8.5 2 "b"
3 1 1 1 "*a"
end
_label variable y "the response"
tabulate g, summarize(y)
return list
* the statistics shown: the "no" forms turn the others on, a switch alone
* shows only itself, obs adds the Obs. column
tabulate g, summarize(y) nomeans
tabulate g, summarize(y) nome nofreq
tabulate g, s(y) means
tabulate g, summarize(y) freq standard
tabulate g, summarize(y) obs
tabulate g, summarize(y) nomeans nostandard nofreq obs
* weights: Obs. is shown; frequency weights count in Freq. and Obs.,
* analytic weights count observations in Obs.
tabulate g [fw=w], summarize(y)
tabulate g [aw=w], summarize(y)
tabulate g [iw=w], summarize(y) noobs
tabulate g [w=w], summarize(y)
* weights given as "=exp": scale makes them analytic, noscale frequency
* weights, so that a fractional weight is refused
version 2: tabulate g =w, summarize(y)
version 2: tabulate g =w, summarize(y) noscale
replace w = 1.5 in 1
version 2: tabulate g =w, summarize(y) noscale
tabulate g [aw=w], summarize(y) noscale
tabulate g [fw=w], summarize(y)
* a string row variable, escaped in markdown; value labels
tabulate s, summarize(y)
tabulate s, summarize(y) markdown
_label define gl 1 "one" 2 "two"
_label values g gl
tabulate g, summarize(y) means
tabulate g, summarize(y) means nolabel
* two-way: an empty combination shows "." and 0; rules only between rows
* that show more than one statistic
tabulate g h, summarize(y)
tabulate g h, summarize(y) means
tabulate g h, summarize(y) means standard freq obs
tabulate g h, summarize(y) markdown
tabulate g, summarize(y) markdown
* a string summarized variable gives no observations
tabulate g, summarize(s)
tabulate g if y > 100, summarize(y)
tabulate g h, summarize(nosuch)
* twelve column values: blocks of 5 columns, or 10 with wrap
drop _all
set obs 24
generate g = mod(_n, 2)
generate h = mod(_n, 12)
generate y = _n
tabulate g h, summarize(y) means
tabulate g h, summarize(y) freq wrap
* 375 cells are allowed, a 376th gives 134
drop _all
set obs 376
generate g = ceil(_n / 20)
generate h = mod(_n - 1, 20)
generate y = _n
quietly tabulate g h in 1/375, summarize(y)
display _rc
tabulate g h, summarize(y)
