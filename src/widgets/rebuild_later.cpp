#include "widgets/rebuild_later.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace kelvora {

void clearLater(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the tree at once, so that nothing finds it among the new part's widgets.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLater(inner);
        }
        delete item;
    }
}

void replaceLater(QScrollArea* area, QWidget* content)
{
    if (QWidget* old = area->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    area->setWidget(content);
}

} // namespace kelvora
