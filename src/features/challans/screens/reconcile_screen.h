#pragma once

// The page that reconciles one pending incoming challan with the supplier's final bill: the challan, the
// bill picked as a PDF or a picture and read by the server, the line-by-line comparison with its counts
// and totals, the bill values and header corrected, and, after a confirmation, the reconciliation posted.
// It shows the application's one reconcile holder and starts it afresh when it opens.

#include "widgets/file_picker.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace kelvora {

class BillHeaderCard;
class BusyMark;
class ComparisonSummaryCard;
class LoadStateStack;
class PageWindow;
class ProviderContainer;
class ReconcileNotifier;
class ReconcileRowCard;
class TextTableModel;
struct ReconcileComparisonItem;
struct ReconcileState;

// The question before a reconciliation is posted, with the counts and the stock it moves.
class ReconcileConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ReconcileConfirmDialog(const ReconcileState& state, QWidget* parent);
    QLabel* countsLabel() const { return m_counts; }
    QLabel* impactLabel() const { return m_impact; }

private:
    QLabel* m_counts = nullptr;
    QLabel* m_impact = nullptr;
};

class ReconcileScreen : public QWidget {
    Q_OBJECT
public:
    ReconcileScreen(ProviderContainer& scope, QString challanId, QWidget* parent = nullptr);
    ~ReconcileScreen() override;

    // The page over opener's window; `closed` runs once it has gone, whatever it did.
    static PageWindow* open(ProviderContainer& scope, const QString& challanId, QWidget* opener, std::function<void()> closed = {});

    // Answers the bill dialog in place of the system's (tests).
    void setFilePicker(FilePicker picker) { m_pickFile = std::move(picker); }

    ReconcileNotifier& holder() const { return *m_holder; }
    LoadStateStack* body() const { return m_body; }
    QPushButton* scanButton() const { return m_scan; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* stageLabel() const { return m_stage; }
    QWidget* scanErrorRow() const { return m_scanError; }
    QWidget* itemsTable() const { return m_itemsBox; }
    const std::vector<ReconcileRowCard*>& cards() const { return m_cards; }
    BillHeaderCard* billDetails() const { return m_billMeta; }
    QWidget* bottomBar() const { return m_bottom; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* reuploadButton() const { return m_reupload; }

private:
    QWidget* buildChallanCard(QWidget* parent);
    QWidget* buildScanSection(QWidget* parent);
    QWidget* buildItemsTable(QWidget* parent);
    QWidget* buildBottomBar(QWidget* parent);
    void render();
    void renderCards(const ReconcileState& s);
    void pickAndScan();
    QCoro::Task<void> confirmReconcile();

    ReconcileNotifier* m_holder = nullptr;
    QString m_challanId;
    FilePicker m_pickFile;

    QLabel* m_subtitle = nullptr;
    LoadStateStack* m_body = nullptr;
    QWidget* m_challanCard = nullptr;
    QLabel* m_challanNumber = nullptr;
    QLabel* m_supplier = nullptr;
    QLabel* m_challanTotal = nullptr;
    QLabel* m_challanDate = nullptr;
    QLabel* m_itemCount = nullptr;
    QPushButton* m_scan = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_stage = nullptr;
    QLabel* m_percent = nullptr;
    QWidget* m_scanError = nullptr;
    QLabel* m_scanErrorText = nullptr;
    ComparisonSummaryCard* m_summary = nullptr;
    QWidget* m_comparison = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    std::vector<ReconcileRowCard*> m_cards;
    std::vector<const ReconcileComparisonItem*> m_cardRows;
    QWidget* m_itemsBox = nullptr;
    QLabel* m_itemsHeading = nullptr;
    TextTableModel* m_itemsModel = nullptr;
    QTableView* m_itemsView = nullptr;
    BillHeaderCard* m_billMeta = nullptr;
    QWidget* m_bottom = nullptr;
    QLabel* m_bottomChallan = nullptr;
    QLabel* m_bottomBill = nullptr;
    QLabel* m_bottomDiff = nullptr;
    QPushButton* m_reupload = nullptr;
    QPushButton* m_accept = nullptr;
    BusyMark* m_acceptBusy = nullptr;
};

} // namespace kelvora
