/*
 * Draws the palette over its parent and turns keys, typing and clicks into calls on the notifier.
 * Nothing here changes the list directly: a call alters the state, its change signal leads to
 * rebuild(), and that makes all rows anew and ends in layoutPanel(), which sizes the panel to
 * them. The search field keeps the focus throughout, and an event filter on it takes the arrow,
 * Enter and Escape keys. The notifier is held by a guarded pointer that is tested before use,
 * since it may be destroyed before the widget.
 */
#include "features/keyboard_module/widgets/command_palette.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/keyboard_module/providers/command_palette_provider.h"
#include "features/keyboard_module/widgets/keyboard_icons.h"
#include "widgets/shortcut_badge.h"
#include "core/theme/css_colors.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kelvora {

namespace {

const QColor grey500 = AppColors::midGrey;
const QColor iconColour = AppColors::dimGrey;

// A panel that keeps clicks to itself, so that only clicks on the backdrop close the palette.
class PalettePanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// One clickable action. Whether it is highlighted is fixed at construction, in the icon, the font
// and the tint; moving the highlight therefore means new rows, not an update of these.
class ActionRow : public QWidget {
public:
    ActionRow(const CommandAction& action, bool selected, QWidget* parent) : QWidget(parent), m_selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(16);
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("commandPaletteRowIcon"));
        icon->setPixmap(keyboardIconPixmap(action.icon, selected ? AppColors::primary : iconColour, 20));
        icon->setFixedSize(20, 20);
        row->addWidget(icon);

        auto* texts = new QVBoxLayout();
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        auto* label = new QLabel(action.label, this);
        label->setObjectName(QStringLiteral("commandPaletteRowLabel"));
        label->setFont(interFont(14, selected ? QFont::DemiBold : QFont::Normal));
        setTextColour(label, selected ? AppColors::primary : AppColors::text);
        auto* category = new QLabel(action.category, this);
        category->setObjectName(QStringLiteral("commandPaletteRowCategory"));
        category->setFont(interFont(11, QFont::Normal));
        setTextColour(category, grey500);
        texts->addWidget(label);
        texts->addWidget(category);
        row->addLayout(texts, 1);

        if (action.shortcutDisplay && !action.shortcutDisplay->isEmpty()) {
            auto* badge = new ShortcutBadge(*action.shortcutDisplay, false, this);
            row->addWidget(badge);
        }
    }

    std::function<void()> onClick;

protected:
    // Accepting the press makes this row receive the release as well, and keeps the press from
    // going on to its parents.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the row before the release runs nothing, so a click can
        // still be called off.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_selected)
            return;
        QColor tint = AppColors::primary;
        tint.setAlphaF(0.10);
        QPainter(this).fillRect(rect(), tint);
    }

private:
    bool m_selected;
};

} // namespace

CommandPalette::CommandPalette(CommandPaletteNotifier& palette, QWidget* parent)
    : QWidget(parent), m_palette(&palette)
{
    setObjectName(QStringLiteral("commandPalette"));
    // Qt does not fill the widget first, so the translucent backdrop of paintEvent() lies over the
    // window's content.
    setAttribute(Qt::WA_NoSystemBackground);

    m_panel = new PalettePanel(this);
    m_panel->setObjectName(QStringLiteral("commandPalettePanel"));
    m_panel->setStyleSheet(QStringLiteral("QFrame#commandPalettePanel { background: " CSS_WHITE "; border-radius: 12px; }"));

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* fieldBox = new QWidget(m_panel);
    auto* fieldLayout = new QVBoxLayout(fieldBox);
    fieldLayout->setContentsMargins(16, 16, 16, 16);
    m_search = new QLineEdit(fieldBox);
    m_search->setObjectName(QStringLiteral("commandPaletteSearch"));
    m_search->setPlaceholderText(QStringLiteral("Type a command or screen name..."));
    m_search->setFont(interFont(14, QFont::Normal));
    m_search->addAction(QIcon(keyboardIconPixmap(QStringLiteral("search"), iconColour, 20)),
                        QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit#commandPaletteSearch { background: " CSS_NEUTRAL_100 "; border: none;"
                                           " border-radius: 8px; padding: 16px 8px; color: " CSS_TEXT "; }"));
    // The filter sees each key before the field does; eventFilter() decides which ones the field
    // still gets.
    m_search->installEventFilter(this);
    fieldLayout->addWidget(m_search);
    column->addWidget(fieldBox);

    auto* divider = new QFrame(m_panel);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: " CSS_BORDER ";"));
    column->addWidget(divider);

    m_empty = new QLabel(QStringLiteral("No matching commands found"), m_panel);
    m_empty->setObjectName(QStringLiteral("commandPaletteEmpty"));
    m_empty->setFont(interFont(16, QFont::Normal));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(32, 32, 32, 32);
    setTextColour(m_empty, AppColors::textGrey);
    column->addWidget(m_empty);

    m_list = new QScrollArea(m_panel);
    m_list->setObjectName(QStringLiteral("commandPaletteList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidgetResizable(true);
    // Clicking or scrolling the list must not take the focus from the search field, where the keys
    // are handled.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setStyleSheet(QStringLiteral("QScrollArea#commandPaletteList, QScrollArea#commandPaletteList > QWidget"
                                         " > QWidget { background: transparent; }"));
    // Made without a parent because setWidget() below hands it over to the scroll area, which then
    // owns it.
    m_rows = new QWidget();
    m_rows->setObjectName(QStringLiteral("commandPaletteRows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 8);
    m_rowsLayout->setSpacing(0);
    m_list->setWidget(m_rows);
    column->addWidget(m_list);

    m_scroll = new QVariantAnimation(this);
    m_scroll->setDuration(150);
    m_scroll->setEasingCurve(QEasingCurve::InOutCubic);
    // The animation only produces numbers; each one is written to the scroll bar here.
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_list->verticalScrollBar()->setValue(value.toInt()); });

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_palette)
            m_palette->updateQuery(text);
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (m_palette)
            m_palette->executeSelected();
    });
    // Later states arrive through this signal; the state already there is shown by the direct
    // rebuild() below.
    connect(&palette, &StateNotifierBase::changed, this, &CommandPalette::rebuild);

    // `parent` must not be null: its size is read here.
    setGeometry(parent->rect());
    rebuild();
}

