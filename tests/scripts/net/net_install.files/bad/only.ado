program only
end
