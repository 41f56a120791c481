/*
 * Writes a line to the log for each one-time code and, when test controls exist, records the code
 * there whether or not the log shows it.
 */
#include "core/server_context.h"

#include "core/log.h"
#include "testing/test_controls.h"

namespace kelvora::server {

void ServerContext::sendCode(const QString& email, const QString& purpose, const QString& code)
{
    if (options.logCodes)
        logLine(QStringLiteral("[mail] %1 code for %2: %3").arg(purpose, email, code));
    else
        logLine(QStringLiteral("[mail] %1 code sent to %2").arg(purpose, email));
    if (controls)
        controls->recordCode(email, purpose, code);
}

}  // namespace kelvora::server
