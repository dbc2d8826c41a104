* tabulate and its summary form on several threads: with the parallel
* threshold lowered, small data are read in many pieces. The matrices and
* stored results at one and at eight processors are the same bit for bit,
* and the summary tables, shown at both settings, are the same text.
set debug on
set vx MIN_SUMM 2
set debug off
set seed 4217
set obs 4000
generate double g = floor(runiform() * 6)
replace g = -0 in 3
replace g = 2.5 in 100/140
replace g = . in 200/260
replace g = .a in 300/330
label define gl 0 "zero" 1 "one" 5 "five" .a "not asked"
label values g gl
generate h = floor(runiform() * 4)
replace h = .b in 500/560
generate double y = 1e9 + 1e5 * rnormal() + g
replace y = . in 700/720
generate double z = 10 * rnormal() + g
replace z = . in 730/740
generate s = char(65 + floor(runiform() * 5)) + "z"
replace s = "" in 900/950
generate strL sl = "t" + string(floor(runiform() * 3))
generate w = 1 + floor(runiform() * 4)
generate double aw = runiform() * 3
replace aw = 0 in 1000/1010
generate iw = floor(runiform() * 3)
generate byte sp = runiform() < 0.7
program define freq_case
  * Runs the command at 1 and 8 processors; its matrix F and its results.
  args line
  forvalues p = 1(7)8 {
    quietly set processors `=min(`p', c(processors_max))'
    quietly `line'
    local r`p' : display %21x r(N) %21x r(r) %21x r(c) %21x r(chi2) %21x r(gamma) %21x r(F)
    matrix F`p' = F
  }
  quietly set processors 1
  display `"`line': "' (mreldif(F1, F8) == 0 & "`r1'" == "`r8'") " " r(N)
end
freq_case "tabulate g, matcell(F)"
freq_case "tabulate g, missing sort matcell(F)"
freq_case "tabulate g, missing matrow(F)"
freq_case "tabulate g if h > 0 in 10/3900, matcell(F)"
freq_case "tabulate g [fw=w], missing matcell(F)"
freq_case "tabulate g [aw=aw], matcell(F)"
freq_case "tabulate g [iw=aw], missing subpop(sp) matcell(F)"
freq_case "tabulate s, missing matcell(F)"
freq_case "tabulate sl [fw=w], matcell(F)"
freq_case "tabulate g h, chi2 gamma matcell(F)"
freq_case "tabulate g h [aw=aw] in 50/3990, missing matcell(F)"
freq_case "tabulate g h [iw=iw], subpop(sp) matcell(F)"
freq_case "tabulate s h [fw=w] if y < 1e9, missing chi2 matcell(F)"
freq_case "tabulate g h [fw=w] if y < 1e9, missing chi2 matcell(F)"
program define summary_case
  args line
  forvalues p = 1(7)8 {
    quietly set processors `=min(`p', c(processors_max))'
    quietly `line'
    local r`p' : display %21x r(N) %21x r(F) %21x r(mss) %21x r(rss) %21x r(chi2bart)
  }
  quietly set processors 1
  display `"`line': "' ("`r1'" == "`r8'") " " r(N)
end
summary_case "oneway y g"
summary_case "oneway y g [aw=aw] if h < 3"
summary_case "oneway y g [fw=w], missing"
summary_case "oneway y g [iw=iw] in 20/3800"
summary_case "oneway y s"
program define tables
  tabulate g, summarize(z) missing
  tabulate g h [aw=aw], summarize(z)
  tabulate h [fw=w] if sp, summarize(z)
  tabulate h [iw=iw] in 30/3700, summarize(z) missing
  tabulate s h, summarize(z) means
end
quietly set processors 1
tables
quietly set processors `=min(8, c(processors_max))'
tables
quietly set processors 1
