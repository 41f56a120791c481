#pragma once

// A finished PDF shown or printed as it will come out: its pages as images (the invoice preview) and
// the system print dialog over it. Both go through the PDF module, loaded the first time a document is
// shown.

#include "core/result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>

class QWidget;

namespace kelvora {

// The pages of `pdf` at `pixelsPerPoint` pixels per PDF point, drawn on the calling thread.
Result<QList<QImage>> renderPdfPagesBlocking(const QByteArray& pdf, double pixelsPerPoint);
// The same, drawn off the UI thread (backgroundPool) and awaited.
QCoro::Task<Result<QList<QImage>>> renderPdfPages(QByteArray pdf, double pixelsPerPoint);

// Outcome of the system print dialog.
enum class SystemPrint { Printed, TurnedDown };
// The system print dialog over parent for the document `jobName`; the pages of `pdf` drawn at the
// printer's resolution when the user prints. A Failure when the document or the printer fails.
Result<SystemPrint> printPdfWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName);

} // namespace kelvora
