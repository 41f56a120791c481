/*
 * Lays out and paints the rows of the invoice list as cards with a left and a right column.
 * geometry() is the shared source of positions: paintCard() draws into its rectangles,
 * cardHeight() takes the row height from it, and partAt() maps a point to a control. Text is
 * measured with the same cached fonts that paint it, so a change to a font, a padding or a gap has
 * to be made on both the measuring and the painting side. The width given to setWidth() decides
 * the height of each row, so it has to be set before the view asks for size hints.
 */
#include "features/invoices/widgets/invoice_card_delegate.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/invoices/widgets/invoice_icons.h"
#include "features/invoices/widgets/invoice_list_model.h"
#include "widgets/card_list_view.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace kelvora {

namespace {

using invoice_rows::Badge;
using invoice_rows::SyncChip;

// The outer values are the gap between the item and its card, so two neighbouring cards stand 10
// pixels apart. The pad values are the space inside the card. The right column has a fixed width
// and the left one takes the rest.
constexpr int kOuterX = 16;
constexpr int kOuterY = 5;
constexpr int kPadX = 16;
constexpr int kPadY = 14;
constexpr int kRightWidth = 200;
constexpr int kErrorWidth = 160;

// These fonts serve both measuring and painting. Another size here changes the cached widths and
// the wrapping of badges and sync errors, while the fixed row heights in geometry() stay as they
// are.
struct Fonts {
    QFont label = interFont(15, QFont::Bold);
    QFont tag = interFont(10, QFont::Bold);
    QFont customer = interFont(13, QFont::Medium);
    QFont caption = interFont(12, QFont::Normal);
    QFont badge = interFont(11, QFont::DemiBold);
    QFont action = interFont(12, QFont::DemiBold);
    QFont amount = interFont(17, QFont::Bold);
    QFont chip = interFont(11, QFont::DemiBold);
    QFont error = [] {
        QFont f = interFont(11, QFont::Normal);
        f.setUnderline(true);
        return f;
    }();
    QFont payment = interFont(12, QFont::DemiBold);
};

const Fonts& fonts()
{
    // Built on first use, since fonts need the running application and a namespace-level object
    // would be made before it exists.
    static const Fonts f;
    return f;
}

int textWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

// The text colour also tints the icon, and the icon is a name known to invoiceIcon().
struct Look {
    QColor text, ground;
    const char* icon;
};

Look badgeLook(Badge badge)
{
    switch (badge) {
    case Badge::GstExcluded: return {AppColors::amber700, AppColors::amber100, "gstOff"};
    case Badge::ZeroGst: return {AppColors::cyan700, AppColors::cyan100, "settings"};
    case Badge::EInvoice: return {AppColors::emerald700, AppColors::emerald100, "verified"};
    case Badge::IrnCancelled: return {AppColors::red700, AppColors::red100, "cancel"};
    case Badge::EWaybill: return {AppColors::primaryDark, AppColors::primaryTint, "lorry"};
    }
    // Reached only by a value outside the enumerators above.
    return {AppColors::text, AppColors::greyBar, ""};
}

Look chipLook(SyncChip chip)
{
    // Every value but Failed gets the pending look, None included, so callers test for None first.
    return chip == SyncChip::Failed ? Look{AppColors::red600, AppColors::red100, "error"}
                                    : Look{AppColors::amber700, AppColors::amber100, "upload"};
}

QString chipText(SyncChip chip)
{
    return chip == SyncChip::Failed ? QStringLiteral("Sync Failed") : QStringLiteral("Pending Sync");
}

// The widths of the fixed texts' boxes, measured once: a list lays out every row's height.
struct Widths {
    // Indexed by the enum's integer value. A new Badge or SyncChip needs a larger array here and a
    // place in the loops of widths(), or its width is read out of bounds or stays 0.
    int badge[5];
    int chip[3];
    int pdf, view, edit;
};

const Widths& widths()
{
    static const Widths w = [] {
        Widths out{};
        // Left padding 8, icon 12, gap 4, the text, right padding 8: a text 60 pixels wide gives a
        // badge of 92. paintCard() repeats these offsets.
        for (Badge b : {Badge::GstExcluded, Badge::ZeroGst, Badge::EInvoice, Badge::IrnCancelled, Badge::EWaybill})
            out.badge[int(b)] = 8 + 12 + 4 + textWidth(fonts().badge, invoice_rows::badgeText(b)) + 8;
        // The chip has two icons, its own of 14 pixels before the text and the help icon of 12
        // after it, which adds 52 pixels to the text's width.
        for (SyncChip c : {SyncChip::Pending, SyncChip::Failed})
            out.chip[int(c)] = 8 + 14 + 5 + textWidth(fonts().chip, chipText(c)) + 5 + 12 + 8;
        // The 18 for an icon is its 14 pixels plus a gap of 4, with a padding of 12 at both ends.
        const auto action = [](const char* text, bool icon) {
            return 12 + (icon ? 18 : 0) + textWidth(fonts().action, QString::fromLatin1(text)) + 12;
        };
        out.pdf = action("PDF", true);
        out.view = action("View", false);
        out.edit = action("Edit", false);
        return out;
    }();
    return w;
}

int badgeWidth(Badge badge) { return widths().badge[int(badge)]; }

int chipWidth(SyncChip chip) { return widths().chip[int(chip)]; }

// The text cut into at most maxLines lines of width, the last one ending in "…" when text goes on.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // A long word or code without spaces is broken inside the word instead of running past the
    // width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the next createLine(), as it decides how much text this
        // line takes and where the next one starts.
        line.setLineWidth(width);
        // The last permitted line gets all the text still left, not just what fits. elidedText()
        // therefore adds the "…" only when that rest is too wide. With maxLines 2 the first line
        // is taken as wrapped and the second goes through here. simplified() turns line breaks in
        // the rest into spaces.
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QColor faint(const QColor& c, int alpha)
{
    QColor out = c;
    out.setAlpha(alpha);
    return out;
}

void roundedBox(QPainter* p, const QRectF& r, qreal radius, const QColor& fill, const QColor& border = {})
{
    // Without a valid border colour only the fill is drawn. With one, the painter's pen is left
    // changed, so callers set their own pen before drawing text. Bordered boxes are passed in
    // shrunk by half a pixel per side, which puts the 1 pixel stroke on whole pixels and keeps it
    // sharp.
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p->fillPath(path, fill);
    if (border.isValid()) {
        p->setPen(QPen(border, 1));
        p->drawPath(path);
    }
}

} // namespace

