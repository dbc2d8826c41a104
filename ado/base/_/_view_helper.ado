* view hands what follows it to _view.
program _view_helper
	_view `0'
end
