* The shared data of the logit and probit tests (logit_fixture.inc) are the
* data that tests/ref/logit_ref.py fits: every variable equals its reference
* vector in every observation (0 differences), y has 10 successes, d = 1
* only in failures, g has 10 clusters and the offset a mean of .375.
quietly run logit_fixture.values
include logit_fixture.inc
program define same
  args v
  quietly count if `v' != el(ref_data_`v', 1, _n)
  display "`v' " r(N)
end
foreach v in x1 x2 y d w g off {
  same `v'
}
count if y
count if d & y
count if d
quietly tabulate g
display r(r)
summarize off w
display ref_lg_iter " " %5.2f ref_lg_chi2 " " ref_lg_d_N " " ref_lg_fw_N
