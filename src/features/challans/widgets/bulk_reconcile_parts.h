#pragma once

// Pieces of the bulk reconcile page: a challan's row in the selection (a tick, its number, date, items
// and value), one comparison row as a card with its value lines and the six-field editor, and the
// confirmation before the run.

#include "features/challans/logic/reconcile_comparison.h"
#include "features/challans/models/challan_models.h"

#include <QDialog>
#include <QFrame>
#include <QVariant>

#include <functional>
#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

// A total of the bulk summary: "₹" then the amount with thousands grouped and two decimals, the sign
// after the rupee sign ("₹-12.50", "₹1,234.50").
QString bulkTotalText(double amount);

class ElidedLabel;
struct BulkReconcileState;

// One challan of the supplier in the selection panel; a click anywhere on it toggles it.
class ChallanPickRow : public QFrame {
    Q_OBJECT
public:
    ChallanPickRow(const IncomingChallanListItem& challan, std::function<void()> toggle, QWidget* parent = nullptr);
    void setTicked(bool ticked);
    QCheckBox* tick() const { return m_tick; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_toggle;
    QCheckBox* m_tick = nullptr;
    bool m_ticked = false; // as the selection last said
};

// One comparison row: the name and status in a band of the status colour, the challan's and the bill's
// quantity, rate and amount with their differences, and (but for a missing row) the bill values' editor.
class BulkComparisonCard : public QFrame {
    Q_OBJECT
public:
    using Edit = std::function<void(const QString& key, double value)>;

    BulkComparisonCard(std::function<void()> toggleEditing, Edit edit, QWidget* parent = nullptr);
    void showRow(const ReconcileComparisonItem& row);

    QLineEdit* field(const QString& key) const;
    QPushButton* editLine() const { return m_editLine; }
    QLabel* badge() const { return m_badge; }
    // The difference texts of the "Qty", "Rate" and "Amount" lines.
    QLabel* difference(int line) const { return m_diffs[line]; }

    // A difference as the card writes it: "—" for none, else whole units with a sign before a gain.
    static QString differenceText(double difference);

private:
    Edit m_edit;
    QFrame* m_band = nullptr;
    ElidedLabel* m_name = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_challanValues[3] = {};
    QLabel* m_billValues[3] = {};
    QLabel* m_diffs[3] = {};
    QPushButton* m_editLine = nullptr;
    QWidget* m_editor = nullptr;
    std::map<QString, QLineEdit*> m_fields;
};

// "Confirm Bulk Reconciliation": the counts and the stock the run moves, as they were when it opened.
class BulkReconcileConfirmDialog : public QDialog {
    Q_OBJECT
public:
    BulkReconcileConfirmDialog(const BulkReconcileState& state, QWidget* parent);
    QLabel* questionLabel() const { return m_question; }
    QLabel* impactLabel() const { return m_impact; }

private:
    QLabel* m_question = nullptr;
    QLabel* m_impact = nullptr;
};

} // namespace kelvora
