#include "core/widgets/app_window.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace kelvora {

AppWindow::AppWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("appWindow"));
    setWindowTitle(QStringLiteral("Kelvora"));
    setMinimumSize(kMinimumSize);
    resize(kInitialSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 247, 250));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void AppWindow::setRootView(QWidget* view)
{
    if (m_root)
        m_root->deleteLater();
    m_root = view;
    layout()->addWidget(view);
}

void AppWindow::showAndFocus()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    show();
    raise();
    activateWindow();
}

void AppWindow::exitAfterFirstPaintIfAsked()
{
    m_reportFirstPaint = qEnvironmentVariableIsSet("KELVORA_EXIT_AFTER_FIRST_PAINT");
}

bool AppWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (!m_painted && event->type() == QEvent::Paint) {
        m_painted = true;
        // The children paint in the same pass; go on once it has been flushed.
        QTimer::singleShot(0, this, [this] {
            if (m_reportFirstPaint) {
                std::printf("KELVORA_FIRST_PAINT\n");
                std::fflush(stdout);
                // With KELVORA_GRAB_DIR set, what the first paint showed is kept, to compare start-ups.
                const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
                if (!dir.isEmpty())
                    grab().save(dir + QStringLiteral("/first-paint.png"));
                QApplication::exit(0);
                return;
            }
            Q_EMIT firstPainted();
        });
    }
    return handled;
}

} // namespace kelvora
