#pragma once

// One stored purchase, read only: its status and totals, "Record Payment", Edit, Challan and Delete,
// the header fields and the lines. Opened as a page over the purchase list. The purchase comes from the
// detail holder, which keeps it for the run; a payment recorded or an edit left without converting the
// purchase to a challan fetches it again (the page shows the old one until then). Deleting closes the
// page, as does an edit saved as a delivery challan. Compact (one column of fields) below 600 pixels.

#include "core/result.h"
#include "models/purchase.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;
class PurchaseDashboardNotifier;
class PurchaseDetailNotifier;
class PurchaseLinesListModel;

class PurchaseOverviewScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 600;

    struct Deps {
        PurchaseDetailNotifier& detail;
        PurchaseDashboardNotifier& list;
        // Records a payment against the purchase: id, mode, notes, amount.
        std::function<QCoro::Task<Result<PurchaseDetailResponse>>(QString, QString, QString, double)> recordPayment;
        // The entry page editing purchase `id` over `over`; `closed` gets what it closed with.
        std::function<void(QString id, QWidget* over, std::function<void(QVariant)> closed)> editPurchase;
    };

    PurchaseOverviewScreen(ProviderContainer& app, const QString& id, QWidget* parent = nullptr);
    explicit PurchaseOverviewScreen(Deps deps, QWidget* parent = nullptr);
    ~PurchaseOverviewScreen() override;

    // Opens the overview of purchase `id` as a page over the opener's window; `closed` when it has gone.
    static PurchaseOverviewScreen* open(ProviderContainer& app, QString id, QWidget* opener, std::function<void()> closed);

    void recordPayment();
    QCoro::Task<void> deletePurchase();
    void editPurchase();

    LoadStateStack* body() const { return m_stack; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* statusBadge() const { return m_status; }
    QLabel* figure(const QString& name) const; // "Total", "Paid", "Remaining"
    QLabel* field(const QString& name) const;  // "Invoice Ref", "Purchase Date", "Notes", "Payment Mode", "Due Date"
    QPushButton* paymentButton() const { return m_pay; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* challanButton() const { return m_challan; }
    QPushButton* deleteButton() const { return m_delete; }
    QListView* itemsList() const { return m_items; }
    PurchaseLinesListModel* itemsModel() const { return m_itemsModel; }
    bool isCompact() const { return m_compact; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildContent();
    void showState();
    void layOutFields();
    void leave();

    Deps m_deps;
    bool m_compact = false;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_editIcon = nullptr;
    QToolButton* m_deleteIcon = nullptr;
    LoadStateStack* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_status = nullptr;
    std::map<QString, QLabel*> m_figures;
    std::map<QString, QLabel*> m_fields;
    std::vector<QWidget*> m_fieldBoxes; // label over value, in the order of the fields
    QWidget* m_fieldsHost = nullptr;
    QPushButton* m_pay = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_challan = nullptr;
    QPushButton* m_delete = nullptr;
    QListView* m_items = nullptr;
    PurchaseLinesListModel* m_itemsModel = nullptr;
};

} // namespace kelvora
