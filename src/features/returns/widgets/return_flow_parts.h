#pragma once

// What the sales-return tab and the debit-note tab are both built of: the centred scrolling column, the
// search field of the first step and the cards of what it finds, the way back to the search, the cards of
// the lines to choose from, the spinner page while the note is made, and the check mark of a note made.

#include "features/returns/widgets/returns_ui.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QString>
#include <QVBoxLayout>

#include <functional>
#include <vector>

class QLineEdit;
class QScrollArea;

namespace kelvora::returns_ui {

// A scroll area with a transparent background, added to `into` with `stretch`, whose content is centred
// and at most `maxWidth` wide; its column has margins of 16 and a spacing of 8.
struct CentredScroll {
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
};
CentredScroll centredScroll(QWidget* parent, QVBoxLayout* into, int maxWidth, int stretch);

// The search field of the first step: `icon` leading, 40 pixels tall, framed and turning teal with focus.
QLineEdit* makeSearchField(const QString& name, const QString& placeholder, const QString& icon, QWidget* parent);

// A flat arrow, "Back to search".
QPushButton* backButton(const QString& name, QWidget* parent);

// A document the search found, as a card with `icon` on the left; the rest of its row goes into `line`.
ClickableCard* hitCard(const QString& name, const QString& icon, QWidget* parent, QHBoxLayout** line);

// The spinner and `text` under it, added to `column`, while the note is being made.
void addProcessingMark(QVBoxLayout* column, const QString& text, QWidget* parent);

// The green check mark on a light green disc `diameter` pixels wide.
QLabel* successMark(int iconSize, int diameter, QWidget* parent);

// A thin grey line across.
QFrame* divider(QWidget* parent);

// Shows the document's returnable lines on their cards. The cards are made anew, through `make` (the
// card of line i), only for another document or another number of lines (`shownFor` keeps the document
// they were made for), and else show their lines again, which keeps the scroll position and the focus.
// With `stretchAfter` the column ends in a stretch.
template <class Card, class Item>
void showLineCards(std::vector<Card*>& cards, QString& shownFor, const QString& documentId, const std::vector<Item>& items,
                   QVBoxLayout* column, bool stretchAfter, const std::function<Card*(const Item&, int)>& make)
{
    if (shownFor == documentId && cards.size() == items.size()) {
        for (size_t i = 0; i < cards.size(); ++i)
            cards[i]->show(items[i]);
        return;
    }
    for (Card* card : cards) {
        card->hide();
        card->deleteLater();
    }
    cards.clear();
    while (QLayoutItem* item = column->takeAt(0))
        delete item;
    for (size_t i = 0; i < items.size(); ++i) {
        Card* card = make(items[i], int(i));
        column->addWidget(card);
        cards.push_back(card);
    }
    if (stretchAfter)
        column->addStretch(1);
    shownFor = documentId;
}

} // namespace kelvora::returns_ui
