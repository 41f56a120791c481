#pragma once

// The "Devices" tab of the settings screen: the cards that belong to this machine. The terminal prefix
// card sets the prefix of the invoice numbers made here while offline; the update-channel card goes in
// its slot below it.

#include <QFrame>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelvora {

class ProviderContainer;

class TerminalPrefixCard : public QFrame {
    Q_OBJECT
public:
    TerminalPrefixCard(ProviderContainer& scope, QWidget* parent);

    bool isEditing() const { return m_editing; }
    void startEditing();
    void save();
    void cancel();

    QLineEdit* input() const { return m_input; }
    QString shownPrefix() const;

private:
    void refresh();
    QString storedPrefix() const;

    ProviderContainer& m_scope;
    bool m_editing = false;
    QStackedWidget* m_right;
    QLabel* m_prefix;
    QLineEdit* m_input;
};

class DeviceManagementScreen : public QWidget {
    Q_OBJECT
public:
    DeviceManagementScreen(ProviderContainer& scope, QWidget* parent);

    // Where the update-channel card goes, under the terminal prefix card.
    QVBoxLayout* cardColumn() const { return m_column; }

private:
    QVBoxLayout* m_column;
};

} // namespace kelvora
