/*
 * Builds the widgets of form pages: icons, section headings, cards, a centred scroll page,
 * buttons, labelled fields, switches and a busy ring. An icon starts as a name looked up in a
 * table of drawings and is rendered in the colour and size asked for. makeButton() leaves the
 * icon's name and colour on the button as properties, and setButtonBusy() reads them back to
 * restore the icon after a wait. FormField and SwitchRow wrap an editor or a toggle and pass its
 * change signal on as their own.
 */
#include "widgets/settings_ui.h"

#include "core/widgets/plain_text_labels.h"
#include "widgets/icons/line_icon.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// 24 x 24 line drawings.
const QHash<QString, QString>& drawings()
{
    // Built on the first call and kept, so the returned reference stays valid. An entry holds just
    // the inner SVG elements, without colours, as the colour is passed along at rendering. The raw
    // strings end at the first closing bracket followed by a double quote, so an attribute such as
    // transform="rotate(45)" would cut an entry short.
    static const QHash<QString, QString> table{
        {"person", R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4 3.6-7 8-7s8 3 8 7"/>)"},
        {"person_add", R"(<circle cx="10" cy="8" r="4"/><path d="M2 21c0-4 3.6-7 8-7s8 3 8 7M19 5v6M16 8h6"/>)"},
        {"group", R"(<circle cx="9" cy="8" r="3.2"/><path d="M3 20c0-3.3 2.7-5.5 6-5.5s6 2.2 6 5.5"/><circle cx="17" cy="8.5" r="2.6"/><path d="M16.5 14.5c2.6 0 4.5 2 4.5 5"/>)"},
        {"lock", R"(<rect x="4" y="11" width="16" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/>)"},
        {"lock_open", R"(<rect x="4" y="11" width="16" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 7.7-1.5"/>)"},
        {"key", R"(<circle cx="8" cy="15" r="4"/><path d="M11 12l9-9M17 6l3 3M15 8l2 2"/>)"},
        {"pencil", R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13 7l4 4"/>)"},
        {"delete", R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 14h10l1-14M10 11v6M14 11v6"/>)"},
        {"upload", R"(<path d="M12 16V4M7 9l5-5 5 5M4 16v4h16v-4"/>)"},
        {"file_upload", R"(<path d="M6 2h8l5 5v15H6z"/><path d="M14 2v5h5M12 18v-7M9 14l3-3 3 3"/>)"},
        {"camera", R"(<path d="M3 8h4l2-3h6l2 3h4v12H3z"/><circle cx="12" cy="13" r="4"/>)"},
        {"gallery", R"(<rect x="3" y="3" width="18" height="18" rx="2"/><circle cx="9" cy="9" r="2"/><path d="M21 16l-5-5L5 21"/>)"},
        {"image_add", R"(<rect x="3" y="5" width="14" height="14" rx="2"/><path d="M3 16l4-4 4 4 2-2 4 4M19 2v6M16 5h6"/>)"},
        {"shop", R"(<path d="M3 9l1.5-5h15L21 9v1a3 3 0 0 1-6 0 3 3 0 0 1-6 0 3 3 0 0 1-6 0zM5 12v9h14v-9"/>)"},
        {"storefront", R"(<path d="M3 9l1.5-5h15L21 9v1a3 3 0 0 1-6 0 3 3 0 0 1-6 0 3 3 0 0 1-6 0z"/><path d="M5 12v9h14v-9M10 21v-5h4v5"/>)"},
        {"text", R"(<path d="M5 6V4h14v2M12 4v16M9 20h6"/>)"},
        {"pen", R"(<path d="M3 21l3-1 12-12-2-2L4 18zM15 5l2-2 4 4-2 2"/>)"},
        {"save", R"(<path d="M5 3h11l4 4v14H5z"/><path d="M8 3v5h7V3M8 21v-7h8v7"/>)"},
        {"percent", R"(<path d="M19 5L5 19"/><circle cx="7" cy="7" r="2.5"/><circle cx="17" cy="17" r="2.5"/>)"},
        {"restart", R"(<path d="M4 12a8 8 0 1 0 2.3-5.7M4 4v5h5"/>)"},
        {"receipt", R"(<path d="M5 2h14v20l-2.3-1.6L14.3 22 12 20.4 9.7 22l-2.4-1.6L5 22z"/><path d="M9 7h6M9 11h6M9 15h4"/>)"},
        {"badge", R"(<rect x="3" y="6" width="18" height="14" rx="2"/><path d="M9 6V3h6v3"/><circle cx="9" cy="12" r="2"/><path d="M6 17c.5-1.5 1.6-2 3-2s2.5.5 3 2M14 11h4M14 15h3"/>)"},
        {"domain", R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3c3 3 3 15 0 18M12 3c-3 3-3 15 0 18"/>)"},
        {"building", R"(<path d="M4 21V3h11v18M15 9h5v12"/><path d="M7 7h2M11 7h1M7 11h2M11 11h1M7 15h2M11 15h1M2 21h20"/>)"},
        {"devices", R"(<rect x="2" y="4" width="14" height="11" rx="1"/><path d="M5 19h8M9 15v4"/><rect x="17" y="8" width="5" height="12" rx="1"/>)"},
        {"category", R"(<path d="M12 3l4 7H8z"/><circle cx="17" cy="17" r="4"/><rect x="3" y="13" width="8" height="8"/>)"},
        {"pos", R"(<rect x="4" y="2" width="16" height="8" rx="1"/><rect x="2" y="12" width="20" height="10" rx="2"/><path d="M7 16h2M11 16h2M15 16h2M7 19h10"/>)"},
        {"check", R"(<path d="M4 12l5 5L20 6"/>)"},
        {"cross", R"(<path d="M6 6l12 12M18 6L6 18"/>)"},
        {"info", R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v6M12 7.5v.5"/>)"},
        {"error", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v6M12 16.5v.5"/>)"},
        {"signal", R"(<path d="M5 19v-3M10 19v-7M15 19V8M20 19V4"/>)"},
        {"more", R"(<circle cx="12" cy="5" r="1.3"/><circle cx="12" cy="12" r="1.3"/><circle cx="12" cy="19" r="1.3"/>)"},
        {"email", R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 7l9 6 9-6"/>)"},
        {"phone", R"(<path d="M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A17 17 0 0 1 3 5a2 2 0 0 1 2-2z"/>)"},
        {"settings", R"(<circle cx="12" cy="12" r="3"/><path d="M10.3 2h3.4l.5 2.6 1.9.8 2.2-1.5 2.4 2.4-1.5 2.2.8 1.9 2.6.5v3.4l-2.6.5-.8 1.9 1.5 2.2-2.4 2.4-2.2-1.5-1.9.8-.5 2.6h-3.4l-.5-2.6-1.9-.8-2.2 1.5-2.4-2.4 1.5-2.2-.8-1.9L2 13.7v-3.4l2.6-.5.8-1.9-1.5-2.2 2.4-2.4 2.2 1.5 1.9-.8z"/>)"},
        {"add", R"(<path d="M12 5v14M5 12h14"/>)"},
        {"cloud", R"(<path d="M7 18h11a4 4 0 0 0 0-8 6 6 0 0 0-11.5 1.5A3.3 3.3 0 0 0 7 18z"/>)"},
    };
    return table;
}

} // namespace

