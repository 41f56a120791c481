#pragma once

// Sections both reconcile pages show once a bill has been read: the comparison's summary (a tile per
// status and the three totals) and the bill's header (number, date, payment mode and, for a credit bill,
// the due date), each named after the page's prefix.

#include "core/guarded.h"
#include "features/challans/logic/reconcile_comparison.h"

#include <QFrame>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

struct ComparisonFigures;

class ComparisonSummaryCard : public QFrame {
    Q_OBJECT
public:
    // Tiles named prefix + "Match", "Mismatch", "Missing", "New" (their counts with "Count" after);
    // the totals prefix + "ChallanTotal", "BillTotal", "Difference".
    ComparisonSummaryCard(const QString& prefix, QWidget* parent);

    void showFigures(const ComparisonFigures& figures, const QString& challanTotal, const QString& billTotal,
                     const QString& difference, const QColor& differenceColour);

private:
    QLabel* m_counts[4] = {};
    QLabel* m_challanTotal = nullptr;
    QLabel* m_billTotal = nullptr;
    QLabel* m_difference = nullptr;
};

class BillHeaderCard : public QFrame {
    Q_OBJECT
public:
    struct Look {
        QString prefix;           // the parts are prefix + "BillNumber", "BillDate", "PaymentMode", "DueDate"
        QString numberCaption;    // "Bill Number"
        QString dateFormat;       // how the dates are written: "dd MMM yyyy"
        int billDateDaysAhead = 30;
        bool saysSeveralNumbers = false; // "Multiple bills detected" under a number with a comma
    };
    struct Changes {
        std::function<void(const QString&)> number;
        std::function<void(const QDateTime&)> billDate;
        std::function<void(const QString&)> paymentMode;
        std::function<void(const QDateTime&)> dueDate;
    };

    BillHeaderCard(Look look, Changes changes, QWidget* parent);

    // Shows the header, leaving alone the number being typed.
    void showHeader(const BillHeader& bill);

    QLineEdit* numberField() const { return m_number; }
    QLabel* severalNote() const { return m_several; }
    QPushButton* billDateButton() const { return m_billDate; }
    QComboBox* paymentModeBox() const { return m_mode; }
    QWidget* dueDateField() const { return m_dueDateField; }
    QPushButton* dueDateButton() const { return m_dueDate; }

private:
    // The bill's date (from 1 Jan 2020 to the days ahead of the look) or a credit bill's due date (within
    // the coming year), picked from the one shown or a proposed one.
    void pickDate(bool due);

    Look m_look;
    Changes m_changes;
    BillHeader m_shown;
    QLineEdit* m_number = nullptr;
    QLabel* m_several = nullptr;
    QPushButton* m_billDate = nullptr;
    QComboBox* m_mode = nullptr;
    QWidget* m_dueDateField = nullptr;
    QPushButton* m_dueDate = nullptr;
};

// The header's changes handed to a reconcile holder's setters.
template <class Holder>
BillHeaderCard::Changes billHeaderChanges(Holder* holder)
{
    const Guarded<Holder> h(holder);
    return {[h](const QString& number) { h->setBillNumber(number); }, [h](const QDateTime& day) { h->setBillDate(day); },
            [h](const QString& mode) { h->setPaymentMode(mode); }, [h](const QDateTime& day) { h->setDueDate(day); }};
}

} // namespace kelvora
