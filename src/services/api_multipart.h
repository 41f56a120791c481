#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class QHttpMultiPart;
class QObject;

namespace kelvora {

// One part of a multipart/form-data body: a plain field, or a file when `fileName` is set.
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

// Makes the parts of an upload. It is called for every send, so a request repeated after a token
// refresh gets a fresh body (a multipart body can be sent only once).
using MultipartBuilder = std::function<std::vector<MultipartPart>()>;

// The body for QNetworkAccessManager, owned by `parent`. Names and file names are quoted with their
// quotes, backslashes and line breaks escaped, so they cannot add header lines of their own.
QHttpMultiPart* buildMultipart(const std::vector<MultipartPart>& parts, QObject* parent);

} // namespace kelvora
