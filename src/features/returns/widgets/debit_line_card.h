#pragma once

// One purchase line that can still go back to the supplier: its name, unit, cost and what is left, the
// value chosen, and the quantity controls with a decimal field (and the free quantity's when there are
// free goods left).

#include <QFrame>

class QLabel;

namespace kelvora {

class QuantityStepper;
struct ReturnablePurchaseItem;

class DebitLineCard : public QFrame {
    Q_OBJECT
public:
    DebitLineCard(const ReturnablePurchaseItem& item, QWidget* parent = nullptr);
    void show(const ReturnablePurchaseItem& item);

    QuantityStepper* paid() const { return m_paid; }
    QuantityStepper* free() const { return m_free; }

Q_SIGNALS:
    void quantityRequested(double value);
    void freeQuantityRequested(double value);

private:
    QLabel* m_name;
    QLabel* m_detail;
    QLabel* m_batch;
    QLabel* m_value;
    QLabel* m_returning;
    QuantityStepper* m_paid;
    QuantityStepper* m_free = nullptr;
};

} // namespace kelvora
