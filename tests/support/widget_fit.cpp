#include "support/widget_fit.h"

#include "core/theme/app_theme.h"
#include "widgets/elided_label.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

namespace kelvora::testing {

namespace {

QString describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 %2 \"%3\" at %4x%5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(w->width())
        .arg(w->height());
}

// Whether w is shown whole inside each widget that holds it, up to root; the viewport of a scroll area
// scrolls, so what lies beyond it is reachable.
bool insideItsHolders(const QWidget* w, const QWidget* root)
{
    QRect box = w->rect();
    const QWidget* child = w;
    for (const QWidget* holder = w->parentWidget(); holder; holder = holder->parentWidget()) {
        box.translate(child->pos());
        if (qobject_cast<const QAbstractScrollArea*>(holder->parentWidget()) &&
            holder == static_cast<const QAbstractScrollArea*>(holder->parentWidget())->viewport())
            return true;
        if (!holder->rect().contains(box))
            return false;
        if (holder == root)
            return true;
        child = holder;
    }
    return true;
}

bool cutsItsOwnText(const QLabel* label)
{
    // A label that draws its own text cut with "…": the eliding label given a line count.
    const auto* elided = qobject_cast<const ElidedLabel*>(label);
    return elided && elided->maxLines() > 0;
}

// The room a drop-down gives the text of its chosen entry: its edit field as the style lays it out (the
// label is drawn clipped there, not cut with "…").
int comboTextRoom(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return field.width();
}

int comboTextWidth(const QComboBox* combo, int row)
{
    const int icon = combo->itemIcon(row).isNull() ? 0 : combo->iconSize().width() + 4;
    return combo->fontMetrics().horizontalAdvance(combo->itemText(row)) + icon;
}

// A drop-down that does not show its entries whole: the chosen one (or any other, once chosen) wider than
// the box, or an entry of the open list wider than the list.
QStringList comboFaults(QComboBox* combo)
{
    QStringList out;
    if (combo->isEditable() || combo->count() == 0)
        return out; // an editable one scrolls its text in its line field
    // A drop-down of names from data cuts the chosen one with "…" (the theme draws it so): only its list counts.
    const bool elides = combo->property(kElidesChosenText).toBool();
    const int room = comboTextRoom(combo);
    for (int row = 0; row < combo->count() && !elides; ++row) {
        if (const int needed = comboTextWidth(combo, row); needed > room)
            out << describe(combo, combo->itemText(row)) +
                       (row == combo->currentIndex() ? QStringLiteral(" (chosen entry wider than the box: %1 of %2 px)")
                                                     : QStringLiteral(" (entry wider than the box once chosen: %1 of %2 px)"))
                           .arg(needed)
                           .arg(room);
    }
    // The open list: each entry's text and what the list's delegate puts beside it (its margins, the
    // check column of a menu-like list), against the list's width. The delegate's own size of an entry
    // says little (it has a least width of its own): its margins are measured on a long text.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    if (list->isVisible() && list->itemDelegate()) {
        const QString probe(60, QLatin1Char('M'));
        QStandardItemModel probeModel;
        probeModel.appendRow(new QStandardItem(probe));
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = combo->font();
        const int margins = list->itemDelegate()->sizeHint(option, probeModel.index(0, 0)).width() -
                            combo->fontMetrics().horizontalAdvance(probe);
        const int width = list->viewport()->width();
        for (int row = 0; row < combo->count(); ++row) {
            if (const int needed = comboTextWidth(combo, row) + margins; needed > width)
                out << describe(combo, combo->itemText(row)) +
                           QStringLiteral(" (entry wider than the open list: %1 of %2 px)").arg(needed).arg(width);
        }
    }
    combo->hidePopup();
    return out;
}

} // namespace

QStringList clippedTexts(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        QString text;
        bool fits = true;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            if (text.isEmpty() || !label->pixmap().isNull() || cutsItsOwnText(label))
                continue;
            if (!label->wordWrap()) {
                QString plain = text;
                if (Qt::mightBeRichText(text)) {
                    QTextDocument doc;
                    doc.setHtml(text);
                    plain = doc.toPlainText();
                }
                const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
                const int needed = label->fontMetrics().horizontalAdvance(plain.section(QLatin1Char('\n'), 0, 0));
                fits = needed <= room && label->height() >= label->fontMetrics().height();
            } else {
                fits = label->height() >= label->heightForWidth(label->width()) - 1;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            const QSize needed = button->minimumSizeHint();
            fits = button->width() >= needed.width() && button->height() >= needed.height();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QStringList faults = comboFaults(combo);
            out << faults;
            if (faults.isEmpty() && !insideItsHolders(w, root))
                out << describe(w, combo->currentText()) + QStringLiteral(" (cut by what holds it)");
            continue;
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // A tab bar that scrolls sideways shows every tab whole once scrolled to; its tabs must not
            // be squeezed below their labels.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabRect(i).width() < tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                    out << describe(tabs, tabs->tabText(i)) + QStringLiteral(" (tab squeezed)");
            continue;
        } else {
            continue;
        }
        if (!fits)
            out << describe(w, text) + QStringLiteral(" (narrower than its text)");
        else if (!insideItsHolders(w, root))
            out << describe(w, text) + QStringLiteral(" (cut by what holds it)");
    }
    return out;
}

QString saveGrab(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

} // namespace kelvora::testing