CardPart InvoiceCardGeometry::partAt(const QPoint& pos) const
{
    // The gaps around the card belong to the item but not to the card, so a click there hits
    // nothing.
    if (!card.contains(pos))
        return CardPart::None;
    // The first match wins. Controls absent from this card have empty rectangles and are skipped.
    // Badges and the payment line are not listed, so a click on them counts as the card itself.
    for (const auto& [rect, part] : {std::pair{checkbox, CardPart::Checkbox}, std::pair{pdf, CardPart::Pdf},
                                     std::pair{view, CardPart::View}, std::pair{edit, CardPart::Edit},
                                     std::pair{chip, CardPart::Chip}, std::pair{error, CardPart::Error}})
        if (!rect.isEmpty() && rect.contains(pos))
            return part;
    return CardPart::Card;
}

InvoiceCardGeometry InvoiceCardDelegate::geometry(const QRect& item, const InvoiceRowView& view, bool selectionMode)
{
    InvoiceCardGeometry g;
    const int left = item.left() + kOuterX;
    // QRect::right() is the last pixel inside, not the edge after it, hence the + 1 wherever a
    // width or a following position is worked out from it.
    const int right = item.right() - kOuterX; // inclusive
    const int top = item.top() + kOuterY + kPadY;
    int x = left + kPadX;
    if (selectionMode) {
        // The box of 18 and a gap of 12 make up the shift of 30. paintCard() gets the same x back
        // from the checkbox's right side.
        g.checkbox = QRect(x, top + 1, 18, 18);
        x += 30;
    }
    const int rightEdge = right - kPadX + 1; // exclusive
    const int rightLeft = rightEdge - kRightWidth;
    // The left column ends 16 pixels before the right one but keeps at least 80 on a narrow item.
    // For an item from 0 with width 800, x is 32, rightEdge 768, rightLeft 568 and leftEdge 552.
    const int leftEdge = std::max(x + 80, rightLeft - 16);

    // Left column: label, customer, date, badges, actions.
    int y = top + 62;
    // The starting 62 is the lower end of the date line, which paintCard() draws at top + 46 with
    // a height of 16.
    if (!view.badges.empty()) {
        y += 8;
        int bx = x;
        for (Badge badge : view.badges) {
            const int w = badgeWidth(badge);
            // A badge that would pass the column's end starts a new row 28 pixels lower. The test
            // bx > x keeps a badge wider than the whole column on its row, as a new row would give
            // it no more space.
            if (bx > x && bx + w > leftEdge) {
                bx = x;
                y += 22 + 6;
            }
            // One rectangle per badge in the view's order, since paintCard() pairs the two lists
            // by index.
            g.badges.emplace_back(bx, y, w, 22);
            bx += w + 6;
        }
        y += 22;
    }
    y += 10;
    g.pdf = QRect(x, y, widths().pdf, 28);
    g.view = QRect(g.pdf.right() + 1 + 8, y, widths().view, 28);
    g.edit = QRect(g.view.right() + 1 + 8, y, widths().edit, 28);
    const int leftBottom = y + 28;

    // Right column: amount, sync chip and error, payment line.
    int ry = top + 24;
    // ry starts below the amount, which is 24 pixels high. Without a chip no space is kept for a
    // sync error either, even if the view carries one.
    if (view.chip != SyncChip::None) {
        ry += 8;
        const int w = chipWidth(view.chip);
        g.chip = QRect(rightEdge - w, ry, w, 24);
        ry += 24;
        if (!view.syncError.isEmpty()) {
            ry += 4;
            // Font, width and line limit must equal those in paintCard(), or the drawn lines would
            // not fit the height reserved here.
            const int lines = int(wrappedLines(view.syncError, fonts().error, kErrorWidth, 2).size());
            const int h = std::max(1, lines) * QFontMetrics(fonts().error).lineSpacing();
            g.error = QRect(rightEdge - kErrorWidth, ry, kErrorWidth, h);
            ry += h;
        }
    }
    ry += 8;
    g.payment = QRect(rightLeft, ry, kRightWidth, 20);
    const int rightBottom = ry + 20;

    // The longer column sets the height. Without badges and chip the left one ends at top + 100
    // and the right one at top + 52, so the card is 14 + 100 + 14 = 128 pixels high.
    const int bottom = std::max(leftBottom, rightBottom) + kPadY;
    g.card = QRect(QPoint(left, item.top() + kOuterY), QPoint(right, bottom - 1));
    return g;
}

