* oneway: the analysis-of-variance table, Bartlett's test and its notes,
* the comparisons, the summary table beside them, and r().
drop _all
input g y
1 2.5
1 3.5
1 4
2 6
2 7
2 8.5
3 1
4 5
4 5
end
oneway y g
return list
oneway y g, tabulate
oneway y g, obs noanova
oneway y g, tabulate markdown
display c(linesize)
* noanova with a comparison prints the comparison and still posts r()
oneway y g, noanova bonferroni
return list
oneway y g, bonferroni scheffe sidak
* the summary form of tabulate with anova or a comparison
tabulate g, summarize(y) anova
tabulate g, summarize(y) sidak means
generate h = g
tabulate g h, summarize(y) anova
tabulate g h, summarize(y) bonferroni
* no variance within any group: no F, and "." for every probability
drop _all
input g y
1 2
1 2
2 5
2 5
end
oneway y g, bonferroni sidak scheffe
return list
* a single group
oneway y g if g == 1, scheffe
return list
* eight groups: comparison blocks of six columns, or one block with wrap;
* value labels name the groups
drop _all
set obs 24
generate g = ceil(_n / 3)
generate y = mod(_n * _n, 13) + g
_label define gl 1 "first" 8 "the eighth group"
_label values g gl
oneway y g, bonferroni
oneway y g, sidak wrap nolabel
* weights
oneway y g [fw=g]
oneway y g [aw=g], noanova tabulate
* errors
oneway y
oneway y g, foo
* under by: one analysis per group
drop _all
input g x y
1 1 2
1 2 3
1 2 4
2 1 4
2 1 5
2 2 7
end
by g, sort: oneway y x
