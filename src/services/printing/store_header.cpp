/*
 * Builds the optional header lines in a fixed order, skipping empty fields so that no label stands
 * without a value.
 */
#include "services/printing/store_header.h"

namespace kelvora {

QStringList StoreHeader::detailLines() const
{
    QStringList lines;
    if (!address.isEmpty())
        lines << address;
    // The code only extends the state's line: "Kerala" with "32" gives "Kerala, Code: 32".
    if (!state.isEmpty())
        lines << state + (stateCode.isEmpty() ? QString() : QStringLiteral(", Code: ") + stateCode);
    if (!phone.isEmpty())
        lines << QStringLiteral("Phone : ") + phone;
    if (!drugLicence.isEmpty())
        lines << QStringLiteral("D.L.No. : ") + drugLicence;
    if (!gstNumber.isEmpty())
        lines << QStringLiteral("GST No. : ") + gstNumber;
    if (!foodLicenceNumber.isEmpty())
        lines << QStringLiteral("FSSAI No. : ") + foodLicenceNumber;
    return lines;
}

} // namespace kelvora
