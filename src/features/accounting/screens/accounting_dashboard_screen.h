#pragma once

// The first page of the accounting workspace: four figure cards, six months of revenue and expenses as
// bars, a ring of the top expenses, recent activity and four quick actions that open other pages of the
// workspace. The figures are fixed examples, not the tenant's books, and the page says so ("Sample
// figures"); it asks the server for nothing. On a narrow page the figure cards take two rows of two, and
// what stands side by side (the activity beside the charts, the expenses beside the quick actions, the
// legend beside its heading) goes one under the other, so that nothing runs past the right edge.

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QGridLayout;
class QScrollArea;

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
    // 4 when the figure cards stand in one row, 2 when they take two rows of two.
    int metricColumns() const;
    // Whether the cashflow legend stands at the end of its heading (else under it).
    bool legendBesideHeading() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int pageMargin = 24;
    static constexpr int cardGap = 16;
    static constexpr int cardPadding = 16;

    QWidget* buildQuickActions(QWidget* parent);
    // Lays the cards out for the screen's width: what fits side by side stands so, the rest stacks.
    void arrange();

    QScrollArea* m_scroll = nullptr;
    QGridLayout* m_titleRow = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_sampleMark = nullptr;
    bool m_markBeside = false;
    QGridLayout* m_metrics = nullptr;
    std::vector<QWidget*> m_metricCards;
    int m_metricColumns = 0;
    QBoxLayout* m_mainRow = nullptr;
    QBoxLayout* m_lower = nullptr;
    QWidget* m_expenses = nullptr;
    QWidget* m_quickActions = nullptr;
    QGridLayout* m_cashHead = nullptr;
    QWidget* m_cashTitle = nullptr;
    QWidget* m_legend = nullptr;
    bool m_legendBeside = false;

    std::function<void(int)> m_onNavigate;
};

} // namespace kelvora
