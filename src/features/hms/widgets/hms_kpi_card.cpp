/*
 * Arranges the icon tile beside a column of caption, figure and grey line, and draws the frame
 * from a style sheet that restyle rebuilds when the selection changes. Mouse and key handlers do
 * no more than emit pressed; the owner answers by calling setSelected, so a click alone never
 * changes the look. minimumSizeHint and resizeEvent work as a pair: the first lets a layout
 * squeeze the card below the room its tile needs, and the second then hides the tile.
 */
#include "features/hms/widgets/hms_kpi_card.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

KpiCard::KpiCard(const QString& caption, const QColor& accent, const QString& icon, const QString& name, QWidget* parent)
    : QFrame(parent), m_accent(accent)
{
    setObjectName(name);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Needs the object name set above, because the style rule selects the card by it.
    restyle();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    if (!icon.isEmpty()) {
        auto* tile = m_tile = new QLabel(this);
        tile->setFixedSize(40, 40);
        tile->setAlignment(Qt::AlignCenter);
        QColor tint = accent;
        tint.setAlpha(30);
        // A radius of 20 is half the fixed 40 pixel side, which makes the square label a circle.
        tile->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 20px;")
                                .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alpha()));
        tile->setPixmap(shellIconPixmap(icon, accent, 22));
        row->addWidget(tile, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    m_texts = column;
    column->setSpacing(2);
    // Captions and grey lines wrap rather than being cut where a row of cards is narrow.
    m_caption = new QLabel(caption, this);
    m_caption->setWordWrap(true);
    m_caption->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(AppColors::textGrey.name()));
    m_value = new QLabel(QStringLiteral("0"), this);
    m_value->setObjectName(name + QStringLiteral("Value"));
    m_value->setStyleSheet(QStringLiteral("color: %1; font-size: 26px; font-weight: 700;").arg(accent.name()));
    m_sub = new QLabel(this);
    m_sub->setWordWrap(true);
    m_sub->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::hint.name()));
    m_sub->hide();
    column->addWidget(m_caption);
    column->addWidget(m_value);
    column->addWidget(m_sub);
    row->addLayout(column, 1);
}

QSize KpiCard::minimumSizeHint() const
{
    const QSize whole = QFrame::minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    // Taking the smaller width leaves the tile out of the demand. With texts at least 80 wide the
    // card asks for 14 + 80 + 14 = 108, not the 160 it needs with tile and spacing; once the tile
    // is hidden the whole width may already be the smaller.
    return {std::min(whole.width(), margins.left() + m_texts->minimumSize().width() + margins.right()), whole.height()};
}

void KpiCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (!m_tile)
        return;
    const QMargins margins = layout()->contentsMargins();
    // The tile's fixed width is counted even while it is hidden, so the threshold does not move
    // when the tile goes and the card cannot flicker between the two states. With texts at least
    // 80 wide it is 14 + 40 + 12 + 80 + 14 = 160.
    const int withTile = margins.left() + m_tile->width() + layout()->spacing() + m_texts->minimumSize().width() + margins.right();
    m_tile->setVisible(width() >= withTile);
}

void KpiCard::setValue(const QString& value) { m_value->setText(value); }
void KpiCard::setValue(int value) { m_value->setText(QString::number(value)); }
QString KpiCard::value() const { return m_value->text(); }
QString KpiCard::caption() const { return m_caption->text(); }

void KpiCard::setCaption(const QString& text) { m_caption->setText(text); }

void KpiCard::setSubCaption(const QString& text)
{
    m_sub->setText(text);
    m_sub->setVisible(!text.isEmpty());
}

QString KpiCard::subCaption() const { return m_sub->text(); }

void KpiCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    restyle();
}

void KpiCard::restyle()
{
    QColor tint = m_accent;
    tint.setAlpha(18);
    const QString background = m_selected ? QStringLiteral("rgba(%1,%2,%3,%4)").arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alpha())
                                          : QStringLiteral("white");
    // The name selector keeps the border off the labels inside: QLabel is a QFrame too, so a rule
    // by that type would frame them as well.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 12px; }"
                                 "#%1:focus { border: 2px solid %5; }")
                      .arg(objectName(), background, m_selected ? QStringLiteral("2") : QStringLiteral("1"),
                           m_selected ? m_accent.name() : AppColors::border.name(), m_accent.name()));
}

void KpiCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the card and released outside does not count, as with an
    // ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT pressed();
}

void KpiCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT pressed();
        // Returning here keeps the key from the base class, which would pass it on to the parent,
        // where Enter might press a dialog's default button.
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace kelvora
