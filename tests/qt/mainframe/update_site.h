// A local update site for the desktop's update tests: the ado files
// offered at a level after the installation's, so that update finds
// something to do without the network.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

inline bool update_site_write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The site's date files in the folder site; false when one cannot be made.
inline bool update_site_make(const QTemporaryDir &site)
{
    return site.isValid() && update_site_write(site.filePath("korva.upd"), "1510 upd/\n") &&
           update_site_write(site.filePath("upd/ado/update"), "10 Mar 2099\n") &&
           update_site_write(site.filePath("upd/ado/contents"), "");
}
