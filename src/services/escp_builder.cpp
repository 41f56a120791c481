/*
 * Each set-up operation appends one fixed ESC/P command to the object's buffer, so the printer
 * receives them in call order.
 */
#include "services/escp_builder.h"

namespace kelvora {

void EscpBuilder::init() { m_bytes.append("\x1B\x40", 2); }
void EscpBuilder::setCP437() { m_bytes.append("\x1B\x74\x01", 3); }
void EscpBuilder::setPageLength() { m_bytes.append("\x1B\x43\x24", 3); }
void EscpBuilder::setLineSpacing6LPI() { m_bytes.append("\x1B\x32", 2); }
void EscpBuilder::setCondensed() { m_bytes.append('\x0F'); }

} // namespace kelvora
