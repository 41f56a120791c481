#include "providers/signed_in_discards.h"

#include "core/container/provider_container.h"

namespace kelvora {

const QStringList& signedInDataProviders()
{
    static const QStringList names{
        QStringLiteral("databaseService"),    // the tenant's local database
        QStringLiteral("syncService"),        // the background synchroniser
        QStringLiteral("dashboard"),          // the home dashboard
        QStringLiteral("billing"),            // the point-of-sale cart
        QStringLiteral("inventory"),          // the inventory list
        QStringLiteral("categoryList"),       // the category list
        QStringLiteral("manufacturerList"),   // the manufacturer list
        QStringLiteral("prescriptionList"),   // the prescription list
        QStringLiteral("prescriptionUpload"), // the prescription upload state
        QStringLiteral("storeSettings"),      // the store's settings
        QStringLiteral("staffList"),          // the staff list
        QStringLiteral("customerList"),       // the customer list
        QStringLiteral("supplierList"),       // the supplier list
    };
    return names;
}

void discardSignedInData(ProviderContainer& container)
{
    ProviderContainer* root = &container;
    while (root->parentContainer())
        root = root->parentContainer();
    for (const QString& name : signedInDataProviders())
        root->invalidate(name);
}

} // namespace kelvora
