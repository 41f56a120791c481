#pragma once

// The bar over a counter page: the back arrow (an edit only), the page's mark and title, the backdate
// button and the bill's date, then the bill's number and the Wholesale and Zero GST switches. It shows
// the billing state and changes it; the back arrow is the page's to handle (backClicked).
//
// Two arrangements of the same controls:
//   Wide     one bar (the desktop counter); the number and modes go under the title in a narrow window.
//   Compact  two rows (the one-column counter): back, title, date and calendar; then the number, the
//            width of the row, with the modes. Always an edit.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kelvora {

class BillingNotifier;
struct BillingState;

class BillingHeader : public QWidget {
    Q_OBJECT
public:
    enum class Layout { Wide, Compact };

    // `edit`: the header of a past invoice being edited ("Edit Invoice" with the back arrow).
    BillingHeader(BillingNotifier& billing, Layout layout, bool edit, QWidget* parent = nullptr);

    void showState(const BillingState& state);
    QCheckBox* wholesaleSwitch() const { return m_wholesale; }

Q_SIGNALS:
    void backClicked();

private:
    void buildWide(bool edit);
    void buildCompact();
    void follow();

    BillingNotifier& m_billing;
    QWidget* m_back = nullptr;
    QWidget* m_backdate = nullptr;
    QLabel* m_date = nullptr;
    QLineEdit* m_invoiceNumber = nullptr;
    QString m_invoiceNumberKey;
    QCheckBox* m_wholesale = nullptr;
    QCheckBox* m_zeroGst = nullptr;
};

} // namespace kelvora
