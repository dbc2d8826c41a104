* Names that Java code hands over: the Data class's lookup of a variable
* under an older version (abbreviations allowed), and the name rule of the
* macros, scalars and matrices it stores.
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
* a name begins with an underscore or a letter of any script; a digit, a
* currency sign, a superscript or a pictograph first is refused (198 from a
* setter, nothing from a getter)
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("GlobalBase.setMacro _x v TYPE_GLOBAL visible" "GlobalBase.setMacro étal v TYPE_GLOBAL visible" "GlobalBase.setMacro Ωmega v TYPE_GLOBAL visible" "GlobalBase.setMacro 中文 v TYPE_GLOBAL visible" "GlobalBase.setMacro 1x v TYPE_GLOBAL visible" "GlobalBase.setMacro €x v TYPE_GLOBAL visible" "GlobalBase.setMacro ²x v TYPE_GLOBAL visible" "GlobalBase.setMacro 😀x v TYPE_GLOBAL visible" "GlobalBase.setMacro x€ v TYPE_GLOBAL visible")
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("GlobalBase.setScalar €s 1 TYPE_GLOBAL visible" "GlobalBase.setStringScalar €t t TYPE_GLOBAL" "GlobalBase.setMacro €r v TYPE_RRETURN visible" "GlobalBase.setScalar €e 1 TYPE_ERETURN visible" "GlobalBase.getMacro €x TYPE_GLOBAL" "GlobalBase.getMacro x€ TYPE_GLOBAL")
matrix m = (1, 2)
matrix €m = (1, 2)
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("Matrix.storeMatrixAt m 0 1 5" "Matrix.storeMatrixAt €m 0 1 5" "Matrix.storeMatrixAt ²m 0 1 5")
macro list _x étal Ωmega 中文 x€
scalar list
return list
matrix list m
