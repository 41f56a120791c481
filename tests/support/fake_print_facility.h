#pragma once

// A print facility that keeps each job's name and PDF instead of showing the system print dialog.

#include "widgets/pdf_print_facility.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kelvora::testing {

struct PrintedJob {
    QString name;
    QByteArray pdf;
};

class FakePrintFacility : public PdfPrintFacility {
public:
    explicit FakePrintFacility(std::vector<PrintedJob>* jobs) : m_jobs(jobs) {}
    QCoro::Task<Result<void>> print(QByteArray pdf, QString jobName, QWidget*) override
    {
        m_jobs->push_back({jobName, pdf});
        co_return Success<void>{};
    }

private:
    std::vector<PrintedJob>* m_jobs;
};

} // namespace kelvora::testing
