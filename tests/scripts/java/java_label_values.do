* Values and texts that Java code hands to the value labels: the values a
* label can carry are the plain integer keys (-2147483647 to 2147483620), as
* for label define; any other int is refused when set (198) and has no
* label. Texts come back as they were given.
set linesize 120
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("ValueLabel.setLabelValue L -2147483647 low" "ValueLabel.setLabelValue L 2147483620 high" "ValueLabel.setLabelValue L 2147483621 dot" "ValueLabel.setLabelValue L 2147483622 dota" "ValueLabel.setLabelValue L 2147483647 max" "ValueLabel.setLabelValue L -2147483648 min" "ValueLabel.setLabelValue H 2147483647 max" "ValueLabel.getNames" "ValueLabel.getValues L" "ValueLabel.getLabels L")
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("ValueLabel.getLabel L 2147483647" "ValueLabel.getLabel L -2147483648" "ValueLabel.removeLabelValue L 2147483647" "ValueLabel.removeLabelValue L -2147483648" "ValueLabel.getLabel L 2147483620" "ValueLabel.getValues L")
label list
* quotes and a line end come back as given; a long text keeps 32,000 bytes
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("ValueLabel.setLabelValue T 1 a\u0022b\u000ac'\u0060d\u0024x" "ValueLabel.getLabel T 1" "ValueLabel.setLabelValue T 2 rep(é,20000)" "ValueLabel.getLabel T 2" "ValueLabel.getLabels T")
* a text longer than a label holds (32,000 bytes) is cut on a character by
* every writer of labels, so that a dataset saved with it loads it back
clear
set obs 1
gen v = 1
local long = "a" + 20000 * "é"
label define C 1 "`long'"
kavu: kr_vlmodify("K", 1, "a" + 20000 * "é")
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("ValueLabel.setLabelValue J 1 arep(é,20000)")
foreach s in C K J {
  local t : label `s' 1
  di "`s': " strlen(`"`t'"') " bytes, " ustrinvalidcnt(`"`t'"') " invalid"
}
label values v J
save long_label, replace
use long_label, clear
label dir
