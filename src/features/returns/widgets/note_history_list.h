#pragma once

// The credit-note and debit-note histories as one painted list: a card per note (a tile, the number with
// its badge, up to three lines under it, the amount with a line under it, the date and a "PDF" chip) and
// a spinner row while a further page comes. Notes appended to the list are laid out alone: a page added
// to thousands of notes costs that page.

#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

struct CreditNoteResponse;
struct DebitNoteResponse;

// What a card shows.
struct NoteRow {
    QString id;
    QString number;
    QString badge;
    QColor badgeColour;
    QStringList lines;    // under the number; the last one in italics when `italicLast`
    bool italicLast = false;
    QString amount;
    QColor amountColour;
    QString underAmount;  // "GST: ..." or the date
    QString date;         // beside the chip
    QColor tileColour;
    QString icon;         // returnsIcon name

    static NoteRow of(const CreditNoteResponse& note);
    static NoteRow of(const DebitNoteResponse& note);
};

class NoteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Shows `notes` (any list with size() and [i]), with a spinner row after them when `spinner`. When
    // they begin with the notes shown already (the same first and last of those), only the rest are made
    // into rows and inserted.
    template <class Notes>
    void show(const Notes& notes, bool spinner);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int noteCount() const { return int(m_rows.size()); }
    bool isSpinner(int row) const { return m_spinner && row == int(m_rows.size()); }
    const NoteRow& note(int row) const { return m_rows[size_t(row)]; }

private:
    void setSpinner(bool spinner);

    std::vector<NoteRow> m_rows;
    bool m_spinner = false;
};

class NoteCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 104;
    static constexpr int pdfPart = 2;

    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the "PDF" chip of a card in `item` stands.
    static QRect pdfChip(const QRect& item);
    void setSpinnerAngle(int degrees) { m_angle = degrees; }

private:
    int m_angle = 0;
};

class NoteListView : public CardListView {
    Q_OBJECT
public:
    NoteListView(NoteListModel* model, QWidget* parent = nullptr);
    NoteListModel* noteModel() const { return m_model; }
    // The chip of the card of `row`, in the viewport.
    QRect pdfChipOf(int row) const;

Q_SIGNALS:
    void pdfClicked(const QString& noteId);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int row) const override { return m_model->isSpinner(row); }
    void setSpinnerAngle(int degrees) override;

private:
    NoteListModel* m_model;
    NoteCardDelegate* m_delegate;
};

template <class Notes>
void NoteListModel::show(const Notes& notes, bool spinner)
{
    const size_t shown = m_rows.size();
    const bool continues = notes.size() >= shown &&
                           (shown == 0 || (m_rows.front().id == notes[0].id && m_rows.back().id == notes[shown - 1].id));
    if (!continues) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(notes.size());
        for (size_t i = 0; i < notes.size(); ++i)
            m_rows.push_back(NoteRow::of(notes[i]));
        m_spinner = spinner;
        endResetModel();
        return;
    }
    if (notes.size() > m_rows.size()) {
        setSpinner(false);
        beginInsertRows({}, int(m_rows.size()), int(notes.size()) - 1);
        for (size_t i = m_rows.size(); i < notes.size(); ++i)
            m_rows.push_back(NoteRow::of(notes[i]));
        endInsertRows();
    }
    setSpinner(spinner);
}

} // namespace kelvora
