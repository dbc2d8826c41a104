program installed_name
end
