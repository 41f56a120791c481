#pragma once

#include <QString>

namespace kelvora {

// The store's details printed at the head of documents, with the empty text for any the store has not
// given.
struct StoreDetails {
    QString storeAddress;
    QString storeLicense;       // drug licence number
    QString foodLicenceNumber;  // FSSAI
    QString storeGst;           // GSTIN
    QString storeName;
    QString storePhone;
    QString storeState;
    QString storeStateCode;
};

} // namespace kelvora
