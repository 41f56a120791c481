#pragma once

// The window's own title bar: a drag area with the logo, product name, version and update status;
// the restart button; minimise, maximise and close.

#include <QToolButton>
#include <QWidget>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace kelvora {

// The part of the title bar that moves the window.
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Minimise, maximise or close: 46 x 32, tinted on hover (the close button red).
class WindowButton : public QToolButton {
    Q_OBJECT
public:
    WindowButton(const QString& icon, bool isClose, QWidget* parent = nullptr);
    void setIconName(const QString& icon);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    QString m_icon;
    bool m_isClose;
    bool m_hovered = false;
};

// Restarts the signed-in view; spins while the restart runs and ignores clicks meanwhile.
class RestartButton : public QToolButton {
    Q_OBJECT
public:
    explicit RestartButton(QWidget* parent = nullptr);
    bool isRestarting() const { return m_restarting; }

Q_SIGNALS:
    // 400 ms after the click, once per restart.
    void restartNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void performRestart();
    bool m_restarting = false;
    QVariantAnimation* m_spin = nullptr;
};

struct TitleBarUpdateStatus {
    QString currentVersion;
    QString statusMessage;
    bool downloading = false;
    bool readyToInstall = false;
};

class ShellTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 32;

    explicit ShellTitleBar(QWidget* parent = nullptr);

    void setUpdateStatus(const TitleBarUpdateStatus& status);
    RestartButton* restartButton() const { return m_restart; }

Q_SIGNALS:
    void restartRequested();
    void closeRequested();
    void applyUpdateRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshMaximiseIcon();

    QLabel* m_version = nullptr;
    QLabel* m_separator = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_updateReady = nullptr;
    RestartButton* m_restart = nullptr;
    WindowButton* m_maximise = nullptr;
};

} // namespace kelvora
