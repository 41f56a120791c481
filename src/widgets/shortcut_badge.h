#pragma once

// A key-cap label showing a shortcut's text ("Alt+B"); the compact form is used in the sidebar and
// the hints overlay, the regular one in the command palette rows.

#include <QLabel>

namespace kelvora {

class ShortcutBadge : public QLabel {
    Q_OBJECT
public:
    explicit ShortcutBadge(const QString& text, bool compact = false, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }

private:
    bool m_compact;
};

} // namespace kelvora
