#include "services/pdf_pages.h"

#include "core/background_jobs.h"
#include "core/module_loader.h"
#include "modules/pdf/pdf_module.h"

#include <QLocale>

#include <algorithm>

namespace kelvora {

namespace {

const QString kNoModule = QStringLiteral("The PDF viewer is not installed");

} // namespace

QString PdfPageImages::leftOutText() const
{
    if (!leftSomeOut())
        return {};
    const QLocale english(QLocale::English, QLocale::India);
    return QStringLiteral("Showing the first %1 of %2 pages").arg(english.toString(pages.size()), english.toString(pageCount));
}

Result<PdfPageImages> renderPdfPagesBlocking(const QByteArray& pdf, double pixelsPerPoint, PdfPageLimits limits)
{
    const auto render = moduleFunction<pdfmodule::Render>(pdfmodule::kModule, pdfmodule::kRender);
    if (!render)
        return Failure(kNoModule);
    PdfPageImages images;
    QString error;
    const pdfmodule::RenderLimits given{std::max(1, limits.maxPages), std::max<qint64>(1, limits.maxPagePixels),
                                        std::max<qint64>(1, limits.maxTotalPixels)};
    if (!render(pdf, pixelsPerPoint, given, &images.pages, &images.pageCount, &error))
        return Failure(error);
    return Success{std::move(images)};
}

QCoro::Task<Result<PdfPageImages>> renderPdfPages(QByteArray pdf, double pixelsPerPoint, PdfPageLimits limits)
{
    auto render = [pdf = std::move(pdf), pixelsPerPoint, limits] {
        return renderPdfPagesBlocking(pdf, pixelsPerPoint, limits);
    };
    QCoro::Task<Result<PdfPageImages>> rendering = inBackground(std::move(render));
    Result<PdfPageImages> pages = co_await std::move(rendering);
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