QWidget* CommandPalette::rowAt(int position) const
{
    return position >= 0 && position < m_actionRows.size() ? m_actionRows.at(position) : nullptr;
}

void CommandPalette::rebuild()
{
    if (!m_palette)
        return;
    const CommandPaletteState& state = m_palette->state();

    // takeAt() only detaches an entry, so the widget and the layout item are disposed of
    // separately; the stretch at the end has no widget. The widgets go by deleteLater() because a
    // click on a row can lead back here while that row's handler is still running. Hiding them
    // takes them off the screen at once.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Drops the pointers to the old rows before those are deleted, so rowAt() cannot hand one out.
    m_actionRows.clear();

    const auto& actions = state.filteredActions;
    m_empty->setVisible(actions.isEmpty());
    m_list->setVisible(!actions.isEmpty());
    // Sized in advance because the rows are stored by their position in the filtered list, not in
    // the order they are made.
    m_actionRows.resize(actions.size());

    // Groups in the order their first action occurs; actions inside a group in list order.
    QStringList categories;
    for (const CommandAction& action : actions) {
        if (!categories.contains(action.category))
            categories.push_back(action.category);
    }
    for (const QString& category : categories) {
        auto* header = new QLabel(category.toUpper(), m_rows);
        header->setObjectName(QStringLiteral("commandPaletteHeader"));
        QFont font = interFont(12, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        header->setFont(font);
        header->setContentsMargins(16, 16, 16, 8);
        setTextColour(header, AppColors::primary);
        m_rowsLayout->addWidget(header);
        header->show(); // counted by the layout at once, not after the next turn of the event loop
        // `position` counts through the whole filtered list, across groups, and so can be compared
        // with selectedIndex. The arrow keys follow that order too. It agrees with the order on
        // screen because the notifier lists all navigation entries before the fixed actions; mixed
        // categories would make the highlight jump between groups.
        for (int position = 0; position < actions.size(); ++position) {
            const CommandAction& action = actions.at(position);
            if (action.category != category)
                continue;
            const bool selected = position == state.selectedIndex;
            auto* row = new ActionRow(action, selected, m_rows);
            row->setObjectName(selected ? QStringLiteral("commandPaletteRowSelected")
                                        : QStringLiteral("commandPaletteRow"));
            row->setProperty("position", position);
            row->setProperty("label", action.label);
            // Keeps the position and not the action; runRow() looks it up in the list current at
            // the click.
            row->onClick = [this, position] { runRow(position); };
            m_rowsLayout->addWidget(row);
            row->show();
            m_actionRows[position] = row;
        }
    }
    // Takes up spare height, so that a few rows stay at the top instead of being spread out.
    m_rowsLayout->addStretch(1);
    layoutPanel();
}

// Called after each rebuild and each resize. Its own setGeometry() does not make resizeEvent()
// loop, as Qt sends no resize event when the size stays the same. In a parent of 1000 by 800,
// content 300 high gives a panel 500 wide at (250, 250); taller content is cut at 560 and the list
// scrolls.
void CommandPalette::layoutPanel()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    const int maxHeight = int(height() * 0.7);
    // The panel takes only the height its content needs, up to 70 % of the window.
    m_panel->ensurePolished();
    // Drops the cached size hint, so the height below is that of the rows just made.
    m_rowsLayout->invalidate();
    // 32 is the 16 pixel margin above and below the field, 1 the divider; both must follow the
    // values set in the constructor.
    const int fieldHeight = m_search->sizeHint().height() + 32 + 1;
    // isVisibleTo() asks whether the list would show if the panel did. The first call comes from
    // the constructor, before anything is on screen, and isVisible() would then be false even with
    // rows to show.
    const int resultHeight = m_list->isVisibleTo(m_panel) ? m_rowsLayout->sizeHint().height()
                                                          : m_empty->sizeHint().height();
    const int panelHeight = qMin(maxHeight, fieldHeight + resultHeight);
    const int panelWidthHere = qMin(panelWidth, width());
    m_panel->setGeometry((width() - panelWidthHere) / 2, (height() - panelHeight) / 2, panelWidthHere, panelHeight);
    // The whole backdrop again: the shadow drawn around a taller panel lies outside what moving the
    // panel repaints, and would stay behind (and darken with each shrink).
    update();
}

