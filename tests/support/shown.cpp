/*
 * Asks for activation only after the window is exposed, without waiting for the activation itself.
 */
#include "support/shown.h"

#include <QTest>

namespace kelvora::testing {

bool showActive(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    return true;
}

} // namespace kelvora::testing
