* Java code reads Kavu globals: sizes, element types, elements and whole
* contents (complex parts interleaved); a global without rows gives an
* empty array; other types and absent names give null, "." or ""
kavu: R = (1,2,3 \ 4,5,6)
kavu: Z = (1+7i, 2+8i, 3+9i \ 4+10i, 5+11i, 6+12i)
kavu: S = ("a", "b" \ "€uro 😀", "")
kavu: E = J(0, 3, .)
kavu: P = &R
javacall com.korva.test.KavuCalls show, classpath(korva-test.jar) args(R Z S E P nosuch)
