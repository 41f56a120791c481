#pragma once

// The reports page's header on the accent colour: the title, the quick periods, the period button and
// the refresh button. Made once for a layout; each state sets the chosen chip, the period's text and
// whether a load runs.

#include "features/reports/providers/reports_provider.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QToolButton;

namespace kelvora {

class BusyMark;

namespace reports {

class ReportsHeader : public QWidget {
public:
    struct Actions {
        std::function<void()> refresh;
        std::function<void(QDateTime from, QDateTime to)> choosePeriod;
        std::function<void()> pickPeriod;
    };

    ReportsHeader(bool narrow, Actions actions, QWidget* parent = nullptr);
    void show(const ReportsState& state);

private:
    Actions m_actions;
    QToolButton* m_refresh = nullptr;
    QIcon m_refreshIcon;
    BusyMark* m_spin = nullptr;
    QPushButton* m_range = nullptr;
    std::vector<QPushButton*> m_chips;
};

} // namespace reports

} // namespace kelvora
