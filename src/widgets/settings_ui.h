#pragma once

// Small building blocks shared by the tabs of the settings screen: icons, section titles, labelled
// fields with an error line, switch lines, buttons, cards and a busy ring.

#include "core/name_initials.h"
#include "core/theme/css_colors.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace kelvora {

// Line icons of the settings area ("person", "lock", "key", "pencil", "delete", "upload", "camera",
// "gallery", "text", "pen", "save", "percent", "restart", "receipt", "badge", "domain", "building",
// "devices", "category", "file_upload", "pos", "check", "cross", "info", "error", "signal", "more",
// "person_add", "group", "email", "phone", "storefront", "settings", "image_add", "shop", "add").
QIcon settingsIcon(const QString& name, const QColor& color, int size = 18);
QPixmap settingsIconPixmap(const QString& name, const QColor& color, int size = 18);
// A short text drawn as an icon (a field's suffix).
QIcon textIcon(const QString& text, const QColor& color, int size = 16);
QLabel* iconLabel(const QString& name, const QColor& color, int size, QWidget* parent);

// A section title (15 px, bold) followed by a rule that fills the rest of the line.

QWidget* sectionHeader(const QString& title, QWidget* parent);

// A white card with a light border and rounded corners.
QFrame* makeCard(QWidget* parent, const QString& background = QStringLiteral(CSS_WHITE),
                 const QString& border = QStringLiteral(CSS_BORDER));

// A page that scrolls, its content a column centred across it and at most `maxWidth` wide. Fill `column`
// (with children of `body`), then put `page` into `scroll`.
struct CentredScrollPage {
    QScrollArea* scroll;
    QWidget* page;
    QWidget* body;
    QVBoxLayout* column;
};
CentredScrollPage centredScrollPage(QWidget* parent, int maxWidth, int verticalMargin);

enum class ButtonKind { Filled, Outlined, Text };
QPushButton* makeButton(const QString& text, ButtonKind kind, const QColor& color, QWidget* parent,
                        const QString& icon = {});

// A labelled text field (one or several lines) with an error line under it.
class FormField : public QWidget {
    Q_OBJECT
public:
    FormField(const QString& label, int lines, QWidget* parent);

    QString text() const;
    void setText(const QString& text);
    void setError(const std::optional<QString>& error);
    QString error() const;
    void setPassword(bool password);
    void setPlaceholder(const QString& hint);

    QLineEdit* lineEdit() const { return m_line; }          // null for several lines
    QPlainTextEdit* textEdit() const { return m_multi; }    // null for one line
    QLabel* errorLabel() const { return m_error; }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_multi = nullptr;
    QLabel* m_error = nullptr;
};

// A title, a line of explanation and a switch at the right end.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& subtitle, QWidget* parent);
    QCheckBox* toggle() const { return m_toggle; }
    bool isOn() const;
    void setOn(bool on);  // without emitting toggled

Q_SIGNALS:
    void toggled(bool on);

private:
    QCheckBox* m_toggle;
};

// A small spinning ring.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(int size, const QColor& color, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor m_color;
    int m_angle = 0;
    QTimer* m_timer;
};

// A button that shows a small ring in place of its icon while busy.
void setButtonBusy(QPushButton* button, bool busy, const QString& idleText, const QString& busyText = {});

} // namespace kelvora
