#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace kelvora {

// The light look of the whole application: a palette, the default font and one style sheet.
struct AppTheme {
    QPalette palette;
    QFont font;
    QString styleSheet;

    static const AppTheme& lightTheme();

    // Registers the embedded fonts (Inter for the screens; Roboto, Courier Prime and Liberation Sans
    // Italic for documents). Returns false when one of them could not be loaded.
    static bool registerFonts();
    // The two halves of it: the screens' faces, needed before the first window paints, and the
    // documents' faces, needed once a document is drawn or previewed. Each registers its faces once.
    static bool registerScreenFonts();
    static bool registerDocumentFonts();

    // Installs the theme on the application, with its one rule for the mouse wheel: drop-downs and
    // number fields change under the wheel only while they have the focus.
    static void apply(QApplication& app);
};

} // namespace kelvora