int InvoiceCardDelegate::cardHeight(const json& row, int width)
{
    // Only badges, chip and error text can change the height, so the rest of the row is not turned
    // into a view. The 2000 has no effect, because geometry() uses just the item's left, right and
    // top.
    InvoiceRowView shape;
    shape.badges = invoice_rows::badges(row);
    shape.chip = invoice_rows::syncChip(row);
    if (shape.chip != SyncChip::None && !jsonIsMissing(row, "syncError"))
        shape.syncError = readAnyText(row, "syncError");
    const InvoiceCardGeometry g = geometry(QRect(0, 0, width, 2000), shape, false);
    // Adds the gap below the card; the one above is already part of its position. A card of 128
    // pixels makes a row of 138, and one row of badges adds 30.
    return g.card.bottom() + 1 + kOuterY;
}

QSize InvoiceCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The view must use InvoiceListModel directly. With a proxy model in between the cast fails,
    // every row gets the spinner's height and paint() draws nothing.
    const auto* model = qobject_cast<const InvoiceListModel*>(index.model());
    if (!model || model->isSpinner(index.row()))
        return {m_width, kSpinnerRowHeight};
    return {m_width, cardHeight(model->row(index.row()), m_width)};
}

void InvoiceCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const InvoiceListModel*>(index.model());
    if (!model)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Cards span the viewport, whatever width the layout gave the item.
    QRect item = option.rect;
    // The last pixel is width - 1. The row heights were computed from m_width, so that has to
    // follow the viewport's width, or badges could wrap differently here than in sizeHint().
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        item.setRight(view->viewport()->width() - 1);
    if (model->isSpinner(index.row()))
        paintSpinner(p, item);
    else
        paintCard(p, item, model->view(index.row()), model->selectionMode(), model->isSelected(index.row()));
    p->restore();
}

