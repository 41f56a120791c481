#pragma once

// A print facility that keeps each job's name and its document's PDF instead of showing the system print
// dialog; a document that cannot be laid out fails as the system's would.

#include "services/pdf/pdf_error.h"
#include "widgets/pdf_print_facility.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <vector>

namespace kelvora::testing {

struct PrintedJob {
    QString name;
    QByteArray pdf;
};

class FakePrintFacility : public PdfPrintFacility {
public:
    explicit FakePrintFacility(std::vector<PrintedJob>* jobs) : m_jobs(jobs) {}
    QCoro::Task<Result<void>> print(PagedDocument document, QString jobName, QWidget*) override
    {
        QByteArray pdf;
        try {
            pdf = writePdf(document);
        } catch (const PdfError& e) {
            co_return Failure(e.message());
        } catch (const std::exception& e) {
            co_return Failure(QString::fromUtf8(e.what()));
        }
        m_jobs->push_back({jobName, pdf});
        co_return Success<void>{};
    }

private:
    std::vector<PrintedJob>* m_jobs;
};

} // namespace kelvora::testing
