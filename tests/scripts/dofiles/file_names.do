do "sub dir/my file" z
do `"sub dir/my file.do"' y
run "sub dir/my file.do", nostop
do two.parts
do two
do ""
