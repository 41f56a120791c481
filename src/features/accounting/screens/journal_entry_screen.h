#pragma once

// "Journal Entry": a voucher of any type ("Journal", "Payment", "Receipt", "Contra") typed as free debit
// and credit lines on the keyboard voucher grid, posted through the books' service; the server numbers it.
//
// Ctrl+A anywhere in the screen saves (once per press, text fields included); Alt+D outside the grid's
// rows opens the date picker. A save is refused before anything is sent when the voucher does not
// balance, when a row cannot be sent as it stands, or when it has no lines; while a post runs, further
// saves are ignored. A posted voucher resets the header (type "Journal", now, no narration) and the
// grid keeps its lines, so saving again posts them as a further voucher. The journal screen moves the
// focus on: to the type at opening, to the date after a type is chosen, to the narration after a date
// is picked; the payment and receipt screens move it nowhere on their own.
//
// The payment and receipt screens are this screen with a fixed voucher type and, in place of the type's
// drop-down, how the money moved (VoucherModeFields), written into the narration as its suffix.

#include "features/accounting/providers/accounting_provider.h"
#include "features/accounting/screens/voucher_screen_base.h"
#include "features/accounting/widgets/keyboard_voucher_grid.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace kelvora {

class KeyboardVoucherGrid;
class ProviderContainer;
class VoucherModeFields;

struct VoucherScreenKind {
    QString objectName;
    QString title;
    QString fixedType;   // empty: the type is chosen on the screen
    QString savedPrefix; // the success message before the voucher's number; empty: "Voucher saved successfully"
};

class JournalEntryScreen : public VoucherScreen {
    Q_OBJECT
public:
    explicit JournalEntryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // Null on the payment and receipt screens.
    QComboBox* voucherTypeBox() const { return m_type; }
    // Null on the journal screen.
    VoucherModeFields* modeFields() const { return m_mode; }
    QPushButton* dateField() const { return m_date; }
    QLineEdit* narrationField() const { return m_narration; }
    KeyboardVoucherGrid* grid() const { return m_grid; }
    QPushButton* clearButton() const { return m_clear; }
    const QDateTime& voucherDate() const { return m_voucherDate; }
    // Whether the form is on screen (not the spinner of a first chart load).
    bool formShown() const;

    void save();
    void clear();
    void selectDate();

protected:
    JournalEntryScreen(ProviderContainer& container, VoucherScreenKind kind, QWidget* parent);

private:
    void showState(const AccountingState& state);
    void newGrid();
    void showDate();
    bool takeKey(const QKeyEvent& key, QWidget* target, bool act);
    void saved() override;

    VoucherScreenKind m_kind;
    QStackedWidget* m_body = nullptr;
    QComboBox* m_type = nullptr;
    VoucherModeFields* m_mode = nullptr;
    QPushButton* m_date = nullptr;
    QLineEdit* m_narration = nullptr;
    QScrollArea* m_gridArea = nullptr;
    QPointer<KeyboardVoucherGrid> m_grid;
    QDateTime m_voucherDate;
    std::vector<AccountDto> m_accounts;
};

} // namespace kelvora
