#pragma once

#include "core/background_jobs.h"
#include "core/json_readers.h"
#include "core/result.h"
#include "services/pdf/pdf_error.h"
#include "services/pdf/text_style.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

namespace kelvora {

// Runs a document builder on the application's worker pool (never Qt's global one, which paints) and awaits its bytes. The fonts are registered on the
// calling thread first; a PdfError, a value of the wrong kind in the maps (JsonKindError) or any other
// exception of the builder becomes a Failure.
template <typename Build>
QCoro::Task<Result<QByteArray>> buildDocumentOffThread(Build build)
{
    try {
        ensurePdfFontsLoaded();
    } catch (const PdfError& e) {
        co_return Failure(e.message());
    }
    auto run = [build = std::move(build)]() -> Result<QByteArray> {
        try {
            return Success<QByteArray>{build()};
        } catch (const PdfError& e) {
            return Failure(e.message());
        } catch (const JsonKindError& e) {
            return Failure(QStringLiteral("The value of \"%1\" is not %2").arg(qs(e.key()), qs(e.kind())));
        } catch (const std::exception& e) {
            return Failure(QString::fromUtf8(e.what()));
        }
    };
    QCoro::Task<Result<QByteArray>> building = inBackground(std::move(run));
    co_return co_await std::move(building);
}

} // namespace kelvora
