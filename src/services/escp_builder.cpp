#include "services/escp_builder.h"

namespace kelvora {

void EscpBuilder::init() { bytes_.append("\x1B\x40", 2); }
void EscpBuilder::setCP437() { bytes_.append("\x1B\x74\x01", 3); }
void EscpBuilder::setPageLength() { bytes_.append("\x1B\x43\x24", 3); }
void EscpBuilder::setLineSpacing6LPI() { bytes_.append("\x1B\x32", 2); }
void EscpBuilder::setCondensed() { bytes_.append('\x0F'); }

} // namespace kelvora
