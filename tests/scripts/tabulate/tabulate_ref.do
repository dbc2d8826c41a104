* The two-way statistics and the analysis of variance against scipy and
* independent formulas (tests/ref/tabulate_ref.py): chi2 and the
* likelihood-ratio chi2 with their p-values, Cramer's V with its sign,
* gamma and tau-b with their ASEs, Fisher's exact test, and oneway's
* results against f_oneway and bartlett, with every weight kind and on data
* far from zero. Each line shows 1 when the result agrees with the
* reference to 1e-10.
quietly run tabulate_ref.values
program define same
  args stat ref
  display "`stat' " (reldif(r(`stat'), scalar(`ref')) <= 1e-10)
end
program define check
  args prefix
  foreach s in chi2 p chi2_lr p_lr CramersV gamma ase_gam taub ase_taub p_exact {
    same `s' `prefix'_`s'
  }
end
use t22_data, clear
quietly tabulate r c [fw=w], all exact
check t22
same p1_exact t22_p1_exact
* rows in the other order: V changes sign, the p-values stay
generate rr = 3 - r
quietly tabulate rr c [fw=w], V exact
display "V " (reldif(r(CramersV), -scalar(t22_CramersV)) <= 1e-10)
same p_exact t22_p_exact
same p1_exact t22_p1_exact
use t33_data, clear
quietly tabulate r c [fw=w], all exact nolog
check t33
* the transposed table gives the same exact p-value
quietly tabulate c r [fw=w], exact nolog
same p_exact t33_p_exact
use oneway_data, clear
quietly oneway y g
foreach s in N mss df_m rss df_r F chi2bart df_bart {
  same `s' ow_`s'
}
* the same from the summary form with anova
quietly tabulate g, summarize(y) anova
same F ow_F
same rss ow_rss
* with weights: frequency weights as the data expanded, importance weights
* of the same whole numbers alike, analytic weights as weighted fits
foreach c in "owf [fw=fw]" "owf [iw=fw]" "owa [aw=aw]" {
  gettoken prefix wt : c
  quietly oneway y g `wt'
  foreach s in N mss df_m rss df_r F chi2bart df_bart {
    same `s' `prefix'_`s'
  }
}
* the data shifted by 1e7: the sums of squares and F do not move
generate double ys = y + 1e7
quietly oneway ys g
foreach s in mss rss F {
  same `s' ows_`s'
}
