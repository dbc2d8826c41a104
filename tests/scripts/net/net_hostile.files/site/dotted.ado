program dotted
end
