* the matsize messages show the setting in force
capture noisily error 908
set matsize 500
capture noisily error 908
capture noisily error 146
set matsize 400
capture noisily error 146
