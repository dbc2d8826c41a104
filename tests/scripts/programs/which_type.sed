s|^/.*/test_plugins/|PLUGINS/|
