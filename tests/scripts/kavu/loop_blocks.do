* kavu ... end blocks inside loops run once per pass and see the loop's
* macros; their lines are Kavu code, so their braces do not close the loop.
foreach i in 1 2 {
kavu
x = `i'
x
end
}
forvalues i = 1/2 {
kavu:
y = `i' * 10
y
end
}
local j = 0
while `j' < 2 {
local ++j
kavu
printf("while pass %s\n", "`j'")
end
}
* Nested loops, and Kavu braces inside the block.
foreach a in 1 2 {
  forvalues b = 1/2 {
    quietly kavu:
    s = 0
    for (t = 1; t <= `b'; t++) {
        s = s + `a' * t
    }
    end
    kavu: printf("a=%s b=%s s=%g\n", "`a'", "`b'", s)
  }
}
* A block in a do-file run by a program that a loop calls.
program define runinner
  do inner.do `1'
end
forvalues n = 1/2 {
  runinner `n'
}
* A block in a branch that is not taken, and in a loop that makes no pass.
forvalues i = 1/2 {
  if `i' == 2 {
    kavu
    printf("taken at %s\n", "`i'")
    end
  }
}
if 0 {
  foreach i in 1 2 {
    kavu
    printf("never either\n")
    end
  }
}
forvalues i = 1(1)0 {
kavu
printf("never\n")
end
}
* An error in a colon block ends the block and the loop with its code.
forvalues i = 1/3 {
kavu:
z = `i'
z = undefined_name_here
printf("not reached\n")
end
display "not reached either"
}
* In a plain block an error is reported and the block goes on.
forvalues i = 1/2 {
kavu
zz = undefined_name_here
printf("pass %s goes on\n", "`i'")
end
}
display "done"
* Outside loops too, the lines of a block see the macros; a backslash keeps
* a dollar sign.
global kv_g 7
kavu
printf("%g %s\n", $kv_g, "\$kv_g")
end
* A line too long once its macros are expanded fails as a statement does.
local big = "x" * 400000
kavu
s = "`big'`big'"
printf("goes on\n")
end
