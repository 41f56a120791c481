#include "app/startup.h"
#include "core/clock.h"
#include "core/theme/font_config_warm_up.h"
#include "core/widgets/app_logo.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The installer tool starts the program for its hooks: leave before anything else runs.
    if (kelvora::handleVelopackHook(args))
        return 0;

    kelvora::Clock::readTimeZoneOnce();
    // Fontconfig's set-up (plain C, no Qt) runs beside the application's own until the first text needs it.
    kelvora::startFontConfigWarmUp();
    // Nothing that uses Qt runs on another thread before the application object exists: Qt would take
    // that thread for its main one.
    QApplication app(argc, argv);
    // Decoding the logo the first window shows, and scaling it to the sign-in screen's two sizes (its title
    // bar's and its brand panel's), runs beside the window's making.
    kelvora::startAppLogoDecode({18, 56});
    return kelvora::runClient(app, args);
}
