#pragma once

// One line of the counter's cart: quantity, unit, rate, discounts and free quantity, sent to the billing
// state holder on every change. The fields follow the line when it changes elsewhere, but never rewrite
// text that already reads as the line's value (a half-typed "12." stays); a quantity, free quantity or
// rate field left holding a text the line did not take (empty, 0) shows the line's value again. The view
// lays itself out wide (one row of details, quantity, rate and amount) when it is given 600 pixels or
// more, else compact (name and amount on top, then the quantity row, the margin and the discounts).

#include "models/billing_item_dto.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class BillingNotifier;

class BillingCartItemWidget : public QFrame {
    Q_OBJECT
public:
    // displayIndex: shown plus one (the oldest line shows 1).
    BillingCartItemWidget(BillingNotifier& billing, const BillingItemDto& line, int displayIndex,
                          QWidget* parent = nullptr);

    // The same line (same id) changed, or moved in the cart.
    void setLine(const BillingItemDto& line, int displayIndex);
    const QString& lineId() const { return m_line.id; }
    // A line just added: its quantity text selected, so that typing replaces it. Only the wide layout
    // also gives the field the keyboard focus.
    void focusQuantity();
    bool isCompact() const { return m_compact; }

    static constexpr int kWideWidth = 600;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A quantity could not be raised for lack of stock: the quick stock update for this line.
    void stockUpdateRequested(const QString& lineId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool compact);
    void showLine();
    void showLabels();
    void quantityEdited(const QString& text);
    void freeQuantityEdited(const QString& text);
    void stepQuantity(double delta);

    BillingNotifier& m_billing;
    BillingItemDto m_line;
    int m_displayIndex = 0;
    bool m_showing = false;
    bool m_compact = false;
    bool m_arranged = false;

    QLabel* m_number = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_batch = nullptr;
    QLabel* m_prices = nullptr;
    QWidget* m_rackRow = nullptr; // shelf icon and rack text
    QLabel* m_rack = nullptr;
    QLabel* m_margin = nullptr;
    QPushButton* m_minus = nullptr;
    QPushButton* m_plus = nullptr;
    QLineEdit* m_qty = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_rate = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_gst = nullptr;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_tradeDiscount = nullptr;
    QLineEdit* m_schemeDiscount = nullptr;
    QLineEdit* m_freeQty = nullptr;
    QLabel* m_discountLabel = nullptr;
    QLabel* m_tradeLabel = nullptr;
    QLabel* m_schemeLabel = nullptr;
    QLabel* m_freeLabel = nullptr;
    QLabel* m_rateCaption = nullptr;
    QLabel* m_totalCaption = nullptr;
    QPushButton* m_remove = nullptr;
    QFrame* m_divider = nullptr;
};

} // namespace kelvora
