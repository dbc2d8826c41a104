* The progress of a download made in Java, as the Results show it while
* debugging: the amount done out of the total, then "...done" when both
* agree; a total that is not above 0 shows only the current folder. Amounts
* beyond any file size keep their ratio, and one that is no number shows no
* progress.
set debug on
javacall com.korva.test.Probe values, classpath(korva-test.jar) args("com.korva.KrUrlExtender.status_show_percent 0 0" "com.korva.KrUrlExtender.status_show_percent 0 100" "com.korva.KrUrlExtender.status_show_percent 25 100" "com.korva.KrUrlExtender.status_show_percent 100 100")
javacall com.korva.test.Probe values, classpath(korva-test.jar) args("com.korva.KrUrlExtender.status_show_percent 0 1e300" "com.korva.KrUrlExtender.status_show_percent 5e299 1e300" "com.korva.KrUrlExtender.status_show_percent 1e300 1e300")
javacall com.korva.test.Probe values, classpath(korva-test.jar) args("com.korva.KrUrlExtender.status_show_percent 0 inf" "com.korva.KrUrlExtender.status_show_percent nan 10" "com.korva.KrUrlExtender.status_show_percent nan nan" "com.korva.KrUrlExtender.status_show_percent 5 -1")
