/*
 * Wraps a label's text into a set number of lines and fits drop-downs of names to their box. In
 * the label, layoutLines is the one place that breaks the text: heightForWidth counts its lines,
 * paintEvent draws them and isCut compares them with the whole text, so height, picture and
 * tooltip agree. A line count of 0 hands the work back to QLabel. For a drop-down, fitNamesToBox
 * sets the box's own hints and attaches one NamesFit, which follows the pop-up and the entries for
 * as long as the box lives.
 */
#include "widgets/elided_label.h"

#include "core/theme/app_theme.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace kelvora {

void ElidedLabel::setMaxLines(int lines)
{
    m_lines = lines;
    // Ignored keeps the text's width out of the layout's sums. It also replaces a policy set
    // earlier, so nameLabel sets its own after this call.
    setSizePolicy(lines > 0 ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    updateGeometry();
    update();
}

bool ElidedLabel::isCut(int w) const
{
    if (m_lines <= 0)
        return false;
    // Wrapping trims the blanks at line ends, so blanks are left out of the comparison: "Anna
    // Maria" on two lines joins to "AnnaMaria" and is not cut, while "Anna Ma…" differs.
    const QStringList lines = layoutLines(w);
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QString shown = lines.join(QString());
    QString all = text();
    return shown.remove(blanks) != all.remove(blanks);
}

bool ElidedLabel::event(QEvent* event)
{
    // A tooltip set on the label itself wins over the cut text.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isCut(contentsRect().width())) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

bool ElidedLabel::hasHeightForWidth() const
{
    // Without this a layout would keep the height of sizeHint, which is counted at the preferred
    // width and not at the width given.
    return m_lines > 0 || QLabel::hasHeightForWidth();
}

int ElidedLabel::heightForWidth(int w) const
{
    if (m_lines <= 0)
        return QLabel::heightForWidth(w);
    const QMargins m = contentsMargins();
    return int(layoutLines(w - m.left() - m.right()).size()) * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (m_lines <= 0)
        return QLabel::minimumSizeHint();
    return {20, fontMetrics().lineSpacing()};
}

QSize ElidedLabel::sizeHint() const
{
    if (m_lines <= 0)
        return QLabel::sizeHint();
    // The whole text's width, but never more than 40 characters': a long name asks for no more room than
    // an ordinary one, and the lines wrap within what it is given.
    const QMargins m = contentsMargins();
    // With an average character of 7 pixels the cap is 280: a name 500 pixels wide asks for 280
    // plus the margins, which heightForWidth takes off again.
    const int w = std::min(fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().averageCharWidth() * 40) + m.left() + m.right();
    return {w, heightForWidth(w)};
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    if (m_lines <= 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    // drawText takes the baseline, hence the ascent; the step down is the line spacing that
    // heightForWidth counts with.
    int y = area.top() + fontMetrics().ascent();
    for (const QString& line : layoutLines(area.width())) {
        painter.drawText(area.left(), y, line);
        y += fontMetrics().lineSpacing();
    }
}

QStringList ElidedLabel::layoutLines(int w) const
{
    const QString all = text();
    if (m_lines <= 0 || w <= 0 || all.isEmpty())
        return {all};
    QStringList lines;
    QTextLayout layout(all, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(w);
        // The last allowed line takes all the text that is left, not just its own part. With
        // m_lines at 2, the second pass finds one line stored and elides everything from there on;
        // a rest that fits within w comes back without an ellipsis.
        if (int(lines.size()) == m_lines - 1) {
            lines << fontMetrics().elidedText(all.mid(line.textStart()).simplified(), Qt::ElideRight, w);
            break;
        }
        lines << all.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

ElidedLabel* nameLabel(const QString& text, QWidget* parent, int lines)
{
    auto* label = new ElidedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // At least 1, since 0 would turn it into a plain label.
    label->setMaxLines(std::max(1, lines));
    // It asks for its (capped) width, so a dialog or a heading sized to its contents leaves room for it.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

namespace {

// Keeps the drop-down's pop-up within the box's room and gives each entry and the box the whole name as
// their tooltip.
class NamesFit : public QObject {
public:
    static constexpr char kName[] = "namesFit";

    explicit NamesFit(QComboBox* box) : QObject(box), m_box(box)
    {
        // The class has no Q_OBJECT, so fitNamesToBox recognises it by this name.
        setObjectName(QString::fromLatin1(kName));
        // The connections stay with the model the box has now, so a box that gets its own model
        // needs it before this.
        QAbstractItemModel* model = box->model();
        const auto tip = [this] { tipEntries(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, tip);
        connect(model, &QAbstractItemModel::modelReset, this, tip);
        connect(model, &QAbstractItemModel::dataChanged, this, tip);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { m_box->setToolTip(m_box->currentText()); });
        box->view()->window()->installEventFilter(this);
        tipEntries();
        m_box->setToolTip(m_box->currentText());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
            auto* popup = static_cast<QWidget*>(watched);
            // A box of 200 in a window of 300 gives 360, then 300. A box of 500 gives 500, as the
            // limit never falls below the box's width.
            int most = std::max(m_box->width(), 360);
            if (QWidget* window = m_box->window())
                most = std::min(most, std::max(m_box->width(), window->width()));
            if (popup->width() > most) {
                // A pop-up wider than the screen was pushed to the screen's left edge: narrowed, it goes
                // back under its box (kept on the screen).
                QRect r = popup->geometry();
                r.setWidth(most);
                r.moveLeft(m_box->mapToGlobal(QPoint(0, 0)).x());
                if (const QScreen* screen = m_box->screen()) {
                    const QRect room = screen->availableGeometry();
                    if (r.right() > room.right())
                        r.moveRight(room.right());
                    // The left edge is checked last, so it wins when the pop-up is wider than the
                    // screen.
                    if (r.left() < room.left())
                        r.moveLeft(room.left());
                }
                // This sends another Resize through the filter, which ends there because the width
                // is no longer above the limit.
                popup->setGeometry(r);
            }
        }
        return false;
    }

private:
    void tipEntries()
    {
        if (m_tipping)
            return;
        // setData can emit dataChanged, which calls this method again; the flag stops that loop.
        m_tipping = true;
        QAbstractItemModel* model = m_box->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, m_box->modelColumn());
            const QString shown = index.data(Qt::DisplayRole).toString();
            if (index.data(Qt::ToolTipRole).toString() != shown)
                model->setData(index, shown, Qt::ToolTipRole);
        }
        m_tipping = false;
    }

    QComboBox* m_box;
    bool m_tipping = false;
};

} // namespace

void fitNamesToBox(QComboBox* box, int shownChars)
{
    box->setProperty(kElidesChosenText, true);
    // With this policy the width hint comes from shownChars and not from the entries.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(shownChars);
    box->view()->setTextElideMode(Qt::ElideRight);
    // A second call on the same box updates its hints but adds no second filter.
    if (!box->findChild<QObject*>(QString::fromLatin1(NamesFit::kName), Qt::FindDirectChildrenOnly))
        new NamesFit(box);
}

} // namespace kelvora
