#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The installer tool starts the program for its hooks: leave before anything else runs.
    if (kelvora::handleVelopackHook(args))
        return 0;

    QApplication app(argc, argv);
    return kelvora::runClient(app, args);
}
