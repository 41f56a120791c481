/*
 * Counts a valid link with a scheme as openable and leaves the opening to QDesktopServices.
 */
#include "widgets/url_opener.h"

#include <QDesktopServices>

namespace kelvora {

bool SystemUrlOpener::canOpen(const QUrl& url)
{
    return url.isValid() && !url.scheme().isEmpty();
}

bool SystemUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace kelvora
