#include "core/widgets/app_window.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace kelvora {

namespace {

// How much of the program's own code is resident (Linux; -1 elsewhere or when it cannot be read); the
// start-up benchmark shows it beside the private memory (docs/startup.md). Read a line at a time into a
// small buffer, so that reading it adds nothing to the memory measured next.
qint64 residentProgramCodeKb()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QByteArray program = QFile::encodeName(exe);
    std::FILE* maps = program.isEmpty() ? nullptr : std::fopen("/proc/self/smaps", "r");
    if (!maps)
        return -1;
    qint64 kb = 0;
    bool inCode = false;
    char line[1024];
    while (std::fgets(line, sizeof line, maps)) {
        char permissions[8] = {};
        long long rss = 0;
        if (std::sscanf(line, "%*[0-9a-f]-%*[0-9a-f] %7s", permissions) == 1) {
            // A mapping's head: addresses, permissions, offset, device, inode, then its file.
            const char* file = std::strchr(line, '/');
            inCode = std::strchr(permissions, 'x') && file && QByteArray(file).trimmed() == program;
        } else if (inCode && std::sscanf(line, "Rss: %lld", &rss) == 1) {
            kb += rss;
        }
    }
    std::fclose(maps);
    return kb;
}

// The memory the process owns and has written (Private_Dirty of smaps_rollup: its heap, stacks, written
// data), in kB; -1 when it cannot be read. The rest of what is resident are clean pages of the program and
// its libraries, which the kernel shares and can drop.
qint64 privateDirtyKb()
{
    std::FILE* rollup = std::fopen("/proc/self/smaps_rollup", "r");
    if (!rollup)
        return -1;
    qint64 kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, rollup)) {
        long long value = 0;
        if (std::sscanf(line, "Private_Dirty: %lld", &value) == 1) {
            kb = value;
            break;
        }
    }
    std::fclose(rollup);
    return kb;
}

} // namespace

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
        fitToArea(area.size());
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    show();
    raise();
    activateWindow();
}

void AppWindow::fitToArea(const QSize& area)
{
    if (area.isEmpty())
        return;
    setMinimumSize(kMinimumSize.boundedTo(area));
    resize(size().boundedTo(area));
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
                if (const qint64 kb = privateDirtyKb(); kb >= 0)
                    std::printf("KELVORA_PRIVATE_DIRTY_KB %lld\n", static_cast<long long>(kb));
                if (const qint64 kb = residentProgramCodeKb(); kb >= 0)
                    std::printf("KELVORA_PROGRAM_CODE_KB %lld\n", static_cast<long long>(kb));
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
