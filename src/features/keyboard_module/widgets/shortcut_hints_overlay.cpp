/*
 * Shows the keyboard shortcuts in a centred panel over a dimmed parent. buildSections supplies the
 * data, rebuildSections turns it into widgets, and one animation feeds applyProgress, which sets
 * the fade and scale that layoutPanel and paintEvent use. A click on the barrier or the close
 * button runs the animation down to zero, and only then is the owner's callback called. The
 * overlay takes the focus itself, so a key it does not use goes on to its parent, which can also
 * remove it at once without that animation.
 */
#include "features/keyboard_module/widgets/shortcut_hints_overlay.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/keyboard_module/widgets/keyboard_icons.h"
#include "providers/destinations.h"
#include "widgets/shortcut_badge.h"
#include "core/theme/css_colors.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kelvora {

namespace {

// A description cut with an ellipsis when its column is too narrow.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text)
    {
        setMinimumWidth(20);
        // Ignored drops the text's own width from the layout's sums, so a long description can
        // shrink to the minimum of 20 and be cut instead of widening the column.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cut from m_full, not from the text on show, so that a label that grows again gets its
        // lost words back.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// Clicks inside the panel stay there; only the barrier closes the overlay.
class HintsPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // A press that the labels and badges inside ignore climbs to here; if it were passed on, the
    // overlay's mousePressEvent would start closing.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// One section's items: two columns when it is wider than 500, else one; rows 36 high.
class HintGrid : public QWidget {
public:
    // Creates the cells once; a later change of width only moves them. They must all be in m_cells
    // before arrange(1) runs, since that call is what puts them into the grid.
    HintGrid(const QVector<HintItem>& items, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("hintGrid"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(16);
        m_grid->setVerticalSpacing(12);
        const QColor description = [] {
            QColor c = AppColors::text;
            c.setAlphaF(0.8);
            return c;
        }();
        for (const HintItem& item : items) {
            auto* cell = new QWidget(this);
            cell->setObjectName(QStringLiteral("hintItem"));
            cell->setProperty("keyText", item.keyText);
            cell->setFixedHeight(36);
            auto* row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            auto* keyBox = new QWidget(cell);
            // A fixed key column makes the descriptions start at the same x, however wide the
            // badge is.
            keyBox->setFixedWidth(100);
            auto* keyLayout = new QHBoxLayout(keyBox);
            keyLayout->setContentsMargins(0, 0, 0, 0);
            keyLayout->addWidget(new ShortcutBadge(item.keyText, true, keyBox));
            keyLayout->addStretch(1);
            row->addWidget(keyBox);
            auto* text = new ElidedLabel(item.description, cell);
            text->setObjectName(QStringLiteral("hintDescription"));
            text->setFont(interFont(14, QFont::Normal));
            setTextColour(text, description);
            row->addWidget(text, 1);
            m_cells.push_back(cell);
        }
        arrange(1);
    }

    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Exactly 500 still gives one column; 501 gives two.
        arrange(width() > 500 ? 2 : 1);
    }

private:
    // Places the cells row by row. With two columns, cell 3 goes to row 3 / 2 = 1, column 3 % 2 =
    // 1. Calls that do not change the count return early, so an ordinary resize costs nothing
    // here.
    void arrange(int columns)
    {
        if (columns == m_columns)
            return;
        m_columns = columns;
        // removeWidget only takes the cell out of the layout; it stays a child of this grid and
        // can be added again.
        for (QWidget* cell : m_cells)
            m_grid->removeWidget(cell);
        for (int i = 0; i < m_cells.size(); ++i)
            m_grid->addWidget(m_cells.at(i), i / columns, i % columns);
        // Both columns are set each time: going from two to one, the second must fall back to
        // stretch 0, or the empty column would keep its share of the width.
        for (int c = 0; c < 2; ++c)
            m_grid->setColumnStretch(c, c < columns ? 1 : 0);
        setProperty("columns", columns);
    }

    QGridLayout* m_grid = nullptr;
    QVector<QWidget*> m_cells;
    // 0 stands for not arranged yet, so the first arrange(1) is not taken for a repeat.
    int m_columns = 0;
};

} // namespace

// Builds the data afresh on each call; the order of the vector is the order on screen. Section
// icons are names for keyboardIconPixmap.
QVector<HintSection> ShortcutHintsOverlay::buildSections(const QString& screenName)
{
    // The Alt keys of the table of destinations, then the notifications'.
    QVector<HintItem> navigation;
    for (const Destination& destination : destinations()) {
        // A destination without an Alt key has no chord to show and is left out.
        if (destination.altKey != 0)
            navigation.push_back({altKeyText(destination), destination.hintLabel});
    }
    navigation.push_back({QStringLiteral("Alt+N"), QStringLiteral("Notifications")});
    QVector<HintSection> sections{
        {QStringLiteral("Navigation"), QStringLiteral("navigation"), navigation},
        {QStringLiteral("Scrolling"), QStringLiteral("swapVert"),
         {{"PgDn", "Scroll down page"}, {"PgUp", "Scroll up page"}, {"Ctrl+↓", "Scroll down small"},
          {"Ctrl+↑", "Scroll up small"}, {"Home", "Scroll to top"}, {"End", "Scroll to bottom"}}},
        {QStringLiteral("Global"), QStringLiteral("globe"),
         {{"Ctrl+K", "Command Palette"}, {"?", "This help overlay"}, {"/", "Focus search bar"},
          {"Esc", "Close / Go back"}, {"Enter", "Confirm / Select"}, {"Tab", "Next field"},
          {"Space", "Toggle / Activate"}}},
    };
    // The whole name is compared, without regard to case: "Billing" matches, "Billing POS" does
    // not.
    if (screenName.toLower() == QLatin1String("billing")) {
        sections.push_back({QStringLiteral("Billing POS"), QStringLiteral("billing"),
                            {{"F1", "Drug Search"}, {"F2", "Customer Search"}, {"F4", "Toggle Wholesale"},
                             {"F8", "Payment Mode"}, {"F9", "Global Discount"}, {"F12", "Checkout"}}});
    }
    return sections;
}

// The parent must not be null: its rect gives the first geometry. onClose is kept until the
// closing animation ends.
ShortcutHintsOverlay::ShortcutHintsOverlay(const QString& screenName, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_screenName(screenName), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("shortcutHintsOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);

    m_panel = new HintsPanel(this);
    m_panel->setObjectName(QStringLiteral("shortcutHintsPanel"));
    m_panel->setStyleSheet(QStringLiteral("QFrame#shortcutHintsPanel { background: " CSS_WHITE "; border-radius: 16px; }"));

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(m_panel);
    header->setObjectName(QStringLiteral("shortcutHintsHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#shortcutHintsHeader { border: none;"
                                         " border-bottom: 1px solid rgba(229, 231, 235, 26); }"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 24, 16);
    headerRow->setSpacing(12);
    auto* icon = new QLabel(header);
    icon->setPixmap(keyboardIconPixmap(QStringLiteral("keyboard"), AppColors::primary, 28));
    headerRow->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Keyboard Shortcuts"), header);
    title->setObjectName(QStringLiteral("shortcutHintsTitle"));
    title->setFont(interFont(24, QFont::Bold));
    setTextColour(title, AppColors::text);
    headerRow->addWidget(title, 1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("shortcutHintsClose"));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    close->setIcon(QIcon(keyboardIconPixmap(QStringLiteral("close"), AppColors::textGrey, 20)));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    // The button and the scroll area refuse the focus so that a click on them leaves it on the
    // overlay.
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &ShortcutHintsOverlay::handleClose);
    headerRow->addWidget(close);
    column->addWidget(header);

    m_scroll = new QScrollArea(m_panel);
    m_scroll->setObjectName(QStringLiteral("shortcutHintsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The sections box follows the width of the viewport, and that width is what makes each
    // HintGrid choose one or two columns.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_sectionsBox = new QWidget();
    m_sectionsBox->setObjectName(QStringLiteral("shortcutHintsSections"));
    m_sectionsBox->setStyleSheet(QStringLiteral("QWidget#shortcutHintsSections { background: " CSS_WHITE "; }"));
    m_sections = new QVBoxLayout(m_sectionsBox);
    m_sections->setContentsMargins(24, 24, 24, 24);
    m_sections->setSpacing(0);
    m_scroll->setWidget(m_sectionsBox);
    column->addWidget(m_scroll, 1);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(animationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyProgress(value.toDouble()); });
    // Runs at the end of the opening too, hence the test of m_closing. The test of visibility
    // keeps the callback from running for an overlay its owner has already hidden.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_closing && isVisible() && m_onClose)
            m_onClose();
    });

    // The sections come before the first applyProgress, because layoutPanel measures them for the
    // panel's height. Progress 0 leaves the barrier clear and the panel at 95 percent.
    rebuildSections();
    setGeometry(parent->rect());
    applyProgress(0.0);
}

void ShortcutHintsOverlay::rebuildSections()
{
    while (QLayoutItem* item = m_sections->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater waits for the event loop, so the old widgets are hidden now and do not
            // show among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which must be freed here. The closing stretch is an
        // item without a widget, which is why the widget is tested above.
        delete item;
    }
    const auto sections = buildSections(m_screenName);
    for (int i = 0; i < sections.size(); ++i) {
        const HintSection& section = sections.at(i);
        if (i > 0) {
            auto* gap = new QWidget(m_sectionsBox);
            auto* gapLayout = new QVBoxLayout(gap);
            gapLayout->setContentsMargins(0, 24, 0, 24);
            auto* divider = new QFrame(gap);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: " CSS_BORDER ";"));
            gapLayout->addWidget(divider);
            m_sections->addWidget(gap);
        }
        auto* box = new QWidget(m_sectionsBox);
        box->setObjectName(QStringLiteral("hintSection"));
        box->setProperty("title", section.title);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(16);
        auto* titleRow = new QHBoxLayout();
        titleRow->setSpacing(8);
        auto* icon = new QLabel(box);
        icon->setPixmap(keyboardIconPixmap(section.icon, AppColors::secondary, 20));
        titleRow->addWidget(icon);
        auto* title = new QLabel(section.title, box);
        title->setObjectName(QStringLiteral("hintSectionTitle"));
        title->setFont(interFont(16, QFont::DemiBold));
        setTextColour(title, AppColors::secondary);
        titleRow->addWidget(title, 1);
        boxLayout->addLayout(titleRow);
        boxLayout->addWidget(new HintGrid(section.items, box));
        m_sections->addWidget(box);
    }
    // Takes up spare height below the last section, so that the sections stay together at the top.
    m_sections->addStretch(1);
}

void ShortcutHintsOverlay::setScreenName(const QString& screenName)
{
    if (screenName == m_screenName)
        return;
    m_screenName = screenName;
    rebuildSections();
}

// Closes from the fade reached so far, so a click halfway through the opening does not flash to
// full first. m_closing is set before the start because applyProgress and the finished handler
// both branch on it; it also makes further clicks harmless.
void ShortcutHintsOverlay::handleClose()
{
    if (m_closing)
        return;
    m_closing = true;
    m_animation->stop();
    m_animation->setStartValue(m_fade);
    m_animation->setEndValue(0.0);
    m_animation->start();
}

void ShortcutHintsOverlay::applyProgress(double t)
{
    // One linear clock drives both curves: an ease-out fade and a slightly overshooting growth.
    m_fade = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    // OutBack passes 1 before it settles there: at t = 0.5 it gives about 1.088, so the scale is
    // about 1.004.
    m_scale = 0.95 + 0.05 * QEasingCurve(QEasingCurve::OutBack).valueForProgress(t);
    // While closing, t is already the fade, running from its last value to 0, so no curve is
    // applied: t = 0.4 gives a scale of 0.97.
    if (m_closing) {
        m_fade = t;
        m_scale = 0.95 + 0.05 * t;
    }
    layoutPanel();
    update();
}

void ShortcutHintsOverlay::layoutPanel()
{
    // Setting a geometry the widget already has does nothing, so the call from resizeEvent does
    // not go round in circles.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    const int panelWidth = qMin(maxPanelWidth, width() - 48);
    // At most 80 percent of the overlay, less when the sections need less; 70 is added for the
    // header. With a height of 1000 and sections of 600 this gives 670, and with sections of 900
    // it gives 800, where the list scrolls.
    const int fullHeight = m_panel->sizeHint().height() > 0
                               ? qMin(int(height() * 0.8), m_sectionsBox->sizeHint().height() + 70)
                               : int(height() * 0.8);
    // The width is negative when the overlay is narrower than 48, so it is held at 0.
    const int w = qMax(0, int(panelWidth * m_scale));
    const int h = qMax(0, int(fullHeight * m_scale));
    m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void ShortcutHintsOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    handleClose();
}

void ShortcutHintsOverlay::paintEvent(QPaintEvent*)
{

    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.54 * m_fade)));
    // The panel's raised shadow, drawn here: the panel's badges carry effects of their own, and Qt
    // does not nest graphics effects.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF panel = m_panel->geometry();
    // Twelve faint layers, each a pixel larger per side and all moved down by 6, add up to a
    // shadow that is darkest near the panel. The largest reaches 6 above, 12 to each side and 18
    // below. The radius grows from the panel's 16 to keep the corners parallel.
    for (int i = 1; i <= 12; ++i) {
        painter.setBrush(QColor(0, 0, 0, int(6 * m_fade)));
        painter.drawRoundedRect(panel.adjusted(-i, -i + 6, i, i + 6), 16 + i, 16 + i);
    }
}

void ShortcutHintsOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void ShortcutHintsOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The opening plays only from a fade of 0, so an overlay that is shown again after it has
    // fully opened does not replay it.
    if (m_animation->state() != QAbstractAnimation::Running && !m_closing && m_fade == 0.0)
        m_animation->start();
    // The focus is taken on the next turn of the event loop, after the caller has finished showing
    // and raising the overlay; it may have been hidden by then, so visibility is tested again.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

} // namespace kelvora
