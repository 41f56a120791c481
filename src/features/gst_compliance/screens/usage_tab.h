#pragma once

// The "API Usage" tab: the use of the GST interfaces in the filing period chosen on the GSTR-1 tab, asked
// for each time the tab is shown. The total, four grouped totals, one row per operation, the six months'
// trend (the fetched month's figure; the others are not known here) and the month's quota.

#include <QDate>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace kelvora {

class BusyMark;
class HolderFollower;
class ProviderContainer;
struct ApiUsageResponse;
struct GstComplianceState;

// The six months' columns: the month of `known` shows its figure, every other one "—".
class UsageTrendChart : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString month;   // "Sep"
        QString figure;  // "15", or "—"
        int barHeight;   // px
        bool current;    // the clock's month, drawn in indigo
    };

    explicit UsageTrendChart(QWidget* parent = nullptr);
    // today: the clock's day; period: the fetched usage's month (invalid when unknown).
    void setFigures(const QDate& today, const QDate& period, qint64 totalCalls);
    const std::vector<Column>& columns() const { return m_columns; }
    QSize sizeHint() const override { return {480, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Column> m_columns;
};

class UsageTab : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMonthlyQuota = 1000;

    explicit UsageTab(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void show(const GstComplianceState& state);
    void build(const ApiUsageResponse& usage);
    void refresh();

    ProviderContainer& m_container;
    HolderFollower* m_follower = nullptr;
    BusyMark* m_busy = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_data = nullptr;
    QVBoxLayout* m_dataColumn = nullptr;
    QString m_built; // the figures the data page shows
};

} // namespace kelvora
