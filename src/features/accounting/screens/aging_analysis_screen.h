#pragma once

// How old the open receivables and payables are: a "Receivable" and a "Payable" tab, each with the five
// age buckets the server counts (total and number of items). Both are asked for when the screen opens,
// the payable after the receivable; a failure of either shows the server's text with "Retry" instead of
// empty buckets. Clicking a bucket opens it to a line that says its entries are not listed here.

#include "features/accounting/models/advanced_records.h"
#include "features/accounting/widgets/books_card.h"

#include <QCoro/QCoroTask>

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;

// One bucket: its label in the bucket's colour, "Count: n" below it and the total at the right.
class AgingBucketCard : public PressableCard {
    Q_OBJECT
public:
    AgingBucketCard(const AgingReport::Kind& kind, const AgingBucket& bucket, QWidget* parent = nullptr);

    bool isExpanded() const;
    QString totalText() const;
    QString countText() const;

private:
    QLabel* m_total = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_entries = nullptr;
};

class AgingAnalysisScreen : public QWidget {
    Q_OBJECT
public:
    explicit AgingAnalysisScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QTabBar* tabs() const { return m_tabs; }
    LoadStateStack* body() const { return m_body; }
    // The bucket cards of a tab (0 receivable, 1 payable), in bucket order.
    QList<AgingBucketCard*> cards(int tab) const;

private:
    QCoro::Task<void> load();
    void show(int tab, const AgingReport& report);

    ProviderContainer& m_container;
    QTabBar* m_tabs = nullptr;
    LoadStateStack* m_body = nullptr;
    QStackedWidget* m_pages = nullptr;
};

} // namespace kelvora
