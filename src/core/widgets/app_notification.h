#pragma once

// The one way to report the outcome of an operation without interrupting the user.
//
// Toasts: a small card slides in at the top right of the window, shows a coloured icon, an optional
// title and the message, counts its display time down with a thin bar and slides out again; several
// stack below one another.
//
//   AppNotification::show(this, QStringLiteral("Invoice saved"), AppNotificationType::Success,
//                         {.title = QStringLiteral("Success")});
//
// Snack bars: one line of text in a coloured bar at the foot of the window; a new one replaces the one
// on show.
//
//   AppNotification::snackBar(this, QStringLiteral("Settings saved"), {.background = SnackColors::green});
//
// The second form of show puts "title: message" into the snack bar (green for "success", red for any
// other type text).

#include "core/clock.h"
#include "core/widgets/snack_bar.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <chrono>
#include <optional>

class QVariantAnimation;

namespace kelvora {

enum class AppNotificationType { Success, Error, Warning, Info };

class AppNotificationCard;

struct AppNotificationOptions {
    std::optional<QString> title;
    std::chrono::milliseconds duration{4000};
};

class AppNotification {
public:
    using Options = AppNotificationOptions;

    static void show(QWidget* context, const QString& message, AppNotificationType type, Options options = {});
    static void show(QWidget* context, const QString& title, const QString& message, const QString& type);
    // The snack bar of the window that holds context.
    static void snackBar(QWidget* context, const QString& text, const SnackBarOptions& options = {});

    // The window a message about `context` goes to: the window it is in, unless that one is closing
    // (hidden: a dialog just answered, a page just closed); then the nearest window under it that stays.
    // Both forms of show and the snack bar go there.
    static QWidget* lastingWindow(QWidget* context);

    // The texts of the snack bars shown so far in this process, oldest first (for tests and diagnostics).
    static const QStringList& shownSnackBars();

    // The toasts on screen, in the order they were shown.
    static QList<AppNotificationCard*> active();
};

// One toast. It lives from `show` until its dismissal has played out.
class AppNotificationCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 360;
    static constexpr int shadowMargin = 16;

    AppNotificationCard(QWidget* window, std::optional<QString> title, QString message, AppNotificationType type,
                        std::chrono::milliseconds duration);
    ~AppNotificationCard() override;

    const std::optional<QString>& title() const { return m_title; }
    const QString& message() const { return m_message; }
    AppNotificationType type() const { return m_type; }
    // The position of this toast among those on screen (-1 when not among them).
    int slot() const;
    // Where the card itself (without its shadow) stands in the window, once the slide-in has ended.
    QRect cardGeometry() const;
    // The click area of the close control, in this widget's coordinates.
    QRect closeArea() const;
    bool isDismissing() const { return m_dismissing; }
    // The message as drawn: at most three lines, the last cut with an ellipsis.
    QStringList messageLines() const { return m_lines; }

    // Slides the toast out and removes it; a second call does nothing.
    void dismiss();
    // Puts the toast at the place of its slot (toasts below a removed one move up at once).
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutText();
    double slideProgress() const;

    std::optional<QString> m_title;
    QString m_message;
    AppNotificationType m_type;
    QStringList m_lines;
    int m_cardHeight = 60;
    QVariantAnimation* m_slide = nullptr;    // 0 hidden .. 1 in place, 350 ms
    QVariantAnimation* m_progress = nullptr; // 1 full .. 0 empty over the display time
    bool m_dismissing = false;
    bool m_pressed = false;
    bool m_dragged = false;
    QPoint m_pressPos;
    QList<QPair<qint64, int>> m_dragSamples; // (ms, x)
};

} // namespace kelvora
