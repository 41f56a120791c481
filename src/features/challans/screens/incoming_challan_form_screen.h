#pragma once

// The page that corrects an incoming challan already stored on the server (purchase entry makes them):
// supplier, date, lines, transport and notes, and for a reconciled challan the purchase bill's number
// and total with the difference against the lines. It also deletes the challan and takes a reconciled one
// back to pending. It closes answering yes after a save or a delete.

#include "core/result.h"
#include "features/challans/models/challan_models.h"
#include "features/purchase/widgets/medicine_search_bar.h"
#include "features/suppliers/models/supplier_models.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvora {

class BusyMark;
class IncomingChallanLine;
class IncomingLineCard;
class LoadStateStack;
class PageWindow;
class ProviderContainer;
namespace challan_form {
class FieldRows;
}

class IncomingChallanFormScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 768;

    IncomingChallanFormScreen(ProviderContainer& scope, QString challanId, QWidget* parent = nullptr,
                              MedicineSearchBar::Search search = {});
    ~IncomingChallanFormScreen() override;

    // The form as a page over opener's window; `closed` learns, once it has gone, whether it answered yes.
    static PageWindow* open(ProviderContainer& scope, const QString& challanId, QWidget* opener,
                            std::function<void(bool yes)> closed = {});

    bool answeredYes() const { return m_yes; }
    bool isWide() const { return m_wide; }
    const std::optional<ChallanDetail>& challan() const { return m_challan; }
    const std::vector<IncomingLineCard*>& cards() const { return m_cards; }
    MedicineSearchBar* searchBar() const { return m_search; }
    // The update request as Save would send it now.
    json updateBody() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildBottomBar();
    QCoro::Task<void> loadData();
    void showChallan();
    IncomingLineCard* addCard(const IncomingChallanLine& line);
    void removeCard(IncomingLineCard* card);
    void clearCards();
    void numberCards();
    void showTotals();
    void showBusy();
    void pickDate();
    void arrange();
    QCoro::Task<void> handleSave();
    QCoro::Task<void> handleDelete();
    QCoro::Task<void> handleUnreconcile();
    // Runs a delete or an unreconcile with the page busy; a failure's text shows as a toast.
    QCoro::Task<bool> whileSaving(QCoro::Task<Result<bool>> call);
    void finishYes();
    // Where a toast goes: the window under this page, which stays when the page closes.
    QWidget* toastHost();

    ProviderContainer& m_scope;
    QString m_id;
    MedicineSearchBar::Search m_searchFn;
    bool m_wide = true;
    bool m_saving = false;
    bool m_yes = false;
    std::optional<ChallanDetail> m_challan;
    std::vector<SupplierResponse> m_suppliers;
    std::optional<SupplierResponse> m_selectedSupplier;
    QDateTime m_challanDate;

    QLabel* m_subtitle = nullptr;
    QToolButton* m_unreconcile = nullptr;
    QToolButton* m_delete = nullptr;
    LoadStateStack* m_body = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_statusPill = nullptr;
    QLabel* m_bannerText = nullptr;
    QLabel* m_bannerNote = nullptr;
    QLineEdit* m_supplier = nullptr;
    QAction* m_supplierMenu = nullptr;
    QPushButton* m_date = nullptr;
    QWidget* m_supplierField = nullptr;
    QWidget* m_dateField = nullptr;
    QWidget* m_billRow = nullptr;
    QLineEdit* m_billNumber = nullptr;
    QLineEdit* m_billTotal = nullptr;
    QLabel* m_itemsHeading = nullptr;
    MedicineSearchBar* m_search = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    std::vector<IncomingLineCard*> m_cards;
    QLineEdit* m_transport = nullptr;
    QLineEdit* m_vehicle = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    std::unique_ptr<challan_form::FieldRows> m_infoRows;
    QLabel* m_taxable = nullptr;
    QLabel* m_gst = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_diff = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    BusyMark* m_saveBusy = nullptr;
};

} // namespace kelvora
