/*
 * Cuts a form body into parts by searching for the boundary text named in the Content-Type header,
 * copying each part's headers and bytes out of the body. The lookup by name then returns a pointer
 * into the caller's vector, so it lasts only while that vector is alive and unchanged.
 */
#include "core/multipart.h"

#include <QRegularExpression>

namespace kelvora::server {

std::vector<MultipartPart> multipartParts(const Request& request)
{
    const QByteArray type = request.header("Content-Type");
    static const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = boundaryPattern.match(QString::fromLatin1(type));
    if (!type.startsWith("multipart/form-data") || !match.hasMatch())
        return {};
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    std::vector<MultipartPart> parts;
    qsizetype pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (request.body.mid(pos, 2) == "--")
            break;
        if (request.body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headerEnd = request.body.indexOf("\r\n\r\n", pos);
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, pos);
        // A part with no blank line after its headers, or with no delimiter after it, ends the
        // scan; the parts read before it are still returned.
        if (headerEnd < 0 || next < 0 || headerEnd > next)
            break;
        MultipartPart part;
        for (const QByteArray& line : request.body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.toLower().startsWith("content-disposition:")) {
                // The \b keeps this pattern from matching the tail of filename=.
                static const QRegularExpression name(QStringLiteral("\\bname=\"([^\"]*)\""));
                static const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
                const QString text = QString::fromUtf8(header);
                part.name = name.match(text).captured(1);
                part.fileName = file.match(text).captured(1);
            } else if (header.toLower().startsWith("content-type:")) {
                part.contentType = header.mid(13).trimmed();
            }
        }
        part.data = request.body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.push_back(std::move(part));
        // Steps over the CRLF so that pos stands on the delimiter itself, as the top of the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

const MultipartPart* findPart(const std::vector<MultipartPart>& parts, const QString& name)
{
    for (const MultipartPart& part : parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

}  // namespace kelvora::server
