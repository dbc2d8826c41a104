net from http://127.0.0.1:PORT/site
net describe mypkg
net install mypkg
net get mypkg
ado
net install mypkg
net from http://127.0.0.1:PORT/nosite
net search regression robust, engine(http://127.0.0.1:PORT)
net search nothing, or errnone engine(http://127.0.0.1:PORT)
net search nothing, or engine(http://127.0.0.1:PORT)
net search broken, engine(http://127.0.0.1:PORT)
net search a + b, engine(http://127.0.0.1:PORT)
net search café x.y_z, filenames nobulletin engine(http://127.0.0.1:PORT)
net search regression robust, tocpkg toc
net search regression, everywhere filenames
net search regression, filenames toc
net search, engine(http://127.0.0.1:PORT)
