#pragma once

#include <QString>
#include <QStringList>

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

    // The lines under the store's name on the dot-matrix pages: the address, the state with its code, the
    // phone, drug licence, GST and food licence numbers, each only when the store has it.
    QStringList detailLines() const;
};

} // namespace kelvora
