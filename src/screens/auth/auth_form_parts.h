#pragma once

// The pieces the four sign-in pages share: title, explanation, message banner, the busy main button
// and the text links.

#include <QFrame>
#include <QPushButton>

#include <optional>

class QLabel;

namespace kelvora {

class BusyMark;

QLabel* makeAuthTitle(const QString& text, const QString& objectName, QWidget* parent);
QLabel* makeAuthExplanation(const QString& text, const QString& objectName, QWidget* parent);

// A text button without frame. Enter and Space both press it.
QPushButton* makeAuthLink(const QString& text, const QColor& color, const QString& objectName, QWidget* parent);

// The red error banner, or the green success banner with a tick; hidden while it has no message.
class MessageBanner : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Error, Success };
    MessageBanner(Kind kind, const QString& objectName, QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    QString message() const;

private:
    QLabel* m_text = nullptr;
};

// The page's main button: full width, 48 high, brand teal. While busy it cannot be pressed and shows a
// small white progress ring instead of its label. Enter presses it as Space does.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString& text, const QString& objectName, QWidget* parent = nullptr);

    void setBusy(bool busy);
    void setLabel(const QString& label);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_label;
    bool m_busy = false;
    BusyMark* m_spin = nullptr;
};

} // namespace kelvora