void InvoiceCardDelegate::paintSpinner(QPainter* p, const QRect& item) const
{
    CardListView::paintSpinner(p, item, m_spinnerAngle);
}

void InvoiceCardDelegate::paintCard(QPainter* p, const QRect& item, const InvoiceRowView& v, bool selectionMode,
                                    bool selected) const
{
    using namespace AppColors;
    // Bare names such as text, primary, border, hint and error in this method are AppColors
    // colours.
    const Fonts& f = fonts();
    const InvoiceCardGeometry g = geometry(item, v, selectionMode);
    roundedBox(p, QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, selected ? primaryTint : white,
               selected ? primary : border);

    // These edges are derived from the finished card and must agree with those in geometry(). A
    // card from 16 to 783 gives rightEdge 768 and leftEdge 552 again.
    const int top = g.card.top() + kPadY;
    const int x = selectionMode ? g.checkbox.right() + 1 + 12 : g.card.left() + kPadX;
    const int rightEdge = g.card.right() + 1 - kPadX;
    const int leftEdge = std::max(x + 80, rightEdge - kRightWidth - 16);

    if (selectionMode) {
        if (selected) {
            roundedBox(p, QRectF(g.checkbox), 4, primary);
            p->drawPixmap(g.checkbox.adjusted(2, 2, -2, -2), invoiceIcon(QStringLiteral("check"), white, 14));
        } else {
            roundedBox(p, QRectF(g.checkbox).adjusted(0.5, 0.5, -0.5, -0.5), 4, white, hint);
        }
    }

    // The label and its small badges.
    int tagsWidth = 0;
    // The small badges' space is taken off before the label is shortened, so a long label gives
    // way to them. With x 32 and leftEdge 552, a badge of 30 and its gap of 8 leave the label 482
    // pixels. The label keeps at least 40 even where that is more than remains.
    const auto tagWidth = [&](const QString& t) { return textWidth(f.tag, t) + 12; };
    if (v.wholesale)
        tagsWidth += tagWidth(QStringLiteral("WHL")) + 8;
    if (!v.returnBadge.isEmpty())
        tagsWidth += tagWidth(v.returnBadge) + 8;
    const QFontMetrics labelMetrics(f.label);
    const QString label = labelMetrics.elidedText(v.label, Qt::ElideRight, std::max(40, leftEdge - x - tagsWidth));
    p->setFont(f.label);
    p->setPen(text);
    const QRect labelRect(x, top, labelMetrics.horizontalAdvance(label), 20);
    p->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label);
    // Measured from the shortened label, so the badges follow the visible text directly instead of
    // standing at the column's end.
    int tx = labelRect.right() + 1 + 8;
    p->setFont(f.tag);
    if (v.wholesale) {
        const QRect r(tx, top + 1, tagWidth(QStringLiteral("WHL")), 18);
        roundedBox(p, r, 4, AppColors::blue100);
        p->setPen(AppColors::blue700);
        p->drawText(r, Qt::AlignCenter, QStringLiteral("WHL"));
        tx = r.right() + 1 + 8;
    }
    if (!v.returnBadge.isEmpty()) {
        const QRect r(tx, top + 1, tagWidth(v.returnBadge), 18);
        roundedBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, AppColors::red50, error);
        p->setPen(AppColors::red600);
        p->drawText(r, Qt::AlignCenter, v.returnBadge);
    }

    // Customer, date and lines.
    p->setFont(f.customer);
    p->setPen(textSecondary);
    p->drawText(QRect(x, top + 24, leftEdge - x, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(f.customer).elidedText(v.customer, Qt::ElideRight, leftEdge - x));
    p->setFont(f.caption);
    p->setPen(textGrey);
    // Without a date the separator is dropped too, so the line does not begin with a dot.
    const QString dateLine = v.date.isEmpty() ? v.itemsText : v.date + QStringLiteral("   ·   ") + v.itemsText;
    p->drawText(QRect(x, top + 46, leftEdge - x, 16), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(f.caption).elidedText(dateLine, Qt::ElideRight, leftEdge - x));

    // GST and e-invoice badges.
    p->setFont(f.badge);
    for (std::size_t i = 0; i < v.badges.size() && i < g.badges.size(); ++i) {
        const Look look = badgeLook(v.badges[i]);
        const QRect r = g.badges[i];
        roundedBox(p, r, 6, look.ground);
        // The icon of 12 is centred in the badge's height of 22, hence the 5 above it.
        p->drawPixmap(QRect(r.left() + 8, r.top() + 5, 12, 12), invoiceIcon(QString::fromLatin1(look.icon), look.text, 12));
        p->setPen(look.text);
        p->drawText(r.adjusted(8 + 12 + 4, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, invoice_rows::badgeText(v.badges[i]));
    }

    // Actions.
    p->setFont(f.action);
    for (const auto& [r, t, icon] : {std::tuple{g.pdf, QStringLiteral("PDF"), true},
                                     std::tuple{g.view, QStringLiteral("View"), false},
                                     std::tuple{g.edit, QStringLiteral("Edit"), false}}) {
        // The colour depends on the button's text, so renaming "PDF" in the list above needs the
        // same change here.
        const QColor ink = t == QLatin1String("PDF") ? AppColors::red600 : primary;
        roundedBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, white, faint(ink, 110));
        int tx2 = r.left() + 12;
        if (icon) {
            p->drawPixmap(QRect(tx2, r.top() + 7, 14, 14), invoiceIcon(QStringLiteral("pdf"), ink, 14));
            tx2 += 18;
        }
        p->setPen(ink);
        p->drawText(QRect(tx2, r.top(), r.right() - tx2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, t);
    }

    // Amount.
    p->setFont(f.amount);
    p->setPen(text);
    p->drawText(QRect(rightEdge - kRightWidth, top, kRightWidth, 24), Qt::AlignRight | Qt::AlignVCenter, v.amount);

    // Sync chip and error.
    if (v.chip != SyncChip::None) {
        const Look look = chipLook(v.chip);
        const QRect r = g.chip;
        roundedBox(p, r, 12, look.ground, faint(look.text, 90));
        p->drawPixmap(QRect(r.left() + 8, r.top() + 5, 14, 14), invoiceIcon(QString::fromLatin1(look.icon), look.text, 14));
        p->setFont(f.chip);
        p->setPen(look.text);
        // Taking off the same 52 pixels that widths() added leaves exactly the text's width
        // between the two icons.
        p->drawText(QRect(r.left() + 8 + 14 + 5, r.top(), r.width() - 8 - 14 - 5 - 5 - 12 - 8, r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, chipText(v.chip));
        p->drawPixmap(QRect(r.right() + 1 - 8 - 12, r.top() + 6, 12, 12), invoiceIcon(QStringLiteral("help"), look.text, 12));
        if (!g.error.isEmpty()) {
            p->setFont(f.error);
            p->setPen(AppColors::red600);
            const int lineHeight = QFontMetrics(f.error).lineSpacing();
            int ly = g.error.top();
            // Wrapped again with the values geometry() used, which gives the same number of lines
            // as the height it reserved.
            for (const QString& line : wrappedLines(v.syncError, f.error, kErrorWidth, 2)) {
                p->drawText(QRect(g.error.left(), ly, g.error.width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter, line);
                ly += lineHeight;
            }
        }
    }

    // Payment status and mode.
    p->setFont(f.payment);
    // This line is filled from the right: the payment mode ends at the edge and the badge stands 8
    // pixels before it. With rightEdge 768 and a mode 40 wide, the badge ends at 720.
    int px = rightEdge;
    const int modeWidth = textWidth(f.payment, v.paymentMode);
    p->setPen(AppColors::emerald600);
    p->drawText(QRect(px - modeWidth, g.payment.top(), modeWidth, 20), Qt::AlignRight | Qt::AlignVCenter, v.paymentMode);
    px -= modeWidth + 8;
    if (!v.paymentBadge.isEmpty()) {
        p->setFont(f.tag);
        const int w = textWidth(f.tag, v.paymentBadge) + 14;
        const QRect r(px - w, g.payment.top() + 1, w, 18);
        roundedBox(p, r, 4, AppColors::amber100);
        p->setPen(AppColors::amber700);
        p->drawText(r, Qt::AlignCenter, v.paymentBadge);
    }
}

} // namespace kelvora
