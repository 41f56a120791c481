#include "support/widget_fit.h"

#include "features/billing/widgets/elided_label.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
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
