* c() references under each decimal-point setting: c(dp) names the setting
* in force, while a number a reference inserts is written with a period
foreach d in period comma {
  set dp `d'
  display "dp `d': [`c(dp)'] [`c(pi)'] [`c(level)'] [`c(epsfloat)']"
  local seen `c(dp)'
  display "local holds [`seen'], c(dp) says [" c(dp) "], 1.5 shows as " 1.5
}
* stored results inserted under the comma keep their period too
set dp comma
program define half, rclass
  return scalar v = 1.5
end
half
display "[`r(v)'] and " r(v)
display "[`c(dp)'] after a command"
set dp period
