#pragma once

// The page that reconciles several pending challans of one supplier at once: which challans are taken,
// their lines merged, the bill file(s) read and compared with the merged lines, the bill's header, and
// the run that posts each challan's share of the bill. It shows the application's one bulk reconcile
// holder, started afresh before the page first paints.

#include "features/challans/models/challan_models.h"
#include "widgets/file_picker.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelvora {

class BillHeaderCard;
class BulkComparisonCard;
class ComparisonSummaryCard;
class BulkReconcileNotifier;
class BusyMark;
class ChallanPickRow;
class PageWindow;
class ProviderContainer;
struct BulkReconcileState;
struct ReconcileComparisonItem;

class BulkReconcileScreen : public QWidget {
    Q_OBJECT
public:
    BulkReconcileScreen(ProviderContainer& scope, QString supplierName, std::vector<IncomingChallanListItem> challans,
                        QWidget* parent = nullptr);
    ~BulkReconcileScreen() override;

    static PageWindow* open(ProviderContainer& scope, const QString& supplierName, std::vector<IncomingChallanListItem> challans,
                            QWidget* opener, std::function<void()> closed = {});

    // Answers the bills' dialog in place of the system's (tests).
    void setFilePicker(FilePicker picker) { m_pickFiles = std::move(picker); }

    BulkReconcileNotifier& holder() const { return *m_holder; }
    bool isLoadingView() const;
    const std::vector<ChallanPickRow*>& pickRows() const { return m_pickRows; }
    QPushButton* selectAllChip() const { return m_selectAll; }
    QWidget* combinedPanel() const { return m_combined; }
    QPushButton* uploadButton() const { return m_upload; }
    QWidget* errorBox() const { return m_errorBox; }
    QLabel* errorText() const { return m_errorText; }
    QLabel* resultText() const { return m_resultText; }
    const std::vector<BulkComparisonCard*>& cards() const { return m_cards; }
    BillHeaderCard* billDetails() const { return m_billDetails; }
    QPushButton* reconcileButton() const { return m_reconcile; }
    QPushButton* reuploadButton() const { return m_reupload; }

private:
    QWidget* buildSelection(QWidget* parent);
    QWidget* buildCombined(QWidget* parent);
    QWidget* buildScanSection(QWidget* parent);
    QWidget* buildBottomBar(QWidget* parent);
    void render();
    void renderCombined(const BulkReconcileState& s);
    void renderCards(const BulkReconcileState& s);
    void pickAndScan();
    QCoro::Task<void> confirmBulkReconcile();

    BulkReconcileNotifier* m_holder = nullptr;
    FilePicker m_pickFiles;

    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_loadedCount = nullptr;
    QLabel* m_supplierLine = nullptr;
    QPushButton* m_selectAll = nullptr;
    std::vector<ChallanPickRow*> m_pickRows;
    QWidget* m_combined = nullptr;
    QLabel* m_uniqueBadge = nullptr;
    QVBoxLayout* m_combinedRows = nullptr;
    QLabel* m_scanIntro = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_stage = nullptr;
    QWidget* m_resultBox = nullptr;
    QLabel* m_resultText = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_upload = nullptr;
    ComparisonSummaryCard* m_summary = nullptr;
    QWidget* m_comparison = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    std::vector<BulkComparisonCard*> m_cards;
    std::vector<const ReconcileComparisonItem*> m_cardRows;
    BillHeaderCard* m_billDetails = nullptr;
    QWidget* m_bottom = nullptr;
    QPushButton* m_reupload = nullptr;
    QPushButton* m_reconcile = nullptr;
    BusyMark* m_reconcileBusy = nullptr;
};

} // namespace kelvora
