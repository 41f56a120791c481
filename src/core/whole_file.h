#pragma once

// A whole file read into memory, off the UI thread: an upload's bytes before they are sent.

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace kelvora {

struct WholeFile {
    QByteArray bytes;
    QString error; // empty when read; else "cannot open <path>: <reason>" or "cannot read ..."

    bool ok() const { return error.isEmpty(); }
};

// Reads the file where it is called.
WholeFile readWholeFile(const QString& path);
// Reads it on the background pool and awaits it.
QCoro::Task<WholeFile> readWholeFileInBackground(QString path);

} // namespace kelvora
