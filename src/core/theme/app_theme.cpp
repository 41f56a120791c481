#include "core/theme/app_theme.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/module_loader.h"
#include "core/theme/font_config_warm_up.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QStylePainter>
#include <QDebug>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QResource>
#include <QChildEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace kelvora {
namespace {

QString hex(const QColor& c)
{
    return c.name(QColor::HexRgb).toUpper();
}

QString buildStyleSheet()
{
    using namespace AppColors;
    // Buttons are filled unless marked variant="outlined", "text", "icon" (a bare icon, tinted under the
    // pointer) or "stepper" (a small square beside a number), or flat (setFlat: a close mark, a link-like
    // word; no fill, in the primary colour); frames marked card="true" are cards. Fields
    // and drop-downs marked density="compact" sit inside a row of other controls, with small padding.
    // Focus rings keep the box size by trading a pixel of padding for the wider border.
    // Plain text takes its colour from the palette (the application's, or a widget's own through
    // TextStyle::applyTo and setTextColour): a colour rule here for every widget would paint over those.
    QString css = QStringLiteral(R"(
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
    background: %white; border: 1px solid %border; border-radius: 8px; padding: 12px 14px;
    selection-background-color: %highlight; selection-color: %text;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border: 2px solid %primary; padding: 11px 13px;
}
QLineEdit:disabled, QComboBox:disabled { background: %greyBar; color: %grey; }
QLineEdit[density="compact"] { padding: 4px 6px; border-radius: 6px; }
QLineEdit[density="compact"]:focus { padding: 3px 5px; }
QComboBox { padding-right: 30px; }
QComboBox:focus { padding-right: 29px; }
QComboBox[density="compact"] { padding: 4px 26px 4px 8px; border-radius: 6px; }
QComboBox[density="compact"]:focus { padding: 3px 25px 3px 7px; }
QComboBox::drop-down {
    subcontrol-origin: border; subcontrol-position: center right; width: 28px; border: none; background: transparent;
}
QPushButton {
    background: %primary; color: %white; border: none; border-radius: 10px; padding: 14px 24px;
    min-height: 20px; font-size: 14px; font-weight: 600;
}
QPushButton:hover { background: %primaryDark; }
QPushButton:focus { border: 2px solid %primaryDark; padding: 12px 22px; }
%disabledButton
QPushButton[flat="true"] { background: transparent; color: %primary; border: none; border-radius: 6px; padding: 4px 8px; min-height: 0; }
QPushButton[flat="true"]:hover { background: %tint; }
QPushButton[flat="true"]:pressed { background: %highlight; }
QPushButton[flat="true"]:focus { border: 1px solid %primary; padding: 3px 7px; }
QPushButton[flat="true"]:disabled { background: transparent; color: %hint; }
QPushButton[variant="outlined"] {
    background: %white; color: %secondaryText; border: 1px solid %border; padding: 14px 24px;
}
QPushButton[variant="outlined"]:hover { background: %greyBar; }
QPushButton[variant="outlined"]:focus { border: 2px solid %primary; padding: 13px 23px; }
QPushButton[variant="text"] { background: transparent; color: %primary; padding: 8px 12px; min-height: 0; }
QPushButton[variant="text"]:hover { background: %tint; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled { color: %hint; border-color: %border; }
QPushButton[variant="icon"], QPushButton[variant="stepper"] {
    background: transparent; border: none; border-radius: 6px; padding: 0; min-height: 0;
}
QPushButton[variant="stepper"] { background: %greyBar; border: 1px solid %border; color: %text; }
QPushButton[variant="icon"]:hover, QPushButton[variant="stepper"]:hover { background: %tint; }
QPushButton[variant="icon"]:pressed, QPushButton[variant="stepper"]:pressed { background: %highlight; }
QPushButton[variant="icon"]:focus { border: 1px solid %primary; padding: 0; }
QPushButton[variant="stepper"]:focus { border: 1px solid %primary; padding: 0; }
QPushButton[variant="icon"]:disabled { background: transparent; }
QPushButton[variant="stepper"]:disabled { background: %white; }
QTabWidget::pane { background: %white; border: 1px solid %border; border-radius: 8px; top: -1px; }
QTabBar::tab {
    background: transparent; color: %grey; border: none; border-bottom: 2px solid transparent;
    padding: 8px 16px; font-weight: 600;
}
QTabBar::tab:selected { color: %primary; border-bottom: 2px solid %primary; }
QFrame[card="true"] { background: %white; border: 1px solid %border; border-radius: 12px; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: %border; background: %border; border: none; max-height: 1px; }
QToolTip { background: %text; color: %white; border: none; padding: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %border; border-radius: 5px; min-height: 24px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: %border; border-radius: 5px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)");
    css.replace(QLatin1String("%disabledButton"), AppTheme::disabledButtonRules())
        .replace(QLatin1String("%primaryDark"), hex(primaryDark))
        .replace(QLatin1String("%primary"), hex(primary))
        .replace(QLatin1String("%secondaryText"), hex(textSecondary))
        .replace(QLatin1String("%highlight"), hex(highlight))
        .replace(QLatin1String("%tint"), hex(primaryTint))
        .replace(QLatin1String("%text"), hex(text))
        .replace(QLatin1String("%white"), hex(white))
        .replace(QLatin1String("%border"), hex(border))
        .replace(QLatin1String("%greyBar"), hex(greyBar))
        .replace(QLatin1String("%grey"), hex(textGrey))
        .replace(QLatin1String("%hint"), hex(hint));
    return css;
}

// The mouse wheel changes a drop-down or a number field only while it has the keyboard focus: a page
// scrolled past one (the printer type in the settings, the unit of a cart line) scrolls on and leaves
// it as it was. Such a field takes the focus by click or Tab, never by the wheel alone.
// A drop-down's arrow, a grey chevron, drawn with the painter over the drop-down's button where the style
// sheet places it (::drop-down), and none while the drop-down is disabled: an .svg image in the style sheet
// would load Qt Svg, through its image plugin, at the first drop-down shown.
class ComboArrow : public QWidget {
public:
    explicit ComboArrow(QComboBox* combo) : QWidget(combo), m_combo(combo)
    {
        setObjectName(QStringLiteral("comboArrow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        combo->installEventFilter(this);
        place();
        show();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange: place(); break;
        case QEvent::EnabledChange: update(); break;
        case QEvent::Paint: return m_combo->property(kElidesChosenText).toBool() && paintElided();
        default: break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_combo->isEnabled())
            return;
        // The chevron of a 24-unit square (6,9 down to 12,15 and up to 18,9), stroked 2.4 wide, shown 12 wide.
        const qreal unit = std::min({12.0, qreal(width()), qreal(height())}) / 24.0;
        const QPointF origin = QRectF(rect()).center() - QPointF(12 * unit, 12 * unit);
        QPainterPath chevron;
        chevron.moveTo(origin + QPointF(6 * unit, 9 * unit));
        chevron.lineTo(origin + QPointF(12 * unit, 15 * unit));
        chevron.lineTo(origin + QPointF(18 * unit, 9 * unit));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::textGrey, 2.4 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
    }

private:
    // QComboBox's own painting, with the chosen entry cut with "…" to the room its box gives it. False
    // (the drop-down paints itself) for an editable one, whose line field shows the text.
    bool paintElided()
    {
        if (m_combo->isEditable())
            return false;
        struct Access : QComboBox {
            using QComboBox::initStyleOption;
        };
        QStyleOptionComboBox option;
        (m_combo->*(&Access::initStyleOption))(&option);
        QStylePainter painter(m_combo);
        painter.setPen(m_combo->palette().color(QPalette::Text));
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (m_combo->currentIndex() < 0 && !m_combo->placeholderText().isEmpty()) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = m_combo->placeholderText();
        }
        const QRect field = m_combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_combo);
        const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
        option.currentText = m_combo->fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2 - icon);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }

