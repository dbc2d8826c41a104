* A number stored into a frame's byte, int, long and float variables (a
* frame's types never change) and read back: each bound of the storage
* rules, the missing codes, NaN and the infinities.
javacall com.korva.test.Probe values, classpath(korva-test.jar) args("DataFrame.allocate f" "DataFrame.addVarByte f b" "DataFrame.addVarInt f i" "DataFrame.addVarLong f l" "DataFrame.addVarFloat f fl" "DataFrame.setObsTotal f 1")
foreach x in 100.9 101 -127.9 -128 32740 32741 -32767 -32768 2147483620.9 2147483621 -2147483647 -2147483648 .a .z nan inf -inf 1e-200 5.9e-39 1.7014117e38 1.7014118e38 {
    quietly javacall com.korva.test.Probe values, classpath(korva-test.jar) args("DataFrame.storeNum f 1 1 `x'" "DataFrame.storeNum f 2 1 `x'" "DataFrame.storeNum f 3 1 `x'" "DataFrame.storeNum f 4 1 `x'")
    di "`x' ->" _c
    javacall com.korva.test.Probe values, classpath(korva-test.jar) args("DataFrame.getNum f 1 1" "DataFrame.getNum f 2 1" "DataFrame.getNum f 3 1" "DataFrame.getNum f 4 1")
}
