// Linked into every test program: the application object a test makes is set up as the client's is at
// its start, so the screens under test behave as the users see them.

#include "app/app_wiring.h"
#include "core/widgets/plain_text_labels.h"
#include "screens/shell/main_screens.h"

#include <QCoreApplication>

namespace {

void setUpAsTheClient()
{
    kelvora::makeLabelsPlainByDefault();
    kelvora::useDestinations(kelvora::mainDestinations());
    kelvora::setEntryPoints();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(setUpAsTheClient)