    void place()
    {
        QStyleOptionComboBox option;
        option.initFrom(m_combo);
        option.editable = m_combo->isEditable();
        option.frame = m_combo->hasFrame();
        option.subControls = QStyle::SC_All;
        setGeometry(m_combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, m_combo));
        raise();
    }

    QComboBox* m_combo;
};

// The minimum size a button's code gave it, kept across polishing. The style sheet's min-height (every
// push button has one: 20 px of content, or 0 for the bare variants) replaces a widget's minimum height
// whenever the style sheet polishes it, so a setMinimumHeight or setFixedHeight done before that was
// lost: a 20-pixel strip beside a 40-pixel field, a fixed square drawn as a bar. The style under the
// style sheet is polished first (CodeSizeStyle), and notes the minimum the code left; once the widget is
// polished (its parent's ChildPolished, its own StyleChange after a style sheet change, a move to
// another parent) the minimum is given back. A larger minimum from the button's own style sheet stays.
constexpr char kCodeMinimumSize[] = "codeMinimumSize";
constexpr char kSettledMinimumSize[] = "settledMinimumSize";

void noteCodeMinimum(QAbstractButton* button)
{
    const QVariant settled = button->property(kSettledMinimumSize);
    // Once settled here, a minimum that differs is one the code set since; before, one the style sheet
    // set (it marks the widget) is not the code's.
    const bool fromCode = settled.isValid() ? button->minimumSize() != settled.toSize()
                                            : !button->property("_q_stylesheet_minh").toBool();
    if (!fromCode)
        return;
    const QSize minimum = button->minimumSize();
    if (minimum.height() > 0 || minimum.width() > 0 || button->property(kCodeMinimumSize).isValid())
        button->setProperty(kCodeMinimumSize, minimum);
}

