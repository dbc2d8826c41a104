* Date-axis ticks: a step in the unit asked, or a list of first days of
* coarser periods; then the unit errors.
foreach a in "480 600 5, monthly" "14610 14975 5, daily" "0 3650 5, d" "1990 2020 5, yearly" ". 480 5, monthly" "0 36500 8, daily" "100 140 5, quarterly" "2000 2600 6, weekly" "60 90 5, halfyearly" {
  _tsnatscale `a'
  display "`a': " r(n) " " r(min) " " r(max) " " r(delta) " [`r(list)']"
}
capture noisily _tsnatscale 480 600 5
display _rc
capture noisily _tsnatscale 480 600 5, monthly yearly
display _rc
capture noisily _tsnatsca 480 600 5, m extra
display _rc
