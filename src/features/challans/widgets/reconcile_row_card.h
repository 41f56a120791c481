#pragma once

// One comparison row on the reconcile page of a single challan: the name with the bill's batch, the
// status chip, the challan's and the bill's quantity, rate, net rate and amount, the stock the row moves,
// and, while the row is open for editing, inputs for every bill value. An input hands each change on at
// once; the card is shown again from the row afterwards, leaving alone the input being typed into.

#include "features/challans/logic/reconcile_comparison.h"

#include <QFrame>
#include <QVariant>

#include <functional>
#include <map>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kelvora {

class ReconcileRowCard : public QFrame {
    Q_OBJECT
public:
    using Edit = std::function<void(const QString& key, const QVariant& value)>;

    ReconcileRowCard(std::function<void()> toggleEditing, Edit edit, QWidget* parent = nullptr);

    void showRow(const ReconcileComparisonItem& row);

    // The input of a bill value by its key ("billQty", "billBatchNumber", ...).
    QLineEdit* input(const QString& key) const;
    QToolButton* editToggle() const { return m_toggle; }
    QLabel* statusChip() const { return m_chip; }
    QLabel* stockLabel() const { return m_stock; }
    QLabel* billAmountLabel() const { return m_billAmount; }

private:
    QLineEdit* addInput(const QString& key, bool number, QWidget* parent);

    Edit m_edit;
    QLabel* m_name = nullptr;
    QLabel* m_batch = nullptr;
    QLabel* m_chip = nullptr;
    QLabel* m_challanQty = nullptr;
    QLabel* m_challanRate = nullptr;
    QLabel* m_challanNet = nullptr;
    QLabel* m_challanAmount = nullptr;
    QToolButton* m_toggle = nullptr;
    QLabel* m_billQty = nullptr;
    QLabel* m_billRate = nullptr;
    QLabel* m_billNet = nullptr;
    QLabel* m_billAmount = nullptr;
    QWidget* m_editor = nullptr;
    QLabel* m_stock = nullptr;
    std::map<QString, QLineEdit*> m_inputs;
};

} // namespace kelvora
