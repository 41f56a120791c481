// The start-up benchmark's reference: the smallest Qt Widgets program that shows a window of the
// client's size. Like the client with KELVORA_EXIT_AFTER_FIRST_PAINT set, it prints
// "KELVORA_FIRST_PAINT" once its first paint has been flushed, and quits.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { resize(1280, 800); }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        if (!painted_ && event->type() == QEvent::Paint) {
            painted_ = true;
            QTimer::singleShot(0, this, [] {
                std::printf("KELVORA_FIRST_PAINT\n");
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return handled;
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
