* marker magnifications of the graph translators: the overall value scales
* every kind, a kind's own value is taken of the overall one, and large
* values give large markers, never a negative or a wrapped size
set obs 1
gen x = 1
gen y = 1
graph7 y x
foreach o in "" "symmag_all(200) symmag_O(50)" "symmag_O(200)" "symmag_all(200)" "symmag_O(100000000)" "symmag_all(100000000)" "symmag_all(100000) symmag_O(100000)" {
  translate @Graph m.ps, `o' replace
  display "[`o']"
  shell grep -a " 0 0 Scc" m.ps
  translate @Graph m.svg, `o' replace
  shell grep -o "<circle[^>]*r=.[0-9.-]*" m.svg
}
