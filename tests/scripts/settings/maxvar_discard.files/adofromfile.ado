program define adofromfile
  display "loaded from its file"
end
