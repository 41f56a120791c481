/*
 * Lays out the step buttons around a clickable figure or an edit field, and turns each press into
 * a wished value without changing the quantity itself. A press on a step or on "All" emits
 * requested() with a number worked out from the chosen and maximum values that show() stored last;
 * the display follows when the owner calls show() again. Both values start at 0, so show() has to
 * run before the controls mean anything. Just one of m_figure and m_field exists, and m_all only
 * on request, which is why the later methods test these pointers.
 */
#include "features/returns/widgets/quantity_stepper.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/returns/widgets/decimal_quantity_input.h"
#include "features/returns/widgets/returns_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace kelvora {

namespace {

const QColor kOrange = AppColors::orange500;

// A 32 x 32 square step: a teal icon on light teal, or grey on light grey while it cannot act.
QToolButton* stepButton(const char* icon, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    // QIcon picks the pixmap by the button's state, so show() only has to enable or disable a step
    // and its icon turns grey by itself.
    QIcon drawn;
    drawn.addPixmap(returnsIcon(QString::fromLatin1(icon), AppColors::primary, 16), QIcon::Normal);
    drawn.addPixmap(returnsIcon(QString::fromLatin1(icon), AppColors::hint, 16), QIcon::Disabled);
    button->setIcon(drawn);
    button->setStyleSheet(QStringLiteral("QToolButton { background: " CSS_HIGHLIGHT "; border: none; border-radius: 6px; }"
                                         "QToolButton:disabled { background: " CSS_GREY_BAR "; }"));
    return button;
}

} // namespace

QuantityStepper::QuantityStepper(Entry entry, Tint tint, bool withAll, QWidget* parent) : QWidget(parent), m_tint(tint)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_minus = stepButton("minus", "qtyMinus", this);
    m_plus = stepButton("add", "qtyPlus", this);
    row->addWidget(m_minus);
    if (entry == Entry::dialog) {
        m_figure = new QPushButton(this);
        m_figure->setObjectName(QStringLiteral("qtyValue"));
        m_figure->setCursor(Qt::PointingHandCursor);
        m_figure->setFlat(true);
        m_figure->setMinimumWidth(44);
        row->addWidget(m_figure);
        connect(m_figure, &QPushButton::clicked, this, &QuantityStepper::figureClicked);
    } else {
        // The two zeros hold until the first show() sets the real value and maximum.
        m_field = new DecimalQuantityInput(0, 0, this);
        m_field->setObjectName(QStringLiteral("qtyField"));
        m_field->setFixedSize(60, 32);
        row->addWidget(m_field);
        connect(m_field, &DecimalQuantityInput::quantityEdited, this, &QuantityStepper::requested);
    }
    row->addWidget(m_plus);
    if (withAll) {
        m_all = new QPushButton(QStringLiteral("All"), this);
        m_all->setObjectName(QStringLiteral("qtyAll"));
        m_all->setCursor(Qt::PointingHandCursor);
        m_all->setFlat(true);
        row->addWidget(m_all);
        // The maximum is read at the moment of the click, so "All" follows the last show().
        connect(m_all, &QPushButton::clicked, this, [this] { Q_EMIT requested(m_maximum); });
    }
    // Steps are sent unclamped: from 0.5 the minus asks for -0.5, and from 2.5 of 3 the plus asks
    // for 3.5. The receiver of requested() has to bring them into range.
    connect(m_minus, &QToolButton::clicked, this, [this] { Q_EMIT requested(m_chosen - 1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { Q_EMIT requested(m_chosen + 1); });
}

// Does nothing for Entry::dialog, where there is no field.
void QuantityStepper::setFieldSize(int width, int height)
{
    if (m_field)
        m_field->setFixedSize(width, height);
}

// This name hides QWidget::show(), so making the widget visible through a QuantityStepper pointer
// needs setVisible(true).
void QuantityStepper::show(double chosen, double maximum, bool lineSelected)
{
    m_chosen = chosen;
    m_maximum = maximum;
    m_minus->setEnabled(chosen > 0);
    m_plus->setEnabled(chosen < maximum);
    const bool free = m_tint == Tint::free;
    if (m_all) {
        m_all->setEnabled(chosen < maximum);
        // The sheet below has one fixed colour and no rule for the disabled state, so the grey is
        // chosen here, after setEnabled(). At 5 of 5 the button is grey in either tint.
        const QColor colour = !m_all->isEnabled() ? AppColors::hint : free ? kOrange : AppColors::primary;
        m_all->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 4px 6px; }")
                                 .arg(colour.name()));
    }
    if (m_figure) {
        m_figure->setText(formatQuantity(chosen));
        // A free figure is coloured by its own amount, a paid one by lineSelected, which the
        // caller decides.
        const QColor colour = free ? (chosen > 0 ? kOrange : AppColors::textGrey)
                                   : (lineSelected ? AppColors::error : AppColors::textGrey);
        // The first arg() fills both places of %1, the text and the dotted line; the second fills
        // the font size.
        m_figure->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: %2px; font-weight: 700; border: none;"
                                               " border-bottom: 1px dotted %1; padding: 2px 4px; }")
                                    .arg(colour.name())
                                    .arg(free ? 13 : 15));
    }
    if (m_field)
        m_field->setValue(chosen, maximum);
}

} // namespace kelvora
