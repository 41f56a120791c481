#pragma once

#include <QCoro/QCoroTask>

#include <QString>

namespace kelvora {

// Shrinks a prescription photo before upload: a smaller JPEG copy in the temporary folder when one can
// be made, else the file itself. Never fails. The work runs off the UI thread.
class ImageCompressor {
public:
    // copyKey names the copy (the prescription's queue id), so two different files that share a name
    // never share a copy; empty: the file's own name.
    static QCoro::Task<QString> compress(QString path, QString copyKey = {});

    // The same work, done on the calling thread.
    static QString compressNow(const QString& path, const QString& copyKey = {});

    static QString formatBytes(qint64 bytes);

    static constexpr qint64 kSmallEnough = 512000;
};

} // namespace kelvora
