drop _all
input r c w f
1 1 1 1.5
1 2 2 -1
2 1 3 1
2 2 4 1
end
foreach s in chi2 lrchi2 V exact(2) exact gamma taub all {
  capture noisily tabulate r c [aw=w], `s'
  display _rc
}
tabulate r c [aw=w], nolog
tabulate r c [iw=w], chi2
tabulate r c [iw=w], row
tabulate r c [pw=w]
tabulate r [pw=w]
tabulate r [fw=f] in 1
tabulate r [fw=f]
tabulate r c [fw=f] in 1
tabulate r [aw=f] in 2/4
tabulate r c, exact(1001)
tabulate r c, exact(2.5)
tabulate r c, exact(0)
tabulate r c, matcell()
tabulate r c, matcell(F) matrow( )
tabulate r, matcell()
tabulate r, generate()
tabulate r, matrow( )
tabulate
tabulate r c w
oneway r
tabulate r, markdow
tabulate r, mark
tabulate r, markdown
tabulate r, summarize(nosuch)
tabulate r, foo
