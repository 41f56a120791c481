#pragma once

// The keyboard layer of the signed-in window. It is the parent of the main shell, so a key reaches it
// only after the focused widget and every view between them have let it pass (Qt hands an ignored key
// event on to the parent); a key a text field types, or a screen binds, never gets here. It then does,
// in this order, its own keys (Ctrl+K palette, "?" and Ctrl+/ hints, "/" search, the scroll keys, Esc
// for the palette and the hints) and last the Alt+letter navigation.

#include "features/keyboard_module/widgets/command_palette.h"
#include "features/keyboard_module/widgets/shortcut_hints_overlay.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace kelvora {

class CommandPaletteNotifier;
class ProviderContainer;
struct ShortcutDefinition;

class GlobalKeyboardHandler : public QWidget {
    Q_OBJECT
public:
    GlobalKeyboardHandler(ProviderContainer& container, QWidget* parent = nullptr);

    // Puts the shell into the content area.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // The focus target that wraps the shell; an Alt navigation leaves the focus here.
    QWidget* contentArea() const { return m_contentArea; }

    bool hintsShown() const { return m_showHints; }
    ShortcutHintsOverlay* hintsOverlay() const { return m_overlay; }
    CommandPalette* paletteView() const { return m_paletteView; }

    // Whether the focused widget lies inside an editable text field.
    static bool isTextFieldFocused();

Q_SIGNALS:
    // Alt+N: the notifications page over the window.
    void notificationsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool handleKeyEvent(QKeyEvent* event);
    bool handleNavigationChord(QKeyEvent* event);
    void navigate(const ShortcutDefinition& definition);
    void setShowHints(bool show);
    void syncPalette();
    void focusNearestSearchBar();
    void focusContentArea();
    void restoreFocus();
    QString currentScreenName() const;

    ProviderContainer& m_container;
    QPointer<CommandPaletteNotifier> m_palette;
    QWidget* m_contentArea = nullptr;
    QPointer<QWidget> m_content;
    QPointer<ShortcutHintsOverlay> m_overlay;
    QPointer<CommandPalette> m_paletteView;
    QPointer<QWidget> m_focusBeforeLayer;
    bool m_showHints = false;
};

} // namespace kelvora
