#include "widgets/plain_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* centredColumn(QWidget* parent, std::initializer_list<QWidget*> parts, const QString& name)
{
    auto* page = new QWidget(parent);
    if (!name.isEmpty())
        page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    for (QWidget* part : parts) {
        part->setParent(page);
        column->addWidget(part, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

} // namespace kelvora
