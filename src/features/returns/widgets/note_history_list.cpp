/*
 * Turns credit and debit notes into one kind of row holding finished texts and colours, then
 * paints the rows directly instead of keeping a widget for each card. NoteRow::of() formats a note
 * when the model takes it in; the delegate reads the row at paint time and only shortens what does
 * not fit. The spinner is an extra row just after the last note, so a row number has to be checked
 * before note() is called with it. Painting and click testing share pdfChip() and must give it the
 * same rectangle.
 */
#include "features/returns/widgets/note_history_list.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/returns/models/debit_note.h"
#include "features/returns/models/sales_return.h"
#include "features/returns/widgets/returns_icons.h"

#include <QPainter>

namespace kelvora {

namespace {

const QColor kAmber = AppColors::warning;
const QColor kBlue = AppColors::blue600;

QColor faint(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

struct Fonts {
    QFont title = interFont(14, QFont::Bold);
    QFont body = interFont(12, QFont::Normal);
    QFont italic = [] {
        QFont f = interFont(12, QFont::Normal);
        f.setItalic(true);
        return f;
    }();
    QFont badge = interFont(10, QFont::DemiBold);
    QFont amount = interFont(15, QFont::Bold);
    QFont small = interFont(11, QFont::Normal);
};

// Built at the first call, when the application object that fonts depend on exists, and then
// reused by later paints.
const Fonts& fonts()
{
    static const Fonts f;
    return f;
}

QString localDate(const QDateTime& moment, const QString& format)
{
    return moment.toLocalTime().toString(format);
}

// Takes 4 pixels off the top and bottom: a 104-pixel row holds a 96-pixel card, and neighbouring
// cards stand 8 pixels apart.
QRect cardOf(const QRect& item)
{
    return item.adjusted(0, 4, -1, -4);
}

} // namespace

// The italic flag is set only together with a reason, so the invoice line is never slanted.
NoteRow NoteRow::of(const CreditNoteResponse& note)
{
    NoteRow r;
    r.id = note.id;
    r.number = note.creditNoteNumber;
    r.badge = note.isFullReturn ? QStringLiteral("Full Return") : QStringLiteral("Partial");
    r.badgeColour = note.isFullReturn ? AppColors::error : kAmber;
    r.lines << QStringLiteral("Invoice: ") + note.originalInvoiceNumber;
    if (!note.reason.isEmpty()) {
        r.lines << note.reason;
        r.italicLast = true;
    }
    r.amount = formatRupees(note.refundAmount);
    r.amountColour = AppColors::error;
    r.underAmount = QStringLiteral("GST: ") + formatRupees(note.gstRefund);
    r.date = localDate(note.createdAt, QStringLiteral("dd MMM yyyy, hh:mm AP"));
    r.tileColour = AppColors::error;
    r.icon = QStringLiteral("receipt");
    return r;
}

// The date goes under the amount here and `date` stays empty, so nothing is drawn beside the chip.
// With a reason the card has three lines, otherwise two.
NoteRow NoteRow::of(const DebitNoteResponse& note)
{
    NoteRow r;
    r.id = note.id;
    r.number = note.debitNoteNumber;
    r.badge = note.isFullReturn ? QStringLiteral("Full") : QStringLiteral("Partial");
    r.badgeColour = note.isFullReturn ? AppColors::primary : kAmber;
    r.lines << note.supplierName << QStringLiteral("Purchase: ") + note.originalPurchaseNumber;
    if (note.reason && !note.reason->isEmpty()) {
        r.lines << QStringLiteral("Reason: ") + *note.reason;
        r.italicLast = true;
    }
    r.amount = formatRupees(note.debitAmount);
    r.amountColour = AppColors::primary;
    r.underAmount = localDate(note.createdAt, QStringLiteral("dd MMM yyyy"));
    r.tileColour = kBlue;
    r.icon = QStringLiteral("note");
    return r;
}

void NoteListModel::setSpinner(bool spinner)
{
    // Announcing a spinner that is already there would tell the view of a row that rowCount() does
    // not count.
    if (spinner == m_spinner)
        return;
    // One past the last note: with 20 notes the spinner is row 20. The flag changes between the
    // begin and end calls so that rowCount() agrees with what the view is told.
    const int at = int(m_rows.size());
    if (spinner) {
        beginInsertRows({}, at, at);
        m_spinner = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, at, at);
        m_spinner = false;
        endRemoveRows();
    }
}

int NoteListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_spinner ? 1 : 0);
}

