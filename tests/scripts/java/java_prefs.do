* Java code reads and saves settings, looks up interface texts, gets the
* network settings and reaches the interface tools (no windows here)
set httpproxyhost proxy.example
set httpproxyport 3128
javacall com.korva.test.PrefCalls run, classpath(korva-test.jar)
