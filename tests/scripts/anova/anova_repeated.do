* Repeated-measures anova after _reg_to_anova: the between-subjects error
* term, the pooled covariance e(Srep) and the Greenhouse-Geisser,
* Huynh-Feldt and Box epsilons against numpy and R (car::Anova),
* tests/ref/anova_rep_ref.py; the tables on every replay; weights,
* incomplete subjects, untested subsets and the refusals.
quietly run anova_repeated.values
* 5 subjects x 4 drugs.
quietly input subject drug y
 1 1 30
 1 2 28
 1 3 16
 1 4 34
 2 1 14
 2 2 18
 2 3 10
 2 4 22
 3 1 24
 3 2 20
 3 3 18
 3 4 30
 4 1 38
 4 2 34
 4 3 20
 4 4 44
 5 1 26
 5 2 28
 5 3 14
 5 4 30
end
quietly _regress y i.subject i.drug, AnovaExtras
_reg_to_anova, buildit repeated(drug)
display (mreldif(e(Srep), ref_drug_S) < 1e-12) " " e(N_bse) " " e(df_bse) " " e(repvars) " " e(repvar1)
display (reldif(e(gg1), ref_drug_eps[1,1]) < 1e-12) (reldif(e(hf1), ref_drug_eps[1,2]) < 1e-12) (reldif(e(box1), ref_drug_eps[1,3]) < 1e-12) " " %9.5f e(hf1)
display (reldif(Ftail(3, 12, e(F_2)), ref_drug_p[1,1]) < 1e-10) (reldif(Ftail(3*e(gg1), 12*e(gg1), e(F_2)), ref_drug_p[1,3]) < 1e-10) (reldif(Ftail(3*e(box1), 12*e(box1), e(F_2)), ref_drug_p[1,4]) < 1e-10)
matrix list e(Srep)
* The temporaries are gone, on success and on failure.
display c(k)
* Replays show the posted tables; a sequential replay computes them.
_reg_to_anova
_reg_to_anova, sequential
* A fit without repeated() shows no repeated-measures tables.
quietly _regress y i.subject i.drug, AnovaExtras
quietly _reg_to_anova, buildit
_reg_to_anova
display "[`e(repvars)'] [`e(N_bse)']"
* A weight of 0 or below takes its observation out of the analysis and of
* e(sample): the results of the data without it (the fit keeps an
* iweight of -1, so that observation is in the sample until then).
preserve
quietly set obs 21
quietly replace subject = 5 in 21
quietly replace drug = 2 in 21
quietly replace y = 100 in 21
foreach v in 0 -1 {
    generate w = cond(_n == 21, `v', 1)
    quietly _regress y i.subject i.drug [iw=w], AnovaExtras
    quietly count if e(sample)
    display "fit " r(N)
    quietly _reg_to_anova [iw=w], buildit repeated(drug)
    display (mreldif(e(Srep), ref_drug_S) < 1e-12) (reldif(e(gg1), ref_drug_eps[1,1]) < 1e-12) " " e(N_bse)
    count if e(sample)
    drop w
}
restore
* fweight 3 on subject 2 gives the covariance of the data with its
* observations written out three times.
preserve
generate f = cond(subject == 2, 3, 1)
quietly _regress y i.subject i.drug [fw=f], AnovaExtras
quietly _reg_to_anova [fw=f], buildit repeated(drug)
matrix S3 = e(Srep)
scalar g3 = e(gg1)
* Without a weight of its own the analysis takes the fit's.
quietly _regress y i.subject i.drug [fw=f], AnovaExtras
quietly _reg_to_anova, buildit repeated(drug)
display (mreldif(S3, e(Srep)) < 1e-12) (reldif(g3, e(gg1)) < 1e-12)
quietly expand f
quietly bysort subject drug: generate k = _n
quietly replace subject = subject + 10*k
quietly _regress y i.subject i.drug, AnovaExtras
quietly _reg_to_anova, buildit repeated(drug)
display (mreldif(S3, e(Srep)) < 1e-12) (reldif(g3, e(gg1)) < 1e-12)
restore
* Subject 5 lacks drug 4: it leaves the covariance; with no complete
* subject e(Srep) holds zeros and gg and hf are missing.
preserve
quietly drop if subject == 5 & drug == 4
quietly _regress y i.subject i.drug, AnovaExtras
quietly _reg_to_anova, buildit repeated(drug)
matrix list e(Srep)
quietly drop if drug == 4 & subject < 5
quietly replace drug = 4 if subject == 1 & drug == 3
quietly _regress y i.subject i.drug, AnovaExtras
_reg_to_anova, buildit repeated(drug)
display e(gg1) " " e(hf1) " " e(box1)
matrix list e(Srep)
restore
* Weights that change within a subject, also in an incomplete one, and
* when the weight is the fit's.
preserve
generate w = cond(_n == 2, 2, 1)
quietly _regress y i.subject i.drug [fw=w], AnovaExtras
_reg_to_anova [fw=w], buildit repeated(drug)
quietly _regress y i.subject i.drug [fw=w], AnovaExtras
_reg_to_anova, buildit repeated(drug)
quietly drop if _n == 20
quietly replace w = cond(_n == 18, 2, 1)
quietly _regress y i.subject i.drug [fw=w], AnovaExtras
_reg_to_anova [fw=w], buildit repeated(drug)
restore
* The same in the second of two incomplete subjects at the end of the
* sample, whatever the first holds.
preserve
quietly drop if (subject == 4 & drug > 1) | (subject == 5 & (drug == 1 | drug == 4))
generate w = cond(subject == 5 & drug == 3, 2, 1)
quietly _regress y i.subject i.drug [fw=w], AnovaExtras
_reg_to_anova [fw=w], buildit repeated(drug)
restore
* N_bse counts the levels of the error term that the fit holds with a
* non-zero sum of weights, whatever part of them the analysis uses: a range
* keeps the fit's five subjects (df_bse 4); iweights summing to zero over
* subject 5 leave it out of the fit (4 levels, 3 df).
preserve
generate w = cond(subject == 5 & drug == 4, -3, 1)
quietly _regress y i.subject i.drug, AnovaExtras
quietly _reg_to_anova in 1/16, buildit repeated(drug)
display e(N_bse) " " e(df_bse)
quietly _regress y i.subject i.drug [iw=w], AnovaExtras
quietly _reg_to_anova [iw=w], buildit repeated(drug)
display e(N_bse) " " e(df_bse)
restore
* Two subjects and two levels: df_bse equals R gg, so the Huynh-Feldt
* quotient has no value and hf is missing.
preserve
quietly keep if subject <= 2 & drug <= 2
quietly _regress y i.subject i.drug, AnovaExtras
quietly _reg_to_anova, buildit repeated(drug)
display e(gg1) " " e(hf1) " " e(box1) " " e(df_bse)
restore
* Two subjects and three levels: the covariance has rank one, so the
* Greenhouse-Geisser epsilon is 1/2 exactly, its lower bound; rounding
* must not leave it missing. Each row is y of subject 1, then subject 2.
preserve
quietly keep if subject <= 2 & drug <= 3
foreach ys in "18 -6 -1 -40 -18 55" "32 12 14 10 11 14" "-13 7 16 -3 -22 39" "-1 -10 31 12 5 -36" {
    forvalues k = 1/6 {
        quietly replace y = real(word("`ys'", `k')) in `k'
    }
    quietly _regress y i.subject i.drug, AnovaExtras
    quietly _reg_to_anova, buildit repeated(drug)
    display "`ys': " e(gg1) " " e(box1)
}
restore
* The refusals; each failure clears the fit, so each one starts from
* _regress.
generate x = y / 10
quietly _regress y i.subject i.drug c.x, AnovaExtras
_reg_to_anova, buildit repeated(drug drug)
quietly _regress y i.subject i.drug c.x, AnovaExtras
_reg_to_anova, buildit repeated(x)
quietly _regress y i.subject i.drug, AnovaExtras
_reg_to_anova, buildit repeated(x)
quietly _regress y i.subject i.drug [aw=x], AnovaExtras
_reg_to_anova [aw=x], buildit repeated(drug)
foreach o in "bse(subject)" "bseunit(subject)" "grouping(subject)" "repeated(drug) bse(subject drug)" "repeated(drug) bse(subject#)" "repeated(drug) bse(subject#drug)" "repeated(drug) bse(nosuch)" "repeated(subject drug y x w)" {
    quietly _regress y i.subject i.drug, AnovaExtras
    capture noisily _reg_to_anova, buildit `o'
    display "rc " _rc
}
display c(k)
quietly _regress y i.drug, AnovaExtras
_reg_to_anova, buildit repeated(drug)
* A subject holding one pattern twice.
preserve
quietly expand 2 in 1
quietly _regress y i.subject i.drug, AnovaExtras
_reg_to_anova, buildit repeated(drug)
restore
* Within factors a (2) x b (3), 5 subjects: three subsets.
drop _all
quietly input subject a b y
 1 1 1 15
 1 1 2 22
 1 1 3 29
 1 2 1 18
 1 2 2 25
 1 2 3 35
 2 1 1 12
 2 1 2 17
 2 1 3 28
 2 2 1 13
 2 2 2 22
 2 2 3 28
 3 1 1 8
 3 1 2 15
 3 1 3 22
 3 2 1 10
 3 2 2 22
 3 2 3 29
 4 1 1 9
 4 1 2 13
 4 1 3 29
 4 2 1 16
 4 2 2 22
 4 2 3 32
 5 1 1 18
 5 1 2 20
 5 1 3 32
 5 2 1 17
 5 2 2 22
 5 2 3 36
end
quietly _regress y i.subject i.a i.b i.a#i.b, AnovaExtras
_reg_to_anova, buildit repeated(a b)
display (mreldif(e(Srep), ref_ab_S) < 1e-12) " " e(repvar1) "," e(repvar2) "," e(repvar3) "," e(repvars)
forvalues k = 1/3 {
    display `k' " " (reldif(e(gg`k'), ref_ab_eps[`k',1]) < 1e-10) (reldif(e(hf`k'), ref_ab_eps[`k',2]) < 1e-10) (reldif(e(box`k'), ref_ab_eps[`k',3]) < 1e-12)
}
* Without a#b the subset {a b} is not tested: nothing is posted for it.
quietly _regress y i.subject i.a i.b, AnovaExtras
quietly _reg_to_anova, buildit repeated(a b)
display e(repvar1) "," e(repvar2) "," "`e(repvar3)'" "," (e(gg3) == .)
* Without b the subset {b} has no term of its own: {a b} is posted as #2.
quietly _regress y i.subject i.a i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit repeated(a b)
display e(repvar1) "," e(repvar2) "," (reldif(e(gg2), ref_ab_eps[3,1]) < 1e-10)
* a#b only as an error term: the subset {a b} is not tested.
quietly _regress y i.subject i.a / i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit repeated(a b) bse(subject)
display e(repvar1) "," "`e(repvar2)'"
* group / subject|group time group#time with repeated(time).
drop _all
quietly input group subject time y
 1 1 1 14
 1 1 2 13
 1 1 3 18
 1 2 1 10
 1 2 2 17
 1 2 3 21
 1 3 1 13
 1 3 2 12
 1 3 3 20
 1 4 1 13
 1 4 2 15
 1 4 3 24
 2 1 1 14
 2 1 2 28
 2 1 3 30
 2 2 1 15
 2 2 2 17
 2 2 3 32
 2 3 1 15
 2 3 2 23
 2 3 3 35
 2 4 1 24
 2 4 2 25
 2 4 3 39
end
quietly _regress y i.group / i.subject|i.group i.time i.group#i.time, AnovaExtras
_reg_to_anova, buildit repeated(time)
display (mreldif(e(Srep), ref_nest_S) < 1e-12) (reldif(e(gg1), ref_nest_eps[1,1]) < 1e-10) (reldif(e(hf1), ref_nest_eps[1,2]) < 1e-10) " " e(N_bse) " " e(df_bse)
display (reldif(Ftail(2*e(gg1), 12*e(gg1), e(F_3)), ref_nest_p[1,3]) < 1e-10) (reldif(Ftail(2*e(gg1), 12*e(gg1), e(F_4)), ref_nest_p[2,3]) < 1e-10) (reldif(Ftail(2*e(box1), 12*e(box1), e(F_4)), ref_nest_p[2,4]) < 1e-10)
matrix S1 = e(Srep)
quietly _regress y i.group / i.subject|i.group i.time i.group#i.time, AnovaExtras
_reg_to_anova, buildit repeated(time) grouping(group)
display (mreldif(S1, e(Srep)) == 0)
quietly _regress y i.group / i.subject|i.group i.time i.group#i.time, AnovaExtras
quietly _reg_to_anova, buildit repeated(time) bse(group|subject) bseunit(subject)
display (mreldif(S1, e(Srep)) == 0) " " e(N_bse)
* A within-subject covariate far from zero: the epsilons come from the
* repeated measures alone and Box's from the df of time, which the
* covariate leaves at 2 however far it is shifted.
generate double x = 0
foreach s in 0 1e4 1e7 {
    quietly replace x = mod(_n * 7, 11) / 10 + `s'
    quietly _regress y i.group / i.subject|i.group i.time i.group#i.time c.x, AnovaExtras
    quietly _reg_to_anova, buildit repeated(time)
    display "`s': " (mreldif(e(Srep), ref_nest_S) < 1e-12) (reldif(e(gg1), ref_nest_eps[1,1]) < 1e-10) (reldif(e(hf1), ref_nest_eps[1,2]) < 1e-10) " " e(box1) " " e(df_3) " " e(N_bse) " " e(df_bse)
}
drop x
* Subjects and groups are told apart by numeric values: a string
* bseunit() or grouping() variable is refused.
generate str2 sid = "s" + string(subject)
generate str2 gs = "g" + string(group)
foreach o in "bse(group) bseunit(sid)" "grouping(gs)" {
    quietly _regress y i.group / i.subject|i.group i.time i.group#i.time, AnovaExtras
    capture noisily quietly _reg_to_anova, buildit repeated(time) `o'
    display "rc " _rc
}
drop sid gs
* Without the groups: bse(subject) on a subject number that runs over
* both groups pools nothing.
quietly replace subject = subject + 4*(group == 2)
quietly _regress y i.subject i.time, AnovaExtras
_reg_to_anova, buildit repeated(time)