void giveBackCodeMinimum(QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button)
        return;
    const QVariant code = button->property(kCodeMinimumSize);
    if (!code.isValid())
        return;
    const QSize asked = code.toSize();
    if (asked.height() > button->minimumHeight())
        button->setMinimumHeight(asked.height());
    if (asked.width() > button->minimumWidth())
        button->setMinimumWidth(asked.width());
    button->setProperty(kSettledMinimumSize, button->minimumSize());
}

class CodeSizeStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            noteCodeMinimum(button);
    }
};

class WheelGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            break;
        case QEvent::ChildPolished:
            giveBackCodeMinimum(static_cast<QChildEvent*>(event)->child());
            return false;
        case QEvent::StyleChange:
        case QEvent::ParentChange:
            giveBackCodeMinimum(watched);
            return false;
        case QEvent::Wheel:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !(qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)))
            return false;
        if (event->type() == QEvent::Polish) {
            if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            auto* combo = qobject_cast<QComboBox*>(widget);
            // By name: a class without its own meta-object would match any child widget.
            if (combo && !combo->findChild<QWidget*>(QStringLiteral("comboArrow"), Qt::FindDirectChildrenOnly))
                new ComboArrow(combo);
            return false;
        }
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == widget || widget->isAncestorOf(focused)))
            return false;
        event->ignore(); // the page around the field gets the wheel instead
        return true;
    }
};

AppTheme build()
{
    using namespace AppColors;
    AppTheme theme;
    QPalette& p = theme.palette;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, white);
    p.setColor(QPalette::AlternateBase, greyBar);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, hint);
    p.setColor(QPalette::Button, primary);
    p.setColor(QPalette::ButtonText, text); // filled buttons get their white from the style sheet
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::ToolTipBase, text);
    p.setColor(QPalette::ToolTipText, white);
    p.setColor(QPalette::Mid, border);
    p.setColor(QPalette::Disabled, QPalette::Text, hint);
    p.setColor(QPalette::Disabled, QPalette::WindowText, hint);
    theme.font = AppTypography::body().font;
    theme.styleSheet = buildStyleSheet();
    return theme;
}

} // namespace

QString AppTheme::disabledButtonRules()
{
    return QStringLiteral("QPushButton:disabled { background: %1; color: %2; border: none; }")
        .arg(hex(AppColors::border), hex(AppColors::hint));
}

