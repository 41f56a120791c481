/*
 * Keeps a stack of pages with the home widget at the bottom and catalogue pages opened by route
 * name above it. openRoute takes the store out of the name with catalogStoreOfRoute and puts a new
 * page on top; closeRoute removes the top page and never the home widget.
 */
#include "app/purchase_app.h"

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
    // The path leaves out a query: "/c/shop?x=1" splits into "c" and "shop" and gives "shop",
    // while "/c/" has one segment and gives an empty string.
    const QStringList segments = uri.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (segments.size() < 2 || segments.first() != QLatin1String("c"))
        return {};
    return segments.at(1);
}

PurchaseApp::PurchaseApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), stack_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("purchaseApp"));
    home_ = new WebUpdateWrapper(container_, stack_);
    stack_->addWidget(home_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

bool PurchaseApp::openRoute(const QString& name)
{
    const QString store = catalogStoreOfRoute(name);
    if (store.isEmpty())
        return false;
    QWidget* page = createPublicCatalogPage(container_, store, stack_);
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    return true;
}

void PurchaseApp::closeRoute()
{
    QWidget* top = stack_->currentWidget();
    if (top == home_)
        return;
    stack_->removeWidget(top);
    top->deleteLater();
    // The page added last is shown: with home, A and B, closing B leaves two, and index 1 is A.
    stack_->setCurrentIndex(stack_->count() - 1);
}

} // namespace kelvora