void CommandPalette::runRow(int position)
{
    if (!m_palette)
        return;
    const auto& actions = m_palette->state().filteredActions;
    if (position < 0 || position >= actions.size())
        return;
    // Runs the clicked row whatever is highlighted. The function is copied first because `actions`
    // refers into the state that close() updates.
    const auto run = actions.at(position).onExecute;
    m_palette->close();
    if (run)
        run();
}

void CommandPalette::scrollToSelected()
{
    if (!m_palette || !m_list->isVisible())
        return;
    QWidget* row = rowAt(m_palette->state().selectedIndex);
    if (!row)
        return;
    // Bring the highlighted row into view: to its top when it lies above, to its foot when below.
    QScrollBar* bar = m_list->verticalScrollBar();
    const int current = bar->value();
    const int viewport = m_list->viewport()->height();
    // The row's y is measured in the rows widget, the same pixels the scroll bar counts. With the
    // bar at 100 and a viewport of 300, a row from 380 to 440 ends below 400, so the target is 440
    // - 300 = 140.
    const int top = row->y();
    const int bottom = row->y() + row->height();
    int target = current;
    if (top < current)
        target = top;
    else if (bottom > current + viewport)
        target = bottom - viewport;
    target = qBound(bar->minimum(), target, bar->maximum());
    if (target == current)
        return;
    // Stopped first, so that a quick second key press starts afresh from the current position
    // rather than competing with the earlier move.
    m_scroll->stop();
    m_scroll->setStartValue(current);
    m_scroll->setEndValue(target);
    m_scroll->start();
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress && m_palette) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Repeats of a held key pass on to the field, so a held arrow moves the highlight by one
        // row only, while held letters and Backspace work as usual.
        if (key->isAutoRepeat())
            return false;
        switch (key->key()) {
        case Qt::Key_Down:
            m_palette->moveDown();
            // The rows are rebuilt; their places are known once laid out.
            QTimer::singleShot(0, this, &CommandPalette::scrollToSelected);
            return true;
        case Qt::Key_Up:
            m_palette->moveUp();
            QTimer::singleShot(0, this, &CommandPalette::scrollToSelected);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_palette->executeSelected();
            return true;
        case Qt::Key_Escape:
            m_palette->close();
            return true;
        // Returning false lets the field handle the key, which is how typing reaches it; true
        // above means the field never sees the key.
        default:
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPalette::mousePressEvent(QMouseEvent* event)
{
    // The backdrop: closes without running anything.
    event->accept();
    if (m_palette)
        m_palette->close();
}

void CommandPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An alpha of 102 out of 255 dims the window by 40 %.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
    // The panel's shadow (8 down, soft edge), drawn here because the badges in the rows carry graphics
    // effects of their own and Qt does not nest them.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF panel = m_panel->geometry();
    // Twelve faint rectangles, each a pixel larger on every side, overlap most near the panel and
    // fade outwards. Because of the shift by 8, the largest reaches 12 - 8 = 4 pixels above the
    // panel and 12 + 8 = 20 below it.
    for (int i = 1; i <= 12; ++i) {
        painter.setBrush(QColor(0, 0, 0, 5));
        painter.drawRoundedRect(panel.adjusted(-i, -i + 8, i, i + 8), 12 + i, 12 + i);
    }
}

void CommandPalette::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void CommandPalette::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_search->setFocus(Qt::OtherFocusReason);
    // Asked for again after the event loop has turned, in case the focus moves elsewhere while the
    // palette is being shown. With `this` as context the call is dropped if the palette is deleted
    // first.
    QTimer::singleShot(0, this, [this] { m_search->setFocus(Qt::OtherFocusReason); });
}

} // namespace kelvora
