* Names and arrays that Java code hands to the matrix writers: a name a
* command could not use makes no matrix, and names that are refused leave
* the matrix with the names it had
set linesize 120
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("Matrix.createMatrix 1bad 1 1 1 false" "Matrix.createMatrix a\sb 1 1 1 false" "Matrix.createMatrix '' 1 1 1 false" "Matrix.createMatrix r(x) 1 1 1 false" "Matrix.createMatrix rep(a,33) 1 1 1 false" "Matrix.createMatrix rep(a,32) 1 1 1 false" "Matrix.createMatrix _ok 1 1 1 false")
matrix dir
matrix drop _all
* the row or column names: one an element, all of them or none
matrix M = (1,2\3,4)
matrix rownames M = a b
matrix colnames M = x y
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("Matrix.setMatrixRowNames M list:p|null" "Matrix.setMatrixRowNames M list:null|null" "Matrix.setMatrixColNames M list:L.x|i.y" "Matrix.setMatrixColNames M list:u" "Matrix.getMatrixRowNames M" "Matrix.getMatrixColNames M")
matrix list M
matrix E = M \ M
matrix list E
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("Matrix.setMatrixRowNames M list:eq1:p|eq2:q" "Matrix.setMatrixColNames M list:L.x|1.y" "Matrix.getMatrixRowNames M")
matrix list M
* the writers work on global matrices by their plain name
program define mk, rclass
  matrix T = (1,2\3,4)
  return matrix R = T
end
mk
javacall com.korva.test.Probe run, classpath(korva-test.jar) args("Matrix.setMatrixRowNames r(R) list:a|b" "Matrix.setMatrixColNames r(R) list:a|b" "Matrix.getMatrixRowNames r(R)" "Matrix.getMatrixRow r(R)")
