#pragma once

// The day book of one date: the day's visits, admissions, discharges, surgeries and lab orders, its
// collections by payment mode and the bed status. It opens on today, at the present time of day; a day
// chosen on its button is asked from its midnight.

#include "features/hms/screens/reports/report_screen.h"

namespace kelvora {

class DailyMisScreen : public ReportScreen {
    Q_OBJECT
public:
    explicit DailyMisScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    QDateTime selectedDate() const { return m_date; }
    QPushButton* dateButton() const { return m_button; }
    // The date picker's choice: shown at once, then loaded.
    void chooseDay(QDate day);
    void pickDay();

protected:
    QCoro::Task<Result<json>> fetch(HmsService& service) override;
    QWidget* build(const json& reply) override;

private:
    QDateTime m_date;
    QPushButton* m_button = nullptr;
};

} // namespace kelvora
