#pragma once

// One sold line that can still come back: its name, unit refund and what was sold, the line's refund,
// and the paid and free quantity controls. Wide (600 pixels and more) the controls stand in the rows of
// the name and of the free label; narrower they stack under the name.

#include <QFrame>

class QGridLayout;
class QLabel;

namespace kelvora {

class QuantityStepper;
struct ReturnableItem;

class ReturnLineCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int wideFrom = 600;

    ReturnLineCard(const ReturnableItem& item, QWidget* parent = nullptr);

    void show(const ReturnableItem& item);
    void setWide(bool wide);
    bool isWide() const { return m_wide; }

    QuantityStepper* paid() const { return m_paid; }
    QuantityStepper* free() const { return m_free; }
    QLabel* refundLabel() const { return m_refund; }

Q_SIGNALS:
    void quantityRequested(double value);
    void freeQuantityRequested(double value);
    // The figure of the paid (or free) quantity was clicked.
    void quantityDialogAsked(bool free);

private:
    void place();

    bool m_wide = true;
    bool m_hasFree;
    QGridLayout* m_grid;
    QWidget* m_nameBlock;
    QLabel* m_name;
    QLabel* m_unit;
    QLabel* m_sold;
    QLabel* m_refund;
    QuantityStepper* m_paid;
    QFrame* m_divider = nullptr;
    QLabel* m_freeLabel = nullptr;
    QuantityStepper* m_free = nullptr;
    QWidget* m_spacer = nullptr;
};

} // namespace kelvora