QString AppTheme::disabledUnfilledButtonRules()
{
    return QStringLiteral("QPushButton:disabled { color: %1; border-color: %2; }").arg(hex(AppColors::hint), hex(AppColors::border));
}

const AppTheme& AppTheme::lightTheme()
{
    static const AppTheme theme = build();
    return theme;
}

namespace {

bool registerFontFiles(std::initializer_list<const char*> files)
{
    // The installed faces are read first: a face registered before them gives way to an installed one of the
    // same family and style (another version of Inter, say), which would then be drawn instead of it.
    QFontDatabase::families();
    bool all = true;
    for (const char* file : files) {
        // From the bytes in place: adding the resource by its name would read a copy of each face, and
        // FreeType would read another when the face is first drawn.
        const QByteArray data = AppTheme::embeddedFontData(QString::fromLatin1(file));
        if (data.isEmpty() || QFontDatabase::addApplicationFontFromData(data) < 0) {
            qWarning().noquote() << "[Theme] Could not load font" << file;
            all = false;
        }
    }
    return all;
}

// The documents' faces are in a resource file of their own beside the program, opened the first time one
// of them is asked for (from any thread).
bool openDocumentFonts()
{
    static const bool opened = [] {
        const QString path = moduleFilePath(QStringLiteral("kelvora_document_fonts.rcc"));
        if (path.isEmpty() || !QResource::registerResource(path)) {
            qWarning().noquote() << "[Theme] Could not open the document fonts" << path;
            return false;
        }
        return true;
    }();
    return opened;
}

} // namespace

QByteArray AppTheme::embeddedFontData(const QString& resource)
{
    QResource font(resource);
    if (!font.isValid() && openDocumentFonts())
        font.setFileName(resource);
    if (!font.isValid() || font.size() <= 0)
        return {};
    if (font.compressionAlgorithm() != QResource::NoCompression)
        return font.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(font.data()), font.size());
}

bool AppTheme::registerScreenFonts()
{
    finishFontConfigWarmUp();
    static const bool ok = registerFontFiles({":/fonts/Inter-Regular.otf", ":/fonts/Inter-Medium.otf",
                                              ":/fonts/Inter-SemiBold.otf", ":/fonts/Inter-Bold.otf"});
    return ok;
}

bool AppTheme::registerDocumentFonts()
{
    static const bool ok = registerFontFiles({":/fonts/Roboto-Regular.ttf", ":/fonts/Roboto-Bold.ttf",
                                              ":/fonts/Roboto-Italic.ttf", ":/fonts/CourierPrime-Regular.otf",
                                              ":/fonts/CourierPrime-Bold.otf", ":/fonts/LiberationSans-Italic.ttf"});
    return ok;
}

bool AppTheme::registerFonts()
{
    const bool screen = registerScreenFonts();
    const bool documents = registerDocumentFonts();
    return screen && documents;
}

void AppTheme::apply(QApplication& app)
{
    const AppTheme& theme = lightTheme();
    app.setPalette(theme.palette);
    app.setFont(theme.font);
    // A button keeps the minimum size its code gave it (setMinimumHeight, setFixedHeight, setFixedSize...)
    // though the style sheet's min-height replaces it whenever the button is polished.
    static QPointer<QStyle> codeSizes;
    if (!codeSizes) {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        codeSizes = new CodeSizeStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion")));
        app.setStyle(codeSizes);
    }
    app.setStyleSheet(theme.styleSheet);
    // The style sheet is parsed once, by the first widget polished; a widget made here has it parsed while
    // fontconfig's set-up is still running beside (font_config_warm_up.h), instead of on the way to the
    // first window. It matches no rule, so it has no font to look up.
    QWidget().ensurePolished();
    static QPointer<WheelGuard> wheelGuard;
    if (!wheelGuard || wheelGuard->parent() != &app) {
        wheelGuard = new WheelGuard(&app);
        app.installEventFilter(wheelGuard);
    }
}

} // namespace kelvora
