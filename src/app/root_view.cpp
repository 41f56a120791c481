/*
 * Shows the home widget and, over it, the pages opened by route name, all in one QStackedWidget. A
 * name goes through catalogStoreOfRoute first; an empty store means openRoute changes nothing.
 * Pages close in the reverse order of opening, down to the home widget, which stays.
 */
#include "app/root_view.h"

#include "app/root_screens.h"
#include "app/web_update_wrapper.h"

#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvora {

QString catalogStoreOfRoute(const QString& name)
{
    if (!name.startsWith(QLatin1String("/c/")))
        return {};
    const QUrl uri(name);
    if (!uri.isValid())
        return {};
    // Empty parts are skipped, so "/c/shop/" gives "c" and "shop"; segments after the store are
    // ignored.
    const QStringList segments = uri.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (segments.size() < 2 || segments.first() != QLatin1String("c"))
        return {};
    return segments.at(1);
}

RootView::RootView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("purchaseApp"));
    m_home = new WebUpdateWrapper(m_container, m_stack);
    m_stack->addWidget(m_home);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

bool RootView::openRoute(const QString& name)
{
    const QString store = catalogStoreOfRoute(name);
    if (store.isEmpty())
        return false;
    QWidget* page = createPublicCatalogPage(m_container, store, m_stack);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    return true;
}

void RootView::closeRoute()
{
    QWidget* top = m_stack->currentWidget();
    if (top == m_home)
        return;
    // removeWidget only takes the page out of the stack and does not delete it; deleteLater does
    // so from the event loop, so a page may ask for its own closing.
    m_stack->removeWidget(top);
    top->deleteLater();
    m_stack->setCurrentIndex(m_stack->count() - 1);
}

} // namespace kelvora
