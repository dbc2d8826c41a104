* Java code that tries to end the program through javacall: System.exit
* and Runtime.halt are refused, the call fails with 5100 and says which,
* and the session and its data go on. Code that catches the refusal goes
* on too (no shutdown hook has run, and the runtime still takes hooks), an
* exit through reflection is refused as well, and an exit from a thread of
* its own ends only that thread.
set obs 3
gen x = _n * 2
_datasignature
javacall com.korva.test.ExitCalls quit, classpath(korva-test.jar) args(3)
javacall com.korva.test.ExitCalls halt, classpath(korva-test.jar) args(9)
javacall com.korva.test.ExitCalls caught, classpath(korva-test.jar)
javacall com.korva.test.ExitCalls hooked, classpath(korva-test.jar)
javacall com.korva.test.ExitCalls reflected, classpath(korva-test.jar)
javacall com.korva.test.ExitCalls thread, classpath(korva-test.jar)
* the documents' Java goes on as before
kavu: d = _docx_new(); d >= 0; _docx_close(d)
_datasignature
summarize x
