#pragma once

// "Purchases" (navigation index 3): the outstanding amount and the overdue count of the purchases loaded,
// a search sent to the server on every keystroke, four status chips and the purchases as cards, the
// next page asked for within 200 pixels of the end. "Add" opens the entry page for a new purchase and a
// card opens the purchase's overview; the list is read again from page 1 when either page closes and
// whenever the navigation turns to this screen. Everything shown comes from the application-wide list
// holder; the screen keeps only its search text.

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class ProviderContainer;
class PurchaseDashboardNotifier;
class PurchaseListModel;
class PurchaseListView;
template <class S>
class StateController;

class PurchaseDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadMoreWithin = 200;
    static constexpr int kCompactBelow = 600;

    struct Deps {
        PurchaseDashboardNotifier& list;
        StateController<int>* navigation = nullptr;
        // A page over `over`: the entry page of a new purchase, or the overview of purchase `id`; `closed`
        // runs when it has gone, whatever happened on it.
        std::function<void(QWidget* over, std::function<void()> closed)> addPurchase;
        std::function<void(QString id, QWidget* over, std::function<void()> closed)> openPurchase;
    };

    // Over a workspace tab's scope: the application-wide list, the tab's navigation, and pages that work
    // on the application-wide purchase form.
    explicit PurchaseDashboardScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    explicit PurchaseDashboardScreen(Deps deps, QWidget* parent = nullptr);

    QPushButton* addButton() const { return m_add; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* chip(const QString& filter) const;
    QLabel* outstandingFigure() const { return m_outstanding; }
    QLabel* purchasesLine() const { return m_count; }
    QLabel* overdueFigure() const { return m_overdue; }
    PurchaseListView* listView() const { return m_view; }
    PurchaseListModel* model() const { return m_model; }
    // What the list area shows: the spinner alone, "No purchases found." or the cards.
    QWidget* shownBody() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* summaryCard(const QString& label, QLabel*& figure, QLabel*& line, const QString& lineText);
    void showState();
    void openCard(int row);

    Deps m_deps;
    bool m_compact = false;
    bool m_showing = false; // the rows are being put in
    QWidget* m_content = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_outstanding = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_overdue = nullptr;
    QLabel* m_overdueLine = nullptr;
    QLineEdit* m_search = nullptr;
    std::vector<QPushButton*> m_chips;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_empty = nullptr;
    PurchaseListModel* m_model = nullptr;
    PurchaseListView* m_view = nullptr;
};

} // namespace kelvora
