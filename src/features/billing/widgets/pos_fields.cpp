/*
 * Makes the counter's validated number fields, formats numbers and money, and keeps line fields as
 * wide as their text. The width work is done by a small helper object that lives as a child of the
 * field: fitWidthToText creates it or changes its minimum, and refitWidthToText runs it by hand.
 * It measures with lineFieldTextRoom, which asks the field's style how much of a given width is
 * left for text.
 */
#include "features/billing/widgets/pos_fields.h"

#include "core/number_text.h"
#include "core/typed_number.h"
#include "core/theme/css_colors.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

// QLineEdit keeps this much room on each side of its text, inside the contents rectangle.
constexpr int kLineEditTextMargin = 2;
// Room for the text cursor after the last digit.
constexpr int kCursorRoom = 2;

// Sets the field's width from its text whenever the text, the font or the look changes.
class TextWidthFitter : public QObject {
    Q_OBJECT
public:
    TextWidthFitter(QLineEdit* field, int minimumWidth) : QObject(field), m_field(field), m_minimum(minimumWidth)
    {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &TextWidthFitter::fit);
        fit();
    }

    void setMinimum(int minimumWidth)
    {
        m_minimum = minimumWidth;
        fit();
    }

    // What the look takes is measured at the minimum width and added to the text. With a minimum
    // of 60 and room for 44, the overhead is 16; a text 70 wide then gives 70 + 16 + 2 = 88, while
    // one 30 wide stays at 60.
    void fit()
    {
        if (!m_field || m_fitting)
            return;
        // Polishing can send the very events that eventFilter answers with fit; the flag stops
        // that from recursing.
        m_fitting = true;
        m_field->ensurePolished();
        const int overhead = m_minimum - lineFieldTextRoom(m_field, m_minimum);
        const int text = m_field->fontMetrics().horizontalAdvance(m_field->text());
        m_field->setFixedWidth(std::max(m_minimum, text + overhead + kCursorRoom));
        m_fitting = false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
                                   event->type() == QEvent::Polish))
            fit();
        // Only watches: the field still has to handle these events itself.
        return false;
    }

private:
    QPointer<QLineEdit> m_field;
    int m_minimum;
    bool m_fitting = false;
};

} // namespace

QLineEdit* posNumberField(const QString& objectName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    // The validator matches the whole text, and the outer group is optional so that the field can
    // be emptied. "12.50" passes, "12.505" and ".5" are refused.
    static const QRegularExpression pattern(QStringLiteral("(\\d+\\.?\\d{0,2})?"));
    field->setValidator(new QRegularExpressionValidator(pattern, field));
    return field;
}

QLineEdit* posPercentField(const QString& objectName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    // Either 100 with nothing but zeros after the point, or at most two digits before it: "99.99"
    // and "100.00" pass, "100.5" and "101" do not.
    static const QRegularExpression pattern(QStringLiteral("(100(\\.0{0,2})?|\\d{1,2}(\\.\\d{0,2})?)?"));
    field->setValidator(new QRegularExpressionValidator(pattern, field));
    return field;
}

// Fills in the style option by hand, because the field's own initStyleOption is protected, and
// uses the width passed in instead of the present one. If the style leaves 90 of 100 and there are
// no text margins, the result is 90 - 4 = 86.
int lineFieldTextRoom(const QLineEdit* field, int width)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = QRect(0, 0, width, std::max(field->height(), 1));
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * kLineEditTextMargin;
}

void fitWidthToText(QLineEdit* field, int minimumWidth)
{
    // One fitter per field: a second call only changes the minimum, where another fitter would
    // compete over the width.
    if (auto* fitter = field->findChild<TextWidthFitter*>(QString(), Qt::FindDirectChildrenOnly))
        fitter->setMinimum(minimumWidth);
    else
        new TextWidthFitter(field, minimumWidth);
}

void refitWidthToText(QLineEdit* field)
{
    if (auto* fitter = field->findChild<TextWidthFitter*>(QString(), Qt::FindDirectChildrenOnly))
        fitter->fit();
}

std::optional<double> readNumber(const QString& text)
{
    return typedNumber(text);
}

QString trimmedReal(double x)
{
    QString text = formatReal(x);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString rupees(double x)
{
    return QStringLiteral("₹") + formatMoney2(x);
}

// Sets field to the new line edit before returning. The widgets belong to parent, but the layout
// has no owner until the caller adds it to another one.
QLayout* invoiceNumberBlock(QLineEdit*& field, QWidget* parent)
{
    auto* block = new QVBoxLayout;
    block->setSpacing(2);
    auto* label = new QLabel(QStringLiteral("Invoice # (Auto)"), parent);
    label->setObjectName(QStringLiteral("invoiceNumberLabel"));
    label->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px;"));
    field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("invoiceNumberField"));
    field->setProperty("density", QStringLiteral("compact"));
    field->setToolTip(QStringLiteral("Invoice # (Auto)"));
    label->setBuddy(field);
    block->addWidget(label);
    block->addWidget(field);
    return block;
}

} // namespace kelvora

#include "pos_fields.moc"
