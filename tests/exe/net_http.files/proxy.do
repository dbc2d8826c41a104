set httpproxy on
set httpproxyhost
copy http://127.0.0.1:PORT/empty-proxy x.txt
set httpproxyhost 127.0.0.1
set httpproxyport PORT
set httpproxyauth on
set httpproxyuser u
set httpproxypw p
copy http://www.korva.example/a.txt proxied.txt
copy http://www.korva.example/nosuch.txt nosuch.txt
* The maker's site and news come through the proxy.
net
news
_renamefile root/news/news.kmcl root/news/old.kmcl
news
set httpproxyauth off
set httpproxy off
