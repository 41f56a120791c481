/*
 * Turns a server record into a prescription and derives from it what the screens show: whether the
 * file is a PDF, the notes free of their tag, and the file's full address. Nothing here keeps
 * state beyond one compiled pattern, so the functions can be called in any order.
 */
#include "features/prescriptions/models/prescription_response.h"

#include <QRegularExpression>

namespace kelvora {

PrescriptionResponse PrescriptionResponse::fromJson(const json& j)
{
    PrescriptionResponse p;
    p.id = readAnyText(j, "id");
    p.customerName = readAnyText(j, "customerName");
    p.doctorName = readAnyText(j, "doctorName");
    p.imageUrl = readAnyText(j, "imageUrl");
    p.fileName = readAnyText(j, "fileName");
    p.contentType = readAnyText(j, "contentType");
    p.notes = readAnyText(j, "notes");
    p.invoiceNumber = readOptAnyText(j, "invoiceNumber");
    p.uploadSource = readOptAnyText(j, "uploadSource").value_or(QStringLiteral("Direct"));
    // A record without a readable uploadedAt falls back to createdAt, and that reader in turn to
    // the present moment, so the date is filled in either way.
    if (auto at = readDateTime(j, "uploadedAt"))
        p.uploadedAt = *at;
    else
        p.uploadedAt = readDateTimeOrNow(j, "createdAt");
    return p;
}

bool PrescriptionResponse::isPdf() const
{
    const auto endsInPdf = [](const QString& text) { return text.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); };
    // Parameters after the type are cut off first: "application/pdf; x=1" becomes
    // "application/pdf" and still matches below.
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    return endsInPdf(imageUrl) || endsInPdf(fileName.trimmed())
           || type.compare(QLatin1String("application/pdf"), Qt::CaseInsensitive) == 0;
}

QString PrescriptionResponse::notesWithoutTag() const
{
    // Anchored at the start, so a "[POS]" further on in the notes stays.
    static const QRegularExpression tag(QStringLiteral("^\\[POS\\]\\s*"));
    QString shown = notes;
    return shown.remove(tag);
}

QString resolvePrescriptionImageUrl(const QString& baseUrl, const QString& imageUrl)
{
    if (imageUrl.isEmpty())
        return {};
    if (imageUrl.startsWith(QLatin1String("http://")) || imageUrl.startsWith(QLatin1String("https://")))
        return imageUrl;
    QString base = baseUrl;
    // Dropping the base's closing slash lets "base/" and "base" both give "base/a.png" for "a.png"
    // or "/a.png".
    if (base.endsWith(u'/'))
        base.chop(1);
    return imageUrl.startsWith(u'/') ? base + imageUrl : base + u'/' + imageUrl;
}

} // namespace kelvora
