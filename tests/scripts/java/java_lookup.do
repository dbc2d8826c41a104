* Names that Java code hands over: the Data class's lookup of a variable
* under an older version (abbreviations allowed).
set linesize 120
set obs 1
gen price = 1
gen weight = 2
gen pr = 3
* the number, or minus the code of the failure (198 an invalid name, 111
* an ambiguous or unknown one); the debug setting decides only whether the
* failure's message is shown
version 14: javacall com.korva.test.Probe run, args("Data.getVarIndex pri" "Data.getVarIndex pr" "Data.getVarIndex w" "Data.getVarIndex p" "Data.getVarIndex nosuch" "Data.getVarIndex 1x")
set debug on
version 14: javacall com.korva.test.Probe run, args("Data.getVarIndex pri" "Data.getVarIndex p" "Data.getVarIndex nosuch" "Data.getVarIndex 1x")
set debug off
* under the current version only the exact name
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("Data.getVarIndex pri" "Data.getVarIndex p" "Data.getVarIndex pr")
clear
version 14: javacall com.korva.test.Probe run, args("Data.getVarIndex p")
