#pragma once

#include <QByteArray>
#include <QString>

namespace kelvora {

// One part of a multipart/form-data body: a plain field, or a file when `fileName` is set. Names and file
// names are sent quoted, with their quotes, backslashes and line breaks escaped, so they cannot add
// header lines of their own.
struct MultipartPart {
    QString name;
    QByteArray data;
    QString fileName;
    QString contentType; // for files; "application/octet-stream" when empty

    static MultipartPart field(QString name, const QString& value)
    {
        return MultipartPart{std::move(name), value.toUtf8(), {}, {}};
    }
    static MultipartPart file(QString name, QByteArray bytes, QString fileName, QString contentType = {})
    {
        return MultipartPart{std::move(name), std::move(bytes), std::move(fileName), std::move(contentType)};
    }
};

} // namespace kelvora
