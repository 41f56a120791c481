#pragma once

// The page on which an outgoing challan is typed, made from a sales invoice or changed. Every field hands
// each change at once to the application-wide form holder, which is put back to its first state before
// the page shows anything; the holder keeps the totals, validates and saves. The page closes itself after
// a save, and its opener learns whether it saved.

#include "features/challans/models/challan_models.h"
#include "features/challans/widgets/challan_form_parts.h"
#include "features/purchase/widgets/medicine_search_bar.h"

#include <QFrame>

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelvora {

class BusyMark;
class ChallanFormNotifier;
class ChallanLineCard;
class PageWindow;
class ProviderContainer;
struct ChallanFormState;

class ChallanFormScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 800;

    // With a challan id the challan is edited (the id wins over an invoice id); with an invoice id a new
    // challan is filled from that invoice; with neither the form starts with one blank line. `search`
    // finds medicines for the lines: the store of the moment when none is given.
    ChallanFormScreen(ProviderContainer& scope, std::optional<QString> challanId, std::optional<QString> invoiceId,
                      QWidget* parent = nullptr, MedicineSearchBar::Search search = {});
    ~ChallanFormScreen() override;

    // The form as a page over opener's window; `closed` is told, once it has gone, whether it saved.
    static PageWindow* open(ProviderContainer& scope, std::optional<QString> challanId, std::optional<QString> invoiceId,
                            QWidget* opener, std::function<void(bool saved)> closed = {});

    bool isWide() const { return m_wide; }
    bool saved() const { return m_saved; }
    MedicineSearchBar* searchBar() const { return m_search; }
    const std::vector<ChallanLineCard*>& cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildBottomPanel();
    void showState();
    void fillHeader(const ChallanFormState& s);
    void syncCards(const ChallanFormState& s);
    void arrange();
    void save();
    void takeKeyboard();
    // Leaving with typed work asks "Discard Changes?" first (the back arrow, Esc, the window's close).
    void leave();
    void askToDiscard();
    json workKey() const;
    bool holdsUnsavedWork() const;

    ChallanFormNotifier& m_form;
    ProviderContainer& m_scope;
    bool m_editing = false;
    bool m_wide = true;
    bool m_saved = false;
    bool m_wasLoading = false;
    bool m_leaving = false;
    std::optional<json> m_opened; // the work as the form opened with it, once shown

    QStackedWidget* m_body = nullptr;
    QLabel* m_error = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_gstin = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_state = nullptr;
    QLineEdit* m_stateCode = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_vehicle = nullptr;
    QLineEdit* m_transporter = nullptr;
    QComboBox* m_reason = nullptr;
    QLineEdit* m_otherReason = nullptr;
    QWidget* m_otherReasonField = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    MedicineSearchBar* m_search = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    std::vector<ChallanLineCard*> m_cards;
    std::unique_ptr<challan_form::FieldRows> m_recipientRows;
    std::unique_ptr<challan_form::FieldRows> m_transportRows;
    std::unique_ptr<challan_form::FieldRows> m_bottomRows;
    QLabel* m_subTotal = nullptr;
    QLabel* m_gst = nullptr;
    QLabel* m_grandTotal = nullptr;
    QWidget* m_totalsLeft = nullptr;
    QPushButton* m_saveButton = nullptr;
    BusyMark* m_saveBusy = nullptr;
};

// One line of the form: its name, numbers and unit, and its amounts. It keeps the line it shows, so the
// screen can tell a card whose line moved or changed (built afresh) from one being typed into (kept).
class ChallanLineCard : public QFrame {
    Q_OBJECT
public:
    ChallanLineCard(int index, const ChallanFormItem& line, QWidget* parent);

    const ChallanFormItem& line() const { return m_line; }
    void setIndex(int index) { m_index = index; }
    void setWide(bool wide);
    QLineEdit* numberField(const QString& key) const;
    QLineEdit* nameField() const { return m_name; }
    QComboBox* unitBox() const { return m_unit; }
    // The line's amounts as shown: "Taxable: ₹90.00 CGST: ₹5.40 SGST: ₹5.40 Total: ₹100.80".
    QString amountsText() const;

    // What a number field shows: nothing for 0, else the number with a decimal point (1.0, 12.5).
    static QString numberText(double value);

Q_SIGNALS:
    void edited(int index, const QString& key, const QVariant& value);
    void removeAsked(int index);

private:
    void showAmounts();

    int m_index;
    ChallanFormItem m_line;
    QLineEdit* m_name = nullptr;
    QComboBox* m_unit = nullptr;
    std::vector<std::pair<QString, QLineEdit*>> m_numbers;
    std::vector<QLabel*> m_amountLabels; // Taxable, CGST, SGST, Total
    std::unique_ptr<challan_form::FieldRows> m_rows;
    std::unique_ptr<challan_form::FieldRows> m_amountRows;
    std::vector<QWidget*> m_fieldHolders; // Qty, Free, Unit, Rate, GST%, MRP, Disc%
};

} // namespace kelvora
