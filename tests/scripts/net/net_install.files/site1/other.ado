program other
end
