#pragma once

#include <QByteArray>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace kelvora {

// The drop-down button and arrow of a QComboBox, for a widget whose own style sheet restyles its
// drop-downs (a style sheet of its own that sets their borders or padding would otherwise leave the
// arrow out). The same rules as the application's; the arrow itself is drawn over the place these rules
// give it (AppTheme::apply has every drop-down draw it).
inline constexpr char kComboArrowRules[] =
    "QComboBox { padding-right: 30px; }"
    "QComboBox::drop-down { subcontrol-origin: border; subcontrol-position: center right; width: 28px;"
    " border: none; background: transparent; }";

// A drop-down of names that come from data (patients, suppliers) sets this property to true: where its
// box is narrower than the chosen name, the name is drawn cut with "…" instead of clipped mid-letter.
// Drop-downs of fixed choices leave it unset and are made wide enough for each choice.
inline constexpr char kElidesChosenText[] = "elidesChosenText";

// The light look of the whole application: a palette, the default font and one style sheet.
struct AppTheme {
    QPalette palette;
    QFont font;
    QString styleSheet;

    static const AppTheme& lightTheme();

    // A filled button that cannot be pressed: a grey fill and faint text. For a widget whose own style sheet
    // fills its buttons in a colour (its own rules come before the application's, so its fill would stay
    // as bright as an enabled button's): append these after its rules. The application's filled buttons
    // use the same.
    static QString disabledButtonRules();
    // A button without a fill of its own (outlined, or a coloured word) that cannot be pressed: faint text
    // and a faint border over its own background. For a widget whose own style sheet draws such buttons;
    // the application's outlined and text buttons use the same.
    static QString disabledUnfilledButtonRules();

    // Registers the embedded fonts (Inter for the screens; Roboto, Courier Prime and Liberation Sans
    // Italic for documents). Returns false when one of them could not be loaded.
    static bool registerFonts();
    // The two halves of it: the screens' faces, needed before the first window paints, and the
    // documents' faces, needed once a document is drawn or previewed. Each registers its faces once.
    // The screens' half first waits for fontconfig's set-up when main started it early
    // (font_config_warm_up.h).
    static bool registerScreenFonts();
    static bool registerDocumentFonts();

    // The bytes of an embedded font (":/fonts/..."), empty when there is none. The fonts are stored
    // uncompressed (their outlines do not compress), so these are the resource's own bytes, not a copy:
    // the font database and FreeType read them in place, and only the tables they read are paged in.
    // The screens' faces are in the program; the documents' faces in kelvora_document_fonts.rcc beside
    // it (core/module_loader.h), opened when one of them is first asked for. Safe from any thread.
    static QByteArray embeddedFontData(const QString& resource);

    // Installs the theme on the application, with its one rule for the mouse wheel: drop-downs and
    // number fields change under the wheel only while they have the focus. Every drop-down gets its
    // arrow drawn over its button (a child named "comboArrow").
    static void apply(QApplication& app);
};

} // namespace kelvora
