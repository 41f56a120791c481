/*
 * Holds the prescriptions for a list view, paints each as a card and maps clicks back to the
 * card's parts. show() sets the rows, takeUnasked() hands out the addresses still to be fetched,
 * and setThumbnail() stores each outcome and has the affected rows repainted. The delegate reads
 * everything from the model while painting, so the model must outlive it. Painting and hit-testing
 * share cardRect() and menuRect(), which keeps clicks in step with what is drawn. The spinner is
 * an extra row at index count() with no prescription behind it, so code must rule it out before
 * calling item().
 */
#include "features/prescriptions/widgets/prescription_cards.h"

#include "core/date_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/card_painting.h"
#include "widgets/icons/shell_icons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelvora {

namespace {

const QColor kPdfRed = AppColors::red600;
const QColor kViolet = AppColors::violet600;

} // namespace

// --- model

void PrescriptionListModel::show(const std::vector<PrescriptionResponse>& items, bool spinner)
{
    const size_t held = m_items.size();
    // An append needs the same spinner state and an unchanged start of the list, compared by id
    // and notes. A shorter list, a reordered one or a toggled spinner leads to the reset below.
    bool appended = items.size() >= held && spinner == m_spinner;
    for (size_t i = 0; appended && i < held; ++i)
        appended = items[i].id == m_items[i].id && items[i].notes == m_items[i].notes;
    if (appended) {
        if (items.size() > held) {
            // The last row is inclusive: with 50 held and 100 given, rows 50 to 99 are announced.
            // They go in ahead of the spinner row, if there is one.
            beginInsertRows({}, int(held), int(items.size()) - 1);
            m_items.insert(m_items.end(), items.begin() + qsizetype(held), items.end());
            endInsertRows();
        }
        return;
    }
    // Both fields change inside the reset because rowCount() depends on both. The images and the
    // asked addresses are kept, so a reload does not fetch them again.
    beginResetModel();
    m_items = items;
    m_spinner = spinner;
    endResetModel();
}

void PrescriptionListModel::setThumbnail(const QString& address, const std::optional<QImage>& image)
{
    // A failure is stored as a null image, which thumb() tells apart from an address with no
    // entry, still loading.
    m_images.insert(address, image.value_or(QImage()));
    // The loop runs through all rows because several prescriptions can share an address.
    for (int row = 0; row < count(); ++row)
        if (address == this->address(row))
            Q_EMIT dataChanged(index(row), index(row));
}

int PrescriptionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count() + (m_spinner ? 1 : 0);
}

QVariant PrescriptionListModel::data(const QModelIndex& index, int role) const
{
    // The spinner row is turned away here too, since item() would throw for it.
    if (!index.isValid() || index.row() >= count())
        return {};
    const PrescriptionResponse& p = item(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return p.customerName.isEmpty() ? QStringLiteral("Unknown Customer") : p.customerName;
    return {};
}

QStringList PrescriptionListModel::takeUnasked()
{
    QStringList fresh;
    for (int row = 0; row < count(); ++row) {
        // PDFs, rows without an address and images already answered for need no fetch.
        if (thumb(row) != Thumb::Loading)
            continue;
        const QString at = address(row);
        // Two rows with one address yield it once, and later calls skip it. Nothing removes an
        // address from the set, so a failed image is not asked for again by this model.
        if (!m_asked.contains(at)) {
            m_asked.insert(at);
            fresh << at;
        }
    }
    return fresh;
}

PrescriptionListModel::Thumb PrescriptionListModel::thumb(int row) const
{
    // Tested before the address, so a PDF shows its mark and its file is never fetched as a
    // thumbnail.
    if (item(row).isPdf())
        return Thumb::Pdf;
    const QString at = address(row);
    if (at.isEmpty())
        return Thumb::None;
    const auto found = m_images.constFind(at);
    if (found == m_images.cend())
        return Thumb::Loading;
    return found->isNull() ? Thumb::Failed : Thumb::Shown;
}

// --- delegate

QRect PrescriptionCardDelegate::cardRect(const QRect& item)
{
    // An item 800 wide at x 0 gives a card from x 16, 768 wide and 80 high; the remaining 8 pixels
    // are the gap below.
    return QRect(item.left() + 16, item.top(), item.width() - 32, rowHeight - 8);
}

QRect PrescriptionCardDelegate::menuRect(const QRect& item)
{
    const QRect card = cardRect(item);
    // QRect::right() is the last pixel inside. For that card it is 783, so the button covers x 743
    // to 774.
    return QRect(card.right() - 40, card.center().y() - 16, 32, 32);
}

QSize PrescriptionCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(200, rowHeight);
}

void PrescriptionCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Must come before item(), which has no entry for the spinner row.
    if (m_model->isSpinner(row)) {
        paintCardSpinner(p, option.rect, m_angle, AppColors::primary);
        p->restore();
        return;
    }
    const PrescriptionResponse& rx = m_model->item(row);
    const QRect card = cardRect(option.rect);
    const bool current = option.state & QStyle::State_HasFocus;
    p->setPen(QPen(current ? AppColors::primary : AppColors::border, 1));
    p->setBrush(AppColors::white);
    // The half-pixel inset centres the one-pixel border on whole pixels, so antialiasing does not
    // blur it.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    // Thumbnail.
    const QRect thumb(card.left() + 12, card.top() + 12, thumbSide, thumbSide);
    // One rounded path serves both as the grey backing and as the clip for the image.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(thumb), 6, 6);
    p->fillPath(clip, AppColors::greyBar);
    const auto centred = [&](const QString& icon, const QColor& colour, int size) {
        // The centre of an even-sized QRect rounds down, hence the 1 added. A thumbnail from x 28
        // to 83 has its centre at 55, so a 28-pixel icon starts at 42, with 14 pixels on either
        // side.
        p->drawPixmap(QRect(thumb.center().x() - size / 2 + 1, thumb.center().y() - size / 2 + 1, size, size),
                      shellIconPixmap(icon, colour, size));
    };
    switch (m_model->thumb(row)) {
    case PrescriptionListModel::Thumb::Pdf:
        centred(QStringLiteral("pdf"), kPdfRed, 28);
        break;
    case PrescriptionListModel::Thumb::None:
        centred(QStringLiteral("image"), AppColors::hint, 24);
        break;
    case PrescriptionListModel::Thumb::Failed:
        centred(QStringLiteral("brokenImage"), AppColors::hint, 24);
        break;
    case PrescriptionListModel::Thumb::Loading:
        CardListView::paintSpinner(p, QRect(thumb.center().x() - 8, thumb.center().y() - 8, 16, 16), m_angle);
        break;
    case PrescriptionListModel::Thumb::Shown: {
        // Cover the square: scaled to fill it, the overflow cut.
        const QImage image = m_model->thumbnail(row);
        // A 400x200 image becomes 112x56 for the 56-pixel square, and the clip cuts 28 pixels from
        // each side.
        const QSize filled = image.size().scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(thumb.center().x() - filled.width() / 2 + 1, thumb.center().y() - filled.height() / 2 + 1,
                           filled.width(), filled.height());
        // A nested save keeps the clip to the image; without the restore, the text painted later
        // would be cut to the thumbnail.
        p->save();
        p->setClipPath(clip);
        p->drawImage(target, image);
        p->restore();
        break;
    }
    }

    // Right: day, time and the menu.
    const QRect menu = menuRect(option.rect);
    p->drawPixmap(QRect(menu.center().x() - 9, menu.center().y() - 9, 18, 18),
                  shellIconPixmap(QStringLiteral("moreVert"), AppColors::textGrey, 18));
    const int dateRight = menu.left() - 4;
    p->setFont(interFont(12, QFont::Medium));
    p->setPen(AppColors::textSecondary);
    p->drawText(QRect(dateRight - 100, card.top() + 20, 100, 18), Qt::AlignRight | Qt::AlignVCenter,
                localText(rx.uploadedAt, QStringLiteral("dd MMM yyyy")));
    p->setFont(interFont(11, QFont::Normal));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(dateRight - 100, card.top() + 40, 100, 16), Qt::AlignRight | Qt::AlignVCenter,
                localText(rx.uploadedAt, QStringLiteral("hh:mm AP")));

    // Middle: the lines one below the other.
    const int left = thumb.right() + 14;
    // The date column is 100 wide, so this leaves 8 pixels between it and the text.
    const int right = dateRight - 108;
    int y = card.top() + 12;
    p->setFont(interFont(14, QFont::DemiBold));
    p->setPen(AppColors::text);
    const QString name = rx.customerName.isEmpty() ? QStringLiteral("Unknown Customer") : rx.customerName;
    // Kept free before the name is shortened, so that a long name cannot push the PDF badge into
    // the date column.
    const int badgeRoom = rx.isPdf() ? 44 : 0;
    const QString shownName = QFontMetrics(p->font()).elidedText(name, Qt::ElideRight, std::max(0, right - left - badgeRoom));
    const int nameWidth = QFontMetrics(p->font()).horizontalAdvance(shownName);
    p->drawText(QRect(left, y, nameWidth + 2, 20), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (rx.isPdf())
        paintCardBadge(p, left + nameWidth + 8, QRect(left, y, 10, 20), QStringLiteral("PDF"), kPdfRed);
    y += 22;
    p->setFont(interFont(12, QFont::Normal));
    if (!rx.doctorName.isEmpty()) {
        p->drawPixmap(QRect(left, y + 2, 14, 14), shellIconPixmap(QStringLiteral("person"), AppColors::textGrey, 14));
        p->setPen(AppColors::textSecondary);
        p->drawText(QRect(left + 18, y, std::max(0, right - left - 18), 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(QStringLiteral("Dr. ") + rx.doctorName, Qt::ElideRight,
                                                       std::max(0, right - left - 18)));
        // Moves down only when a doctor was drawn; otherwise the next line takes that place.
        y += 20;
    }
    // The POS badge takes the last line, so the notes of such a prescription are not shown on the
    // card.
    if (rx.isFromPOS()) {
        const int end = paintCardBadge(p, left, QRect(left, y, 10, 18), QStringLiteral("Uploaded via POS"), kViolet);
        if (rx.invoiceNumber && !rx.invoiceNumber->isEmpty()) {
            p->setFont(interFont(11, QFont::Normal));
            p->setPen(AppColors::textGrey);
            p->drawText(QRect(end + 6, y, std::max(0, right - end - 6), 18), Qt::AlignLeft | Qt::AlignVCenter,
                        *rx.invoiceNumber);
        }
    } else if (!rx.notes.isEmpty()) {
        p->setPen(AppColors::textGrey);
        // simplified() folds line breaks and runs of spaces, so notes of several lines fit on one.
        p->drawText(QRect(left, y, std::max(0, right - left), 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(rx.notes.simplified(), Qt::ElideRight, std::max(0, right - left)));
    }
    p->restore();
}

// --- view

PrescriptionListView::PrescriptionListView(PrescriptionListModel* model, QWidget* parent)
    : CardListView(parent), m_model(model), m_delegate(new PrescriptionCardDelegate(model, this))
{
    setObjectName(QStringLiteral("prescriptionList"));
    setModel(model);
    // The view does not take ownership of a delegate through this call; the parent given at
    // construction is what deletes it.
    setItemDelegate(m_delegate);
    // Lets the view measure one row for all, which holds because sizeHint() is constant. A row of
    // varying height would need this removed.
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    setSpacing(0);
    connect(this, &CardListView::cardClicked, this,
            [this](int row, int part) { Q_EMIT partClicked(row, PrescriptionCardPart(part)); });
}

QRect PrescriptionListView::menuRect(int row) const
{
    QRect item = visualRect(m_model->index(row));
    // Stretches the row to the viewport's full width, as partAt() does, so both find the menu in
    // the same place.
    item.setRight(viewport()->width() - 1);
    return PrescriptionCardDelegate::menuRect(item);
}

int PrescriptionListView::partAt(int row, const QPoint& pos) const
{
    // Also covers the spinner row, which sits at count() and has nothing to click.
    if (row < 0 || row >= m_model->count())
        return int(PrescriptionCardPart::None);
    QRect item = visualRect(m_model->index(row));
    item.setRight(viewport()->width() - 1);
    if (!PrescriptionCardDelegate::cardRect(item).contains(pos))
        return int(PrescriptionCardPart::None);
    // The menu lies inside the card, so it must be tested before the card is answered.
    if (PrescriptionCardDelegate::menuRect(item).contains(pos))
        return int(PrescriptionCardPart::Menu);
    return int(PrescriptionCardPart::Card);
}

void PrescriptionListView::keyPressEvent(QKeyEvent* event)
{
    // Keys that cardKey() does not take go on to the base view. The count passed leaves out the
    // spinner row.
    if (!cardKey(event, m_model->count(), int(PrescriptionCardPart::None), int(PrescriptionCardPart::Menu)))
        CardListView::keyPressEvent(event);
}

} // namespace kelvora
