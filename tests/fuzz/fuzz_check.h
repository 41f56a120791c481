#pragma once

// What the fuzz targets share: a check that aborts (so libFuzzer and the corpus replay both report it
// with the input), and the Qt application some of them need.

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                              \
    do {                                                                                                   \
        if (!(condition)) {                                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                  \
        }                                                                                                  \
    } while (false)

namespace kelvora::fuzz {

// A GUI application on the offscreen platform, made once (fonts and painting need one). It is never
// destroyed: at exit Qt's own statics may be gone before it.
inline void ensureGuiApplication()
{
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

} // namespace kelvora::fuzz
