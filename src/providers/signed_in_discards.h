#pragma once

// The state holders that cache the data of the signed-in user. Sign-in and sign-out discard all of them,
// in this order, so that the next user starts from nothing; whoever adds such a holder adds its
// provider's name here. A name with no live instance is passed over.

#include <QStringList>

namespace kelvora {

class ProviderContainer;

const QStringList& signedInDataProviders();

// Discards every provider of the list from the container's root scope.
void discardSignedInData(ProviderContainer& container);

} // namespace kelvora
