#pragma once

// What the hospital's report screens share: the body that shows a spinner while a load runs, "Error: "
// and the failure in red when it failed, or the report built from the reply; an optional header with the
// report's title and the button that chooses its day or period; and the rule that only the newest load's
// reply is shown, so a report always belongs to the day or period on its button.

#include "core/container/request_generation.h"
#include "core/json_readers.h"
#include "core/result.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kelvora {

class HmsService;
class LoadStateStack;
class ProviderContainer;

class ReportScreen : public QWidget {
    Q_OBJECT
public:
    ~ReportScreen() override;

    LoadStateStack* body() const { return m_body; }
    // The reply of the last load that succeeded (null before).
    const json& reply() const { return m_reply; }
    // Asks the report again; what an earlier load brings back afterwards is dropped.
    QCoro::Task<void> load();

protected:
    ReportScreen(ProviderContainer& scope, const QString& name, QWidget* parent);

    // The header: the title on the left and a button with the icon on the right, named name + "Pick".
    QPushButton* addHeader(const QString& title, const QString& icon);
    virtual QCoro::Task<Result<json>> fetch(HmsService& service) = 0;
    // The report's content for a reply.
    virtual QWidget* build(const json& reply) = 0;

private:
    ProviderContainer& m_scope;
    QVBoxLayout* m_column = nullptr;
    LoadStateStack* m_body = nullptr;
    RequestGeneration m_loads;
    json m_reply;
};

// A report over a period: from the first of this month at midnight to the moment the screen was made,
// until a period is chosen, which runs from its first day's start to the end of its last day.
class RangeReportScreen : public ReportScreen {
    Q_OBJECT
public:
    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    QPushButton* rangeButton() const { return m_range; }
    // The period picker's choice: shown at once, then loaded.
    void choosePeriod(QDate first, QDate last);
    // Opens the period picker (1 January 2020 to today).
    void pickPeriod();
    // The period as the request carries it: local date-times without a zone.
    QString fromText() const;
    QString toText() const;

protected:
    RangeReportScreen(ProviderContainer& scope, const QString& name, const QString& title, QWidget* parent);

private:
    void showPeriod();

    QDateTime m_from;
    QDateTime m_to;
    QPushButton* m_range = nullptr;
};

namespace hms::report {
// The first day the report pickers offer.
inline const QDate kFirstDay{2020, 1, 1};
} // namespace hms::report

} // namespace kelvora
