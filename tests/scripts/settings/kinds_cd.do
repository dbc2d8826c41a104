* pwd and cd: the folder shown is the one the system reports
pwd
cd sub
pwd
cd ..
chdir "sub"
cd
cd ..
cd ~/sub
cd ..
* refusals
cd nowhere
pwd again
cd sub extra
* a current folder that was deleted cannot be told
cd gone
shell rm marker.txt
shell rmdir ../gone
pwd
cd
cd ..
pwd
* the root folder keeps its slash
cd /
pwd
