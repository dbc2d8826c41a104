* Labels after _manova: the constraint display of the Wald tests names the
* columns by equation and design column, the MANOVA table abbreviates long
* names and breaks long interactions over lines, and a model without terms
* fits the means alone.
quietly input g y1 y2 alongvariablename3 grpbbbbb grpccccc
1 2.0 5.0 1 1 1
1 3.0 4.5 2 2 1
1 2.5 6.0 1 1 2
1 4.0 5.5 2 2 2
2 6.0 5.0 1 1 1
2 7.5 6.5 2 2 1
2 6.5 4.0 1 1 2
2 7.0 5.5 2 2 2
3 9.0 7.0 1 2 1
3 10.5 6.0 2 1 1
3 11.0 8.5 1 2 2
3 9.5 7.5 2 1 2
end
quietly _manova y1 y2 = i.g
_anovatest [y1]2.g = [y1]3.g
_anovatest [y2]2.g = 0, notest
* The table: a long name abbreviated, a three-way interaction on two lines.
_manova y1 y2 = i.alongvariablename3 i.grpbbbbb#i.grpccccc#i.alongvariablename3
* Without terms: the means, no tests, a table of the residual and total.
_manova y1 y2 =
display e(N) " " e(k) " " e(df_m) " " e(df_r) " `e(indepvars)'"
matrix list e(B)
* Neither a term nor the constant.
_manova y1 y2 = , noconstant
