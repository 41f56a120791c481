#pragma once

// The laboratory report of one order as the server composes it, fetched once when the screen is made,
// with a print button that prints it as an A4 PDF under the job name "Lab_Report_" + the patient's MRN.
// The header is the hospital's own (its store settings): a failed settings load prints nothing and says
// why. Nothing is sent to the server.

#include "features/hms/services/lab_report_pdf.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

namespace kelvora {

class LoadStateStack;
class ProviderContainer;

class LabReportScreen : public QWidget {
    Q_OBJECT
public:
    LabReportScreen(ProviderContainer& scope, QString orderId, QWidget* parent = nullptr);
    ~LabReportScreen() override;

    const std::optional<hms::LabReportFacts>& report() const { return m_facts; }
    QCoro::Task<void> printReport();

private:
    QCoro::Task<void> loadReport();
    QCoro::Task<std::optional<hms::LabHeader>> header();
    void showReport();

    ProviderContainer& m_scope;
    QString m_orderId;
    std::optional<hms::LabReportFacts> m_facts;
    bool m_printing = false;
    LoadStateStack* m_body = nullptr;
    QWidget* m_bar = nullptr;
};

} // namespace kelvora
