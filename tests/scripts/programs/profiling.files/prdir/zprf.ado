program define zprf
  zprfsub
  zprfsub
end
program define zprfsub
  display "sub"
end
