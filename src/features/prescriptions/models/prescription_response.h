#pragma once

// A prescription kept on the server for one customer: an image or a PDF file with an optional doctor's
// name and notes. Counter uploads carry the source "POS" and, once linked, their invoice's number.

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvora {

struct PrescriptionResponse {
    QString id;
    QString customerName;
    QString doctorName;
    QString imageUrl; // an absolute address, or a path on the server
    QString fileName;    // the uploaded file's name, when the server gives it
    QString contentType; // the file's type, when the server gives it
    QString notes;
    std::optional<QString> invoiceNumber;
    QString uploadSource = QStringLiteral("Direct");
    QDateTime uploadedAt;

    // Every member may be missing: texts read as text (null and absent ""), `uploadedAt` from
    // `uploadedAt`, else `createdAt`, else the clock's present moment.
    static PrescriptionResponse fromJson(const json& j);

    bool isFromPOS() const { return uploadSource == QLatin1String("POS"); }
    // The file is a PDF: the address itself ends in ".pdf", in any letter case (a query after it does
    // not), or the record says so by its file's name or type. An address of the file's own route
    // ("/api/prescription/<id>/file") names no type, and a PDF read as an image shows as a broken one.
    bool isPdf() const;
    // The notes without a leading counter tag "[POS]" and the blanks after it.
    QString notesWithoutTag() const;
};

// The address of a prescription's file: empty for none; an absolute http(s) address as it is; a path
// joined to the base URL with exactly one "/".
QString resolvePrescriptionImageUrl(const QString& baseUrl, const QString& imageUrl);

} // namespace kelvora