QPixmap settingsIconPixmap(const QString& name, const QColor& color, int size)
{
    // A name that is not in the table gives a null string here, not an error, so a misspelt name
    // goes unreported at this point.
    return lineIconPixmap(drawings().value(name), color, size);
}

QIcon settingsIcon(const QString& name, const QColor& color, int size)
{
    return QIcon(settingsIconPixmap(name, color, size));
}

QIcon textIcon(const QString& text, const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font;
    // Three pixels less than the icon, to leave the glyph some room: 13 for an icon of 16. The
    // size must be above 3, as a font needs a positive pixel size.
    font.setPixelSize(size - 3);
    p.setFont(font);
    p.setPen(color);
    p.drawText(pixmap.rect(), Qt::AlignCenter, text);
    // Painting ends before the pixmap is copied into the icon; a pixmap should not be copied while
    // a painter is still active on it.
    p.end();
    return QIcon(pixmap);
}

QLabel* iconLabel(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(settingsIconPixmap(name, color, size));
    // Fixed to the icon's size, so a layout neither stretches the label nor squeezes the picture.
    label->setFixedSize(size, size);
    return label;
}

QWidget* sectionHeader(const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 16, 0, 6);
    layout->setSpacing(10);
    auto* label = new QLabel(title, row);
    label->setObjectName(QStringLiteral("sectionTitle"));
    label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: " CSS_TEXT ";"));
    auto* rule = new QFrame(row);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    layout->addWidget(label);
    // The line takes all the width the title leaves, as it alone has a stretch.
    layout->addWidget(rule, 1);
    return row;
}

QFrame* makeCard(QWidget* parent, const QString& background, const QString& border)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("settingsCard"));
    // The rule names the object because a stylesheet also reaches the children: a plain QFrame
    // rule would draw the border round each QLabel in the card, QLabel being a QFrame. Renaming
    // the card therefore loses its look.
    card->setStyleSheet(QStringLiteral("QFrame#settingsCard { background: %1; border: 1px solid %2;"
                                       " border-radius: 10px; }")
                            .arg(background, border));
    return card;
}

