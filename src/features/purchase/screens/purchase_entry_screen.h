#pragma once

// The page on which one purchase from a supplier is typed in, or a stored one corrected: the app bar,
// "Purchase Details", the items (medicine search bar and the grid of lines), the totals card and a
// bottom bar with the grand total, Cancel and Save. Everything entered lives in the form holder, which
// outlives the page. Ctrl+S saves, Ctrl+N adds a line. The page closes with `true` after a save, with
// "converted_to_challan" after an edited purchase was saved as a delivery challan, and with no result
// when left by Back or Discard.

#include "features/purchase/providers/purchase_form_state.h"
#include "features/purchase/widgets/medicine_search_bar.h"
#include "widgets/file_picker.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QHBoxLayout;
class QScrollArea;
class QSpacerItem;
class QToolButton;

namespace kelvora {

class PageWindow;
class ProviderContainer;
class PurchaseFormNotifier;
class PurchaseGridColumns;
class PurchaseHeaderCard;
class PurchaseLineCards;
class PurchaseLinesListModel;
class PurchaseLineSheet;
class PurchaseLinesGrid;
class PurchaseTotalsPanel;
class ResizableTableHeader;

class PurchaseEntryScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        PurchaseFormNotifier& form;
        MedicineSearchBar::Search search;
        std::function<std::vector<double>()> gstRates;
    };

    // `purchaseId`: the stored purchase to edit; none for a new purchase (the form is reset).
    PurchaseEntryScreen(ProviderContainer& app, std::optional<QString> purchaseId, QWidget* parent = nullptr);
    PurchaseEntryScreen(Deps deps, std::optional<QString> purchaseId, QWidget* parent = nullptr);
    ~PurchaseEntryScreen() override;

    // Opens the page over the opener's window; `closed` gets the page's result (invalid for none).
    static PurchaseEntryScreen* open(ProviderContainer& app, std::optional<QString> purchaseId, QWidget* opener,
                                     std::function<void(QVariant)> closed);

    // Has `page` ask "Discard Changes?" before it closes by Esc or its window while the form holds work
    // that is not saved (open() does it for its page).
    void guardClosing(PageWindow* page);
    // The form differs from what the page opened with (a new purchase, or the stored one once loaded),
    // and no save went through.
    bool holdsUnsavedWork() const;

    // What the page closed with: true, "converted_to_challan", or nothing.
    QVariant result() const { return m_result; }
    PurchaseLinesGrid* grid() const { return m_grid; }
    MedicineSearchBar* searchBar() const { return m_search; }
    PurchaseHeaderCard* header() const { return m_header; }
    QPushButton* saveButton() const { return m_save; }
    // Below 600 pixels the lines are cards, each opening its sheet.
    PurchaseLineCards* lineCards() const { return m_cards; }
    PurchaseLineSheet* openLineSheet(int line);

    // Save, Ctrl+S: false when nothing was sent (not allowed now, already saved, or a line refused).
    QCoro::Task<bool> submit();

    // The lines of the request with a discount above 100 %, one text each ("Line 2 (Crocin): ..."):
    // the save refuses them.
    static QStringList refusedLines(const PurchaseFormState& state);

    // The bill scan: asks for a bill file (an image or a PDF) and, unless none was chosen, has the form
    // read it, opens the verification page over this one and puts the verified lines in the form.
    // Starts the work and returns at once.
    void pickAndScanInvoice();
    // What the scan asks for a file with (empty: none chosen); the platform's file dialog by default.
    void setFilePicker(FilePicker pick) { m_pickFile = std::move(pick); }
    QPushButton* scanButton() const { return m_scanButton; }
    QToolButton* compactScanButton() const { return m_scanIcon; }
    QProgressBar* scanProgressBar() const { return m_scanBar; }
    QLabel* scanStageLabel() const { return m_scanStage; }
    // Below 600 pixels the page takes its compact layout.
    bool isCompact() const { return m_compact; }
    static constexpr int kCompactBelow = 600;

Q_SIGNALS:
    void finished(const QVariant& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> openFilePicker();
    QCoro::Task<void> processScannedFile(QString path);
    void showScan(const PurchaseFormState& state);
    void showLayout();
    void showState(const PurchaseFormState& state);
    // Ctrl+N and "Add Row": a blank line, its first cell open for typing.
    void addLine();
    void cancel();
    // The back arrow: leaves at once, with no result.
    void leave();
    void finish(const QVariant& result);
    QCoro::Task<void> loadForEdit(QString id);
    // What the user has entered, to tell an edited form from the one opened.
    static json workKey(const PurchaseFormState& state);
    void openSupplierForm();
    void layOutColumns();

    PurchaseFormNotifier& m_form;
    std::optional<QString> m_purchaseId;
    QVariant m_result;
    bool m_saved = false; // a save went through: nothing more is sent from this page
    bool m_leaving = false; // the page is closing on purpose: no question
    std::optional<json> m_opened; // the form's work as opened; none while a stored purchase loads
    std::optional<QString> m_lastSuccess;
    std::optional<QString> m_lastError;
    QString m_lastReference;
    bool m_canSubmit = false;

    QScrollArea* m_body = nullptr;
    PurchaseHeaderCard* m_header = nullptr;
    QLabel* m_itemsTitle = nullptr;
    MedicineSearchBar* m_search = nullptr;
    QWidget* m_items = nullptr;
    std::unique_ptr<PurchaseGridColumns> m_columns;
    ResizableTableHeader* m_gridHeader = nullptr;
    PurchaseLinesGrid* m_grid = nullptr;
    PurchaseLinesListModel* m_cardsModel = nullptr;
    PurchaseLineCards* m_cards = nullptr;
    QPushButton* m_addRow = nullptr;
    std::function<std::vector<double>()> m_gstRates;
    PurchaseTotalsPanel* m_totals = nullptr;
    QLabel* m_validChip = nullptr;
    QLabel* m_grandTotal = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_pending = nullptr;
    QPushButton* m_pendingButton = nullptr; // wide: the icon and "N Pending"
    QToolButton* m_pendingIcon = nullptr; // compact: the icon with the count as a badge
    QLabel* m_pendingBadge = nullptr;
    QPushButton* m_scanButton = nullptr;
    QToolButton* m_scanIcon = nullptr;
    QWidget* m_scanProgress = nullptr;
    QProgressBar* m_scanBar = nullptr;
    QLabel* m_scanStage = nullptr;
    QLabel* m_today = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_bottomRow = nullptr;
    QSpacerItem* m_stretchBeforeTotal = nullptr;
    QSpacerItem* m_stretchAfterTotal = nullptr;
    bool m_compact = false;
    FilePicker m_pickFile;
};

} // namespace kelvora
