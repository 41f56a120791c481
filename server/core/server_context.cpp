#include "core/server_context.h"

#include "core/log.h"
#include "testing/test_controls.h"

namespace kelvora::server {

void ServerContext::sendCode(const QString& email, const QString& purpose, const QString& code)
{
    logLine(QStringLiteral("[mail] %1 code for %2: %3").arg(purpose, email, code));
    if (controls)
        controls->recordCode(email, purpose, code);
}

}  // namespace kelvora::server
