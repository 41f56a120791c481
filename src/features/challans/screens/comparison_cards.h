#pragma once

// What both reconcile pages show of a bill being read and of its comparison: the scan's progress bar, the
// "Re-upload" button, the spinner of the button that posts, and the column of comparison cards.

#include "core/widgets/busy_mark.h"
#include "features/challans/providers/bill_reconcile_holder.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

class QProgressBar;

namespace kelvora::reconcile_view {

// The thin bar of a scan's progress, in thousandths; `setScanProgress` sets it from a state's 0 to 1, and
// `colourProgress` paints its filled part.
QProgressBar* scanProgressBar(const QString& name, QWidget* parent);
void setScanProgress(QProgressBar* bar, double progress);
void colourProgress(QProgressBar* bar, const QColor& colour);

// "Re-upload" with the refresh icon, in the page's foot bar.
QPushButton* makeReuploadButton(const QString& name, QWidget* parent);

// The white spinner shown at `at` on the button while its run is under way, hidden until then.
BusyMark* buttonSpinner(QPushButton* button, QPoint at);

// Shows the rows in `cards`: made anew, one `Card` per row whose edits go to `holder`, when the rows are
// another scan's (`shownRows` tells which rows the cards were made for); else each card shows its row again,
// which keeps the focus and what is being typed.
template <class Card, class Holder>
void showComparisonCards(const ComparisonRows& rows, Holder* holder, std::vector<Card*>& cards,
                         std::vector<const ReconcileComparisonItem*>& shownRows, QVBoxLayout* column, QWidget* parent)
{
    std::vector<const ReconcileComparisonItem*> now;
    for (const auto& row : rows)
        now.push_back(row.get());
    if (now != shownRows) {
        for (Card* card : cards)
            card->deleteLater();
        cards.clear();
        for (size_t i = 0; i < now.size(); ++i) {
            const int index = int(i);
            auto* card = new Card([holder, index] { holder->toggleItemEditing(index); },
                                  [holder, index](const QString& key, const auto& value) { holder->updateBillItemField(index, key, value); },
                                  parent);
            column->addWidget(card);
            cards.push_back(card);
        }
        shownRows = now;
    }
    for (size_t i = 0; i < cards.size(); ++i)
        cards[i]->showRow(*rows[i]);
}

} // namespace kelvora::reconcile_view