QVariant NoteListModel::data(const QModelIndex& index, int role) const
{
    // The spinner has to be turned away here, because its row number lies past the end of m_rows.
    if (role != Qt::DisplayRole || !index.isValid() || isSpinner(index.row()))
        return {};
    return m_rows[size_t(index.row())].number;
}

QSize NoteCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The width is only a token, as paint() stretches the row to the viewport. The height is the
    // same for notes and spinner, which setUniformItemSizes() relies on.
    return {1, rowHeight};
}

// Measured from the card's lower right corner. For an item at 0,0 of 400 by 104 the card ends at
// 398,99, which puts the chip at 320,61 with a size of 64 by 26.
QRect NoteCardDelegate::pdfChip(const QRect& item)
{
    const QRect card = cardOf(item);
    return QRect(card.right() - 14 - 64, card.bottom() - 12 - 26, 64, 26);
}

void NoteCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The rows are read through note(), not through roles, so an index from another model type
    // paints nothing.
    const auto* model = qobject_cast<const NoteListModel*>(index.model());
    if (!model)
        return;
    // Both ways out below must call restore(), or the pen, brush and font would leak into the next
    // row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QRect item = option.rect;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        item.setRight(view->viewport()->width() - 1);
    if (model->isSpinner(index.row())) {
        const QRectF ring(item.center().x() - 11, item.center().y() - 11, 22, 22);
        p->setPen(QPen(faint(AppColors::primary, 50), 2.5));
        p->drawEllipse(ring);
        p->setPen(QPen(AppColors::primary, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts sixteenths of a degree, anticlockwise from three o'clock. Angle 0 thus starts
        // at the top, growing angles move the start clockwise, and the arc covers 100 degrees
        // clockwise from there.
        p->drawArc(ring, (90 - m_angle) * 16, -100 * 16);
        p->restore();
        return;
    }
    const NoteRow& r = model->note(index.row());
    const Fonts& f = fonts();
    const QRect card = cardOf(item);
    p->setPen(QPen(AppColors::border, 1));
    p->setBrush(AppColors::white);
    // The half-pixel inset centres the one-pixel border on whole pixels, which keeps it sharp
    // under antialiasing.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->setBrush(Qt::NoBrush);

    // The tile.
    const QRect tile(card.left() + 14, card.top() + 14, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(faint(r.tileColour, 26));
    p->drawRoundedRect(QRectF(tile), 10, 10);
    p->setBrush(Qt::NoBrush);
    p->drawPixmap(tile.center().x() - 11, tile.center().y() - 11, returnsIcon(r.icon, r.tileColour, 22));

    // The amount column.
    const int amountWidth = 150;
    const QRect amountBox(card.right() - 14 - amountWidth, card.top() + 12, amountWidth, 22);
    p->setFont(f.amount);
    p->setPen(r.amountColour);
    p->drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, r.amount);
    p->setFont(f.small);
    p->setPen(AppColors::textGrey);
    p->drawText(amountBox.translated(0, 22), Qt::AlignRight | Qt::AlignVCenter, r.underAmount);

    // The number, its badge and the lines under it.
    const int x = tile.right() + 13;
    const int textRight = amountBox.left() - 12;
    p->setFont(f.title);
    p->setPen(AppColors::text);
    const QFontMetrics titleMetrics(f.title);
    // Keeps 110 pixels back for the badge, but grants the number at least 40. In a 400-pixel
    // viewport x is 66 and textRight 222, which leaves 46.
    const QString number = titleMetrics.elidedText(r.number, Qt::ElideRight, std::max(40, textRight - x - 110));
    const QRect numberBox(x, card.top() + 12, titleMetrics.horizontalAdvance(number), 20);
    p->drawText(numberBox, Qt::AlignLeft | Qt::AlignVCenter, number);
    const QFontMetrics badgeMetrics(f.badge);
    const QRect badge(numberBox.right() + 8, numberBox.top() + 2, badgeMetrics.horizontalAdvance(r.badge) + 14, 16);
    p->setPen(Qt::NoPen);
    p->setBrush(faint(r.badgeColour, 26));
    p->drawRoundedRect(QRectF(badge), 8, 8);
    p->setBrush(Qt::NoBrush);
    p->setFont(f.badge);
    p->setPen(r.badgeColour);
    p->drawText(badge, Qt::AlignCenter, r.badge);

    const QRect chip = pdfChip(item);
    // Stops short of both the amount column and the chip; at these widths the amount column is the
    // nearer limit.
    const int linesRight = std::min(textRight, chip.left() - 8);
    int y = numberBox.bottom() + 3;
    // The third line ends 7 pixels above the card's lower edge, so a fourth 18-pixel line would
    // run out of the card.
    for (int i = 0; i < r.lines.size() && i < 3; ++i) {
        const bool italic = r.italicLast && i == r.lines.size() - 1;
        p->setFont(italic ? f.italic : f.body);
        p->setPen(i == 0 ? AppColors::textSecondary : AppColors::textGrey);
        const QFontMetrics m(p->font());
        p->drawText(QRect(x, y, linesRight - x, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    m.elidedText(r.lines[i], Qt::ElideRight, linesRight - x));
        y += 18;
    }

    // The date and the chip.
    p->setFont(f.small);
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(chip.left() - 170, chip.top(), 160, chip.height()), Qt::AlignRight | Qt::AlignVCenter, r.date);
    p->setPen(QPen(faint(AppColors::primary, 90), 1));
    p->setBrush(AppColors::primaryTint);
    p->drawRoundedRect(QRectF(chip), 13, 13);
    p->setBrush(Qt::NoBrush);
    p->drawPixmap(chip.left() + 9, chip.center().y() - 7, returnsIcon(QStringLiteral("download"), AppColors::primary, 14));
    p->setFont(f.badge);
    p->setPen(AppColors::primary);
    p->drawText(chip.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PDF"));
    p->restore();
}

NoteListView::NoteListView(NoteListModel* model, QWidget* parent)
    : CardListView(parent), m_model(model), m_delegate(new NoteCardDelegate(this))
{
    // Lets the view take one row's size for all of them, so long histories are not measured row by
    // row.
    setUniformItemSizes(true);
    setModel(model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // The page shows through between the cards (a palette, not a style sheet, which would slow each paint).
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The range check keeps note() off the spinner row. The signal carries the note's id, which
    // stays meaningful when rows move.
    connect(this, &CardListView::cardClicked, this, [this](int row, int part) {
        if (part == NoteCardDelegate::pdfPart && row >= 0 && row < m_model->noteCount())
            Q_EMIT pdfClicked(m_model->note(row).id);
    });
}

QRect NoteListView::pdfChipOf(int row) const
{
    QRect item = visualRect(m_model->index(row));
    // Repeats the widening done in paint(); without it the clickable area would not match the
    // drawn chip.
    item.setRight(viewport()->width() - 1);
    return NoteCardDelegate::pdfChip(item);
}

int NoteListView::partAt(int row, const QPoint& pos) const
{
    // The spinner's row equals noteCount(), so it counts as no part of a card.
    if (row < 0 || row >= m_model->noteCount())
        return noPart;
    return pdfChipOf(row).contains(pos) ? NoteCardDelegate::pdfPart : cardPart;
}

void NoteListView::setSpinnerAngle(int degrees)
{
    // Only stores the angle, which shows when the spinner row is next painted.
    m_delegate->setSpinnerAngle(degrees);
}

} // namespace kelvora
