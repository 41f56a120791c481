/*
 * Creates folders and files for one user, with a Unix set built on stat, mkdir, open and chmod,
 * and a plain Qt set for other systems. On Unix, makePrivateFile makes the folder first, then the
 * file, and ends with keepFilePrivate, which also corrects a file that was already there. The
 * chmod calls are made only on what the running user owns.
 */
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvora {

#ifdef Q_OS_UNIX

bool makePrivateFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Each missing component is made 0700 directly, so there is no moment at which it is open to others.
    QString built;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        built += u'/' + part;
        const QByteArray name = QFile::encodeName(built);
        struct stat existing {};
        // EEXIST is accepted because another process may create the folder between the stat and
        // the mkdir.
        if (::stat(name.constData(), &existing) != 0 && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // The loop accepts any name that exists, so this is where a regular file in the folder's place
    // is refused.
    if (::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if ((info.st_mode & 07777) != 0700 && info.st_uid == ::geteuid())
        ::chmod(name.constData(), 0700);
    return true;
}

void keepFilePrivate(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) != 0600 &&
        info.st_uid == ::geteuid())
        ::chmod(name.constData(), 0600);
}

bool makePrivateFile(const QString& file)
{
    if (!makePrivateFolder(QFileInfo(file).absolutePath()))
        return false;
    const QByteArray name = QFile::encodeName(file);
    // Without O_TRUNC an existing file keeps its content. The 0600 applies only to a file created
    // here.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    keepFilePrivate(file);
    return true;
}

bool keepOpenFilePrivate(QFileDevice& file)
{
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

#else

bool keepOpenFilePrivate(QFileDevice&) { return true; }

bool makePrivateFolder(const QString& folder) { return QDir().mkpath(folder); }

void keepFilePrivate(const QString&) {}

bool makePrivateFile(const QString& file)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QFile f(file);
    // Append keeps the content of a file that appears between the two tests.
    return f.exists() || f.open(QIODevice::WriteOnly | QIODevice::Append);
}

#endif

} // namespace kelvora
