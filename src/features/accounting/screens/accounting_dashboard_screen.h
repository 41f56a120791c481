#pragma once

// The first page of the accounting workspace: four figure cards, six months of revenue and expenses as
// bars, a ring of the top expenses, recent activity and four quick actions that open other pages of the
// workspace. The figures are fixed examples, not the tenant's books, and the page says so ("Sample
// figures"); it asks the server for nothing.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QBoxLayout;

namespace kelvora {

class AccountingDashboardScreen : public QWidget {
    Q_OBJECT
public:
    // `onNavigate` takes a destination index of the workspace's rail.
    explicit AccountingDashboardScreen(std::function<void(int)> onNavigate, QWidget* parent = nullptr);

    // The quick action with that caption ("Bank Rec", ...).
    QAbstractButton* quickAction(const QString& caption) const;

    // Below this width the activity card goes under the charts instead of beside them.
    static constexpr int sideBySideWidth = 1000;
    bool activityBeside() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildQuickActions(QWidget* parent);

    QBoxLayout* m_mainRow = nullptr;

    std::function<void(int)> m_onNavigate;
};

} // namespace kelvora
