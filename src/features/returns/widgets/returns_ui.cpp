/*
 * Supplies the labels, cards, buttons, detail rows and message pages that the returns screens are
 * put together from. The free functions build a widget and return it for the caller to place or
 * connect; button() stands behind the two button styles, and centredMessage() behind the error and
 * empty pages of HistoryFaces. That class only switches between four ready pages and leaves the
 * loading itself to its owner. The frame rules in the style sheets are tied to an object name or a
 * property, because QLabel is a QFrame too and would otherwise get a border of its own.
 */
#include "features/returns/widgets/returns_ui.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/returns/widgets/returns_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelvora::returns_ui {

QLabel* iconLabel(const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(returnsIcon(icon, colour, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* textLabel(const QString& value, int size, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    label->setFont(interFont(size, weight));
    setTextColour(label, colour);
    return label;
}

// The name goes into the style rule, so it must be usable as a style sheet identifier, without
// spaces, and must not be changed later or the box loses its colours. The box starts hidden, as
// there is no message yet.
ErrorBox::ErrorBox(QWidget* parent, const QString& objectName) : QFrame(parent)
{
    setObjectName(objectName);
    setStyleSheet(QStringLiteral("QFrame#%1 { background: " CSS_RED_50 "; border: 1px solid " CSS_RED_200 "; border-radius: 8px; }")
                      .arg(objectName));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(iconLabel(QStringLiteral("error"), AppColors::error, 18, this), 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(objectName + QStringLiteral("Text"));
    m_text->setWordWrap(true);
    setTextColour(m_text, AppColors::error);
    row->addWidget(m_text, 1);
    hide();
}

// An empty message hides the box, so the same call both reports an error and clears it.
void ErrorBox::setMessage(const QString& message)
{
    m_text->setText(message);
    setVisible(!message.isEmpty());
}

QString ErrorBox::message() const
{
    // isVisible() is also false while a parent is hidden, so a box on a page not on screen gives
    // an empty string even when a message is set.
    return isVisible() ? m_text->text() : QString();
}

// Returns the label of the value so that the caller can change it later. An invalid valueColour,
// such as a default-constructed QColor, falls back to the normal text colour.
QLabel* addDetailRow(QBoxLayout* column, const QString& label, const QString& value, bool bold, const QColor& valueColour)
{
    // The parent comes from the layout, so the column should already sit on a widget; otherwise
    // the row has no parent until the layout gets one.
    auto* rowWidget = new QWidget(column->parentWidget());
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(12);
    auto* name = new QLabel(label, rowWidget);
    name->setFont(interFont(13, bold ? QFont::Bold : QFont::Normal));
    setTextColour(name, bold ? AppColors::text : AppColors::textGrey);
    auto* shown = new QLabel(value, rowWidget);
    shown->setFont(interFont(13, bold ? QFont::Bold : QFont::Medium));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setWordWrap(true);
    setTextColour(shown, valueColour.isValid() ? valueColour : AppColors::text);
    // Held at the top so that the name stays beside the first line of a value that wraps.
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(shown, 1);
    column->addWidget(rowWidget);
    return shown;
}

ClickableCard::ClickableCard(QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    // The rules select by this property because hitCard() gives each card its own object name. It
    // is set before the sheet, since Qt does not restyle a widget by itself when a property
    // changes.
    setProperty("returnsCard", true);
    setStyleSheet(QStringLiteral("QFrame[returnsCard=\"true\"] { background: white; border: 1px solid " CSS_BORDER ";"
                                 " border-radius: 10px; } QFrame[returnsCard=\"true\"]:focus,"
                                 " QFrame[returnsCard=\"true\"]:hover { border-color: " CSS_PRIMARY "; }"));
}

void ClickableCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The card keeps the mouse from press to release, so a release after dragging off still
    // arrives here, with a position outside rect(), and does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    // Still runs on the card after the slots of clicked(), so a slot that drops the card must use
    // deleteLater() and not delete it on the spot.
    QFrame::mouseReleaseEvent(event);
}

void ClickableCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        // The key stops here and does not travel on to a parent, where Enter could press a
        // dialog's default button.
        return;
    }
    QFrame::keyPressEvent(event);
}

namespace {

// The common part of filledButton() and outlinedButton(), which differ in their sheet and icon
// colour. An empty icon name gives a button with text alone.
QPushButton* button(const QString& text, const QString& sheet, const QColor& iconColour, QWidget* parent, const QString& icon)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(38);
    b->setStyleSheet(sheet);
    if (!icon.isEmpty()) {
        QIcon drawn;
        drawn.addPixmap(returnsIcon(icon, iconColour, 16), QIcon::Normal);
        drawn.addPixmap(returnsIcon(icon, AppColors::white, 16), QIcon::Disabled);
        b->setIcon(drawn);
    }
    return b;
}

} // namespace

