/*
 * Draws the pages of a PDF into images and prints a document through the system dialog, both with
 * functions looked up in the PDF module at run time. Printing keeps a fixed order: find the
 * module, load the fonts, count the pages in the background, then open the dialog and wait for its
 * outcome. Layout and drawing errors become Failure values inside the work itself, before they
 * reach the background job's caller or the printing module.
 */
#include "services/pdf_pages.h"

#include "core/background_jobs.h"
#include "core/file_names.h"
#include "core/json_readers.h"
#include "core/module_loader.h"
#include "modules/pdf/pdf_module.h"
#include "services/pdf/pdf_error.h"
#include "services/pdf/text_style.h"

#include <QCoro/QCoroSignal>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>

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
    // Each limit is raised to at least 1, so a maxPages of 0 or -5 reaches the renderer as 1.
    const pdfmodule::RenderLimits given{std::max(1, limits.maxPages), std::max<qint64>(1, limits.maxPagePixels),
                                        std::max<qint64>(1, limits.maxTotalPixels)};
    if (!render(pdf, pixelsPerPoint, given, &images.pages, &images.pageCount, &error))
        return Failure(error);
    return Success{std::move(images)};
}

QCoro::Task<Result<PdfPageImages>> renderPdfPages(QByteArray pdf, double pixelsPerPoint, PdfPageLimits limits)
{
    // The job owns the bytes, so they stay valid for as long as it runs on the other thread.
    auto render = [pdf = std::move(pdf), pixelsPerPoint, limits] {
        return renderPdfPagesBlocking(pdf, pixelsPerPoint, limits);
    };
    QCoro::Task<Result<PdfPageImages>> rendering = inBackground(std::move(render));
    Result<PdfPageImages> pages = co_await std::move(rendering);
    co_return pages;
}

namespace {

// Carries the print dialog's outcome to the waiting coroutine one turn later, never from inside the
// dialog's own closing.
class PrintAnswer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void given(int outcome, QString error);
};

} // namespace

namespace {

// The failure text of a document that could not be laid out or drawn.
template <typename Work>
auto documentWork(Work work) -> Result<decltype(work())>
{
    // The std::exception handler has to stay last, or it would take any more specific exception
    // derived from it and lose that one's own message.
    try {
        return Success<decltype(work())>{work()};
    } catch (const PdfError& e) {
        return Failure(e.message());
    } catch (const JsonKindError& e) {
        return Failure(QStringLiteral("The value of \"%1\" is not %2").arg(qs(e.key()), qs(e.kind())));
    } catch (const std::exception& e) {
        return Failure(QString::fromUtf8(e.what()));
    }
}

} // namespace

QCoro::Task<Result<SystemPrint>> printWithDialog(QWidget* parent, PagedDocument document, QString jobName)
{
    const auto print = moduleFunction<pdfmodule::Print>(pdfmodule::kModule, pdfmodule::kPrint);
    if (!print)
        co_return Failure(kNoModule);
    // The parent may be destroyed while the pages are counted; this pointer then turns null, where
    // a raw one would dangle.
    const QPointer<QWidget> over(parent);
    try {
        ensurePdfFontsLoaded();
    } catch (const PdfError& e) {
        co_return Failure(e.message());
    }
    // The counting job and the paint callback share one read-only document, and each holds a
    // reference that keeps it alive even if this coroutine is gone.
    auto shared = std::make_shared<const PagedDocument>(std::move(document));
    auto count = [shared] { return documentWork([&] { return countPages(*shared); }); };
    QCoro::Task<Result<int>> counting = inBackground(std::move(count));
    const Result<int> pages = co_await std::move(counting);
    if (pages.isFailure())
        co_return pages.failure();
    if (!over)
        co_return Success{SystemPrint::TurnedDown};

    // The relay lives in the coroutine's frame and dies with it, so the dialog's callback holds
    // only a QPointer and drops the answer when that is null.
    PrintAnswer relay;
    const QPointer<PrintAnswer> to(&relay);
    auto paint = [shared](QPagedPaintDevice* printer, int first, int last) {
        const Result<int> drawn = documentWork([&] { return printPages(*shared, *printer, first, last); });
        // An empty string tells the module that the pages were drawn; a failure passes its message
        // instead.
        return drawn.isFailure() ? drawn.failure().message : QString();
    };
    print(over, pages.data(), jobName, safeFileName(jobName), std::move(paint), [to](int outcome, const QString& error) {
        if (to)
            QMetaObject::invokeMethod(to, [to, outcome, error] {
                // Queued delivery matters because the wait on this signal starts only after print
                // returns. An outcome reported from within print and emitted at once would find
                // nobody listening, and the coroutine would never resume.
                if (to)
                    Q_EMIT to->given(outcome, error);
            }, Qt::QueuedConnection);
    });
    const auto [outcome, error] = co_await qCoro(&relay, &PrintAnswer::given);
    // The outcome has three cases: below zero is a failure with its text, zero means turned down,
    // and above zero means printed.
    if (outcome < 0)
        co_return Failure(error);
    co_return Success{outcome > 0 ? SystemPrint::Printed : SystemPrint::TurnedDown};
}

} // namespace kelvora

#include "pdf_pages.moc"
