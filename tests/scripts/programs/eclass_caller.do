* no estimation results: _check_eclass fails with 301
_check_eclass
capture _check_eclass
display _rc
_check_ecl
* _caller() is the version of the unit that called the running one
program define inner
  version 15
  display "inner: caller " _caller() ", own " c(version)
end
program define outer
  version 12
  display "outer: caller " _caller() ", own " c(version)
  inner
  version 9: inner
end
version 10: inner
inner
outer
version 11: outer
display "at the prompt: " _caller() ", version " c(version)