QPushButton* filledButton(const QString& text, const QColor& colour, QWidget* parent, const QString& icon)
{
    // arg() works on the first string before the disabled rules are appended, so it cannot touch
    // those rules.
    return button(text,
                  QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                 " padding: 0 16px; font-weight: 600; }")
                          .arg(colour.name())
                      + AppTheme::disabledButtonRules(),
                  AppColors::white, parent, icon);
}

QPushButton* outlinedButton(const QString& text, const QColor& colour, QWidget* parent, const QString& icon)
{
    return button(text,
                  QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 8px;"
                                 " padding: 0 16px; font-weight: 600; }")
                          .arg(colour.name())
                      + AppTheme::disabledUnfilledButtonRules(),
                  colour, parent, icon);
}

QFrame* card(QWidget* parent, const QString& objectName)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid " CSS_BORDER "; border-radius: 12px; }")
                             .arg(objectName));
    return frame;
}

// `title` must not be null, while `line` may be. Both labels can come without a parent, as the
// page takes them over. The column then holds a stretch at 0, the icon at 1, the title at 2, the
// line, if given, at 3, and a closing stretch.
QWidget* centredMessage(const QString& icon, const QColor& iconColour, QLabel* title, QLabel* line, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(iconLabel(icon, iconColour, 56, page));
    for (QLabel* label : {title, line}) {
        if (!label)
            continue;
        label->setParent(page);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    title->setFont(interFont(16, QFont::DemiBold));
    setTextColour(title, AppColors::textSecondary);
    if (line)
        setTextColour(line, AppColors::textGrey);
    column->addStretch(1);
    return page;
}

HistoryFaces::HistoryFaces(const QString& prefix, const QString& emptyIcon, const QString& emptyTitle,
                           const QString& emptyLine, QWidget* list, QWidget* parent)
    : QWidget(parent), m_list(list)
{
    m_faces = new QStackedLayout(this);
    m_busy = new QWidget(this);
    m_busy->setMinimumHeight(120);
    auto* busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addWidget(new BusyMark(m_busy, 30), 0, Qt::AlignCenter);

    m_errorText = new QLabel;
    m_errorText->setObjectName(prefix + QStringLiteral("Error"));
    m_error = centredMessage(QStringLiteral("error"), AppColors::error, m_errorText, nullptr, this);
    // Has to follow centredMessage(), which gives every title its own colour.
    setTextColour(m_errorText, AppColors::textGrey);
    m_retry = filledButton(QStringLiteral("Retry"), AppColors::primary, m_error, QStringLiteral("refresh"));
    m_retry->setObjectName(prefix + QStringLiteral("Retry"));
    // No second line was given, so index 3 is the closing stretch, and the button lands between
    // the error text and that stretch. The cast holds because centredMessage() lays its page out
    // with a QVBoxLayout.
    static_cast<QVBoxLayout*>(m_error->layout())->insertWidget(3, m_retry, 0, Qt::AlignHCenter);

    m_empty = centredMessage(emptyIcon, AppColors::hint, new QLabel(emptyTitle), new QLabel(emptyLine), this);
    m_empty->setObjectName(prefix + QStringLiteral("Empty"));

    list->setParent(this);
    // The first widget added becomes the current one, so the spinner stands until the first
    // show().
    for (QWidget* w : {m_busy, m_error, m_empty, list})
        m_faces->addWidget(w);
}

// Gives access to the empty page so that more can be put under its text. The last item is a
// stretch, so an addition meant to stay close to the text goes in before it.
QBoxLayout* HistoryFaces::emptyColumn() const
{
    return static_cast<QBoxLayout*>(m_empty->layout());
}

// The order of the tests decides. Rows already there win over everything: with empty false the
// list stays, even while loading or after an error. With no rows, loading comes before an old
// error, so a retry shows the spinner and not the last message. This name also hides
// QWidget::show().
void HistoryFaces::show(bool loading, const std::optional<QString>& error, bool empty)
{
    if (loading && empty)
        m_faces->setCurrentWidget(m_busy);
    else if (error && empty) {
        m_errorText->setText(*error);
        m_faces->setCurrentWidget(m_error);
    } else if (empty)
        m_faces->setCurrentWidget(m_empty);
    else
        m_faces->setCurrentWidget(m_list);
}

} // namespace kelvora::returns_ui