CentredScrollPage centredScrollPage(QWidget* parent, int maxWidth, int verticalMargin)
{
    auto* scroll = new QScrollArea(parent);
    // Lets the page follow the width of the scroll area, which the centring below depends on.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made a child of the scroll area but not set as its widget here; the caller gets both
    // pointers in the result and has that step to do.
    auto* page = new QWidget(scroll);
    auto* centre = new QHBoxLayout(page);
    auto* body = new QWidget(page);
    body->setMaximumWidth(maxWidth);
    centre->addStretch(1);
    // Stretches of 1, 100 and 1 give the body nearly all the width until it meets its maximum, and
    // the sides share what is left. Of 1020 pixels, a body limited to 600 leaves 210 on either
    // side; one limited to 2000 gets 1000, with 10 on either side.
    centre->addWidget(body, 100);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, verticalMargin, 0, verticalMargin);
    column->setSpacing(10);
    return {scroll, page, body, column};
}

QPushButton* makeButton(const QString& text, ButtonKind kind, const QColor& color, QWidget* parent,
                        const QString& icon)
{
    auto* button = new QPushButton(literalText(text), parent);
    button->setCursor(Qt::PointingHandCursor);
    // The name has the form #rrggbb, so any transparency of the colour is dropped in the
    // stylesheet, while the icon is given the colour itself.
    const QString c = color.name();
    QColor iconColor = kind == ButtonKind::Filled ? QColor(Qt::white) : color;
    if (!icon.isEmpty()) {
        button->setIcon(settingsIcon(icon, iconColor, 16));
        // Kept for setButtonBusy(), which replaces the icon while busy and could not otherwise
        // tell which one to draw again. Both property names must match the ones read there.
        button->setProperty("iconName", icon);
        button->setProperty("iconColor", iconColor);
    }
    switch (kind) {
    case ButtonKind::Filled:
        // The rules for the disabled state are appended after arg(), so a percent sign in them
        // could not be taken for a place marker.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                             " border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
                                  .arg(c)
                              + AppTheme::disabledButtonRules());
        break;
    case ButtonKind::Outlined:
        // Vertical padding is 7 and not 8 because the border adds a pixel: 7 + 1 equals the filled
        // button's 8, so the two kinds stand equally high side by side.
        button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                             " border-radius: 8px; padding: 7px 14px; font-weight: 600; }")
                                  .arg(c)
                              + AppTheme::disabledUnfilledButtonRules());
        break;
    case ButtonKind::Text:
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                             " padding: 6px 8px; font-weight: 600; }")
                                  .arg(c)
                              + AppTheme::disabledUnfilledButtonRules());
        break;
    }
    return button;
}

FormField::FormField(const QString& label, int lines, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(3);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    column->addWidget(caption);
    const QString frame = QStringLiteral("border: 1px solid " CSS_GREY_300 "; border-radius: 6px; padding: 6px 8px;"
                                         " font-size: 13px; background: white;");
    // One line or fewer, zero and negatives included, makes a QLineEdit, more a QPlainTextEdit.
    // Just one of the two is created, and the other methods test m_line to learn which.
    if (lines <= 1) {
        m_line = new QLineEdit(this);
        m_line->setStyleSheet(QStringLiteral("QLineEdit { %1 } QLineEdit:focus { border-color: " CSS_PRIMARY "; }").arg(frame));
        connect(m_line, &QLineEdit::textChanged, this, &FormField::textChanged);
        column->addWidget(m_line);
        // Focus given to the field goes on to its editor, so callers can call setFocus() on the
        // field without knowing which editor it holds.
        setFocusProxy(m_line);
    } else {
        m_multi = new QPlainTextEdit(this);
        // Tab moves on to the next field, as in the single-line editor, and does not insert a tab
        // character.
        m_multi->setTabChangesFocus(true);
        m_multi->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 } QPlainTextEdit:focus { border-color: " CSS_PRIMARY "; }")
                                   .arg(frame));
        // Twenty pixels a line and 16 for the frame and padding: three lines make 76. Longer text
        // scrolls.
        m_multi->setFixedHeight(16 + lines * 20);
        // QPlainTextEdit's signal carries no text, unlike QLineEdit's, so the text is read and
        // added here.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textChanged(text()); });
        column->addWidget(m_multi);
        setFocusProxy(m_multi);
    }
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_ERROR ";"));
    m_error->hide();
    column->addWidget(m_error);
}

QString FormField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void FormField::setText(const QString& text)
{
    // The editor's own signal is not blocked, so a change made by code reaches listeners of
    // textChanged() just as typing does.
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
}

void FormField::setError(const std::optional<QString>& error)
{
    m_error->setText(error.value_or(QString()));
    // It is the presence of a value that shows the line, not its text: an empty string shows an
    // empty line, and nullopt hides it.
    m_error->setVisible(error.has_value());
}

