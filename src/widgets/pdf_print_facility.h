#pragma once

// The system print dialog for a document under a job name, behind a small interface so that tests take
// the job and the document's PDF without a dialog.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "services/pdf/paged_document.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace kelvora {

class PdfPrintFacility {
public:
    virtual ~PdfPrintFacility() = default;
    // Shows the print dialog over `parent`, awaited until it has closed; a Failure when the document or
    // the printer failed (turning the dialog down, or its going with `parent`, is no failure). The
    // caller may be gone when it resumes: it takes a Guarded before.
    virtual QCoro::Task<Result<void>> print(PagedDocument document, QString jobName, QWidget* parent) = 0;
};

// printWithDialog (the PDF module).
class SystemPdfPrintFacility : public PdfPrintFacility {
public:
    QCoro::Task<Result<void>> print(PagedDocument document, QString jobName, QWidget* parent) override;
};

inline const Provider<PdfPrintFacility> pdfPrintFacilityProvider{
    QStringLiteral("pdfPrintFacility"),
    [](Ref&) -> std::unique_ptr<PdfPrintFacility> { return std::make_unique<SystemPdfPrintFacility>(); }};

} // namespace kelvora
