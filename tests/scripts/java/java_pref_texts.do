* Saved settings and interface texts that Java code reads back: a value
* holding quotes, line ends, "=", brackets, "#", backslashes, tabs and
* blanks at either end comes back as it was written, under a name and a
* section holding the same; a text longer than the 5,400-byte result (5,399
* bytes and its end) ends on its last whole character.
set linesize 120
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("util.Preference.setSavedPref S q a\u0022b'\u0060c\u000a\u000dd=e\u005bf\u005d#g\u005ch\u0009\s" "util.Preference.getSavedPref S q d" "util.Preference.setSavedPref S \u0023n=\u005dx\u000ay v" "util.Preference.getSavedPref S \u0023n=\u005dx\u000ay d" "util.Preference.getSavedPref S \u0023n d" "util.Preference.setSavedPref S\u005cT\u005dU\u000aV n w" "util.Preference.getSavedPref S\u005cT\u005dU\u000aV n d" "util.Preference.setSavedPref S sp \s\sx\s\s" "util.Preference.getSavedPref S sp d")
* 5,399 bytes fit whole; a longer text ends on its last whole character
javacall com.korva.test.Probe tails, classpath(korva-test.jar) args("util.Preference.setSavedPref S u xrep(é,2699)" "util.Preference.getSavedPref S u d" "util.Preference.setSavedPref S u rep(é,3000)" "util.Preference.getSavedPref S u d" "util.Preference.getSavedPref S nosuch rep(é,3000)" "util.Preference.setSavedPref S u rep(😀,1500)" "util.Preference.getSavedPref S u d" "com.korva.Resource.getResource ui_ex rep(é,3000)")
