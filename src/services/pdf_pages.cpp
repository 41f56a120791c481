#include "services/pdf_pages.h"

#include "core/background_jobs.h"
#include "core/module_loader.h"
#include "modules/pdf/pdf_module.h"

namespace kelvora {

namespace {

const QString kNoModule = QStringLiteral("The PDF viewer is not installed");

} // namespace

Result<QList<QImage>> renderPdfPagesBlocking(const QByteArray& pdf, double pixelsPerPoint)
{
    const auto render = moduleFunction<pdfmodule::Render>(pdfmodule::kModule, pdfmodule::kRender);
    if (!render)
        return Failure(kNoModule);
    QList<QImage> pages;
    QString error;
    if (!render(pdf, pixelsPerPoint, &pages, &error))
        return Failure(error);
    return Success{std::move(pages)};
}

QCoro::Task<Result<QList<QImage>>> renderPdfPages(QByteArray pdf, double pixelsPerPoint)
{
    auto render = [pdf = std::move(pdf), pixelsPerPoint] { return renderPdfPagesBlocking(pdf, pixelsPerPoint); };
    QCoro::Task<Result<QList<QImage>>> rendering = inBackground(std::move(render));
    Result<QList<QImage>> pages = co_await std::move(rendering);
    co_return pages;
}

Result<SystemPrint> printPdfWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName)
{
    const auto print = moduleFunction<pdfmodule::Print>(pdfmodule::kModule, pdfmodule::kPrint);
    if (!print)
        return Failure(kNoModule);
    QString error;
    const int outcome = print(parent, pdf, jobName, &error);
    if (outcome < 0)
        return Failure(error);
    return Success{outcome > 0 ? SystemPrint::Printed : SystemPrint::TurnedDown};
}

} // namespace kelvora
