#include "core/widgets/plain_text_labels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace kelvora {

namespace {

class PlainTextLabels : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            // Tool tips too: a tool tip's label is polished when it is first measured, before it shows.
            auto* label = qobject_cast<QLabel*>(watched);
            if (label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        }
        return false;
    }
};

} // namespace

void makeLabelsPlainByDefault()
{
    static QPointer<QObject> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || (installed && installed->parent() == app))
        return;
    auto* filter = new PlainTextLabels(app);
    app->installEventFilter(filter);
    installed = filter;
}

} // namespace kelvora
