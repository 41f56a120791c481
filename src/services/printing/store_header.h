#pragma once

#include <QString>

namespace kelvora {

// The store's details printed in the header of an invoice (empty texts when the store has none).
struct StoreHeader {
    QString name;
    QString address;
    QString phone;
    QString state;
    QString stateCode;
    QString gstNumber;
    QString drugLicence;
    QString foodLicenceNumber;
};

} // namespace kelvora