QString FormField::error() const
{
    // Asks whether the line is shown within the field, not on the screen, so an error set before
    // the window opens, or on a hidden page, is still reported.
    return m_error->isVisibleTo(const_cast<FormField*>(this)) ? m_error->text() : QString();
}

void FormField::setPassword(bool password)
{
    // A field of several lines has no echo mode, so there the call does nothing.
    if (m_line)
        m_line->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void FormField::setPlaceholder(const QString& hint)
{
    if (m_line)
        m_line->setPlaceholderText(hint);
    else
        m_multi->setPlaceholderText(hint);
}

namespace {

// A checkbox drawn as a switch: a pill with a round knob, teal when on.
class ToggleSwitch : public QCheckBox {
public:
    explicit ToggleSwitch(QWidget* parent) : QCheckBox(parent) { setFixedSize(40, 22); }

protected:
    // The whole pill takes the click. The default area follows the style's own indicator and
    // label, which are not drawn here.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        QColor track = on ? AppColors::primary : AppColors::grey300;
        // The disabled colours still differ between on and off, so the state can be read when it
        // cannot be changed.
        if (!isEnabled())
            track = on ? AppColors::primaryFaded : AppColors::border;
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setBrush(Qt::white);
        const qreal d = height() - 4;
        // The knob keeps 2 pixels from the edge all round: at 40 x 22 it is 18 wide and starts at
        // 2 when off, at 40 - 18 - 2 = 20 when on.
        p.drawEllipse(QRectF(on ? width() - d - 2 : 2, 2, d, d));
    }
};

} // namespace

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("switchTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: " CSS_TEXT ";"));
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* line = new QLabel(subtitle, this);
        line->setObjectName(QStringLiteral("switchSubtitle"));
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
        texts->addWidget(line);
    }
    // The texts take the spare width, which pushes the switch to the right edge.
    row->addLayout(texts, 1);
    m_toggle = new ToggleSwitch(this);
    m_toggle->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    connect(m_toggle, &QCheckBox::toggled, this, &SwitchRow::toggled);
}

bool SwitchRow::isOn() const
{
    return m_toggle->isChecked();
}

void SwitchRow::setOn(bool on)
{
    // Setting the state from code emits no toggled(), so loading a stored value does not look like
    // a choice of the user. The switch still repaints, as that does not go through a signal.
    const QSignalBlocker block(m_toggle);
    m_toggle->setChecked(on);
}

BusyRing::BusyRing(int size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_color(color), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("busyRing"));
    setFixedSize(size, size);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Thirty degrees every 50 ms is a full turn in 12 steps, or 600 ms. The remainder keeps
        // the angle below 360.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, std::max(2, width() / 10));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The arc is drawn along the middle of the pen, so without this inset half the stroke would be
    // cut at the widget's edge. A ring of 36 gets a pen of 3 and an inset of 3.
    const int m = pen.width();
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The negative
    // start makes the ring turn clockwise, and the 270 degrees leave a quarter open so that the
    // turning can be seen.
    p.drawArc(rect().adjusted(m, m, -m, -m), -m_angle * 16, 270 * 16);
}

void BusyRing::showEvent(QShowEvent*)
{
    // The timer runs just while the ring is shown; the constructor does not start it, so a hidden
    // ring causes no wakeups.
    m_timer->start();
}

void BusyRing::hideEvent(QHideEvent*)
{
    m_timer->stop();
}

void setButtonBusy(QPushButton* button, bool busy, const QString& idleText, const QString& busyText)
{
    button->setEnabled(!busy);
    // The button does not remember its former text, so the caller passes both texts on every call.
    button->setText(busy ? busyText : idleText);
    const QString icon = button->property("iconName").toString();
    const QVariant iconColor = button->property("iconColor");
    // A button made without an icon carries no colour property, and its ring is then white.
    const QColor ink = iconColor.isValid() ? iconColor.value<QColor>() : QColor(Qt::white);
    if (busy) {
        // A small ring drawn into the icon slot.
        QPixmap ring(16, 16);
        ring.fill(Qt::transparent);
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink, 2));
        // A still picture, not an animation. With a pen of 2 the arc stays inside the 16 x 16
        // slot, the size makeButton() uses for icons, so the text does not shift on a button that
        // has one.
        p.drawArc(QRect(2, 2, 12, 12), 0, 270 * 16);
        button->setIcon(QIcon(ring));
    } else if (!icon.isEmpty()) {
        button->setIcon(settingsIcon(icon, ink, 16));
    } else {
        // A button that had no icon loses the ring again; without this branch it would stay after
        // the work ended.
        button->setIcon(QIcon());
    }
    button->setProperty("busy", busy);
}

} // namespace kelvora
