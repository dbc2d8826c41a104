* Java code creates, fills and names matrices; matrix list shows the same
javacall com.korva.test.MatrixCalls make, classpath(korva-test.jar)
matrix list A
matrix list B
javacall com.korva.test.MatrixCalls show, classpath(korva-test.jar) args(A)
javacall com.korva.test.MatrixCalls show, classpath(korva-test.jar) args(B)
* a symmetric matrix to full storage, same contents
javacall com.korva.test.MatrixCalls full, classpath(korva-test.jar)
matrix list A
javacall com.korva.test.MatrixCalls show, classpath(korva-test.jar) args(A)
* matrices made by commands, and one that is not there
matrix C = (1,2\3,4)
matrix rownames C = a b
javacall com.korva.test.MatrixCalls show, classpath(korva-test.jar) args(C)
javacall com.korva.test.MatrixCalls show, classpath(korva-test.jar) args(nosuch)
