#pragma once

// The "API Usage" tab: the use of the GST interfaces in the filing period chosen on the GSTR-1 tab, asked
// for each time the tab is shown. The total, four grouped totals, one row per operation, the six months'
// trend and the month's quota, both fixed example figures marked "Sample figures".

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

// The six months' columns, ending with the clock's month: fixed example figures (15 for this month, 0 for
// the others).
class UsageTrendChart : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString month;   // "Sep"
        QString figure;  // "15", or "0"
        int barHeight;   // px
        bool current;    // the clock's month, drawn in indigo
    };

    explicit UsageTrendChart(QWidget* parent = nullptr);
    void setFigures(const QDate& today);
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
