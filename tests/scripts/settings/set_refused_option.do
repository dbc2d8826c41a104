* A set command whose option is refused changes nothing: each setting keeps
* its value after "set WORD VALUE, badoption" (r(198)), then takes the value
* when the option is left off.
foreach s in "emftype emf" "copyresultsasemf off" "fvwrap 3" "fvwrapon width" "cformat %9.3f" "pformat %5.2f" "sformat %8.2f" "graph_renderer gdi" "linestyleend round" {
  gettoken w v : s
  local before `"`c(`w')'"'
  capture set `s', badoption
  local rc = _rc
  local refused `"`c(`w')'"'
  quietly set `s'
  display `"`w': r(`rc') [`before'] [`refused'] then [`c(`w')']"'
}
