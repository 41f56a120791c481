/*
 * Turns a list of parts into one Qt multipart/form-data body, held in memory.
 */
#include "services/api_multipart.h"

#include <QHttpMultiPart>
#include <QNetworkRequest>

namespace kelvora {

namespace {

QByteArray quoted(const QString& text)
{
    QByteArray out = text.toUtf8();
    // Backslashes go first, or those added before quotes would be doubled: a"b becomes a\"b. A raw
    // line break would end the header line, so it is percent-encoded.
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

} // namespace

QHttpMultiPart* buildMultipart(const std::vector<MultipartPart>& parts, QObject* parent)
{
    // The parent deletes the result; with a null parent the caller must.
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType, parent);
    for (const MultipartPart& part : parts) {
        QHttpPart httpPart;
        QByteArray disposition = "form-data; name=" + quoted(part.name);
        // Without a file name the part is a plain field and its contentType is ignored.
        if (!part.fileName.isEmpty()) {
            disposition += "; filename=" + quoted(part.fileName);
            const QString type = part.contentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                            : part.contentType;
            httpPart.setHeader(QNetworkRequest::ContentTypeHeader, type.toLatin1());
        }
        httpPart.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        httpPart.setBody(part.data);
        multi->append(httpPart);
    }
    return multi;
}

} // namespace kelvora
