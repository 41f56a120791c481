#pragma once

// The help panel listing the window's shortcuts, over a dimmed barrier. The barrier fades in as the
// panel grows to its size; the close
// button or a click on the barrier plays that backwards and then calls the close callback. Keys are left
// to the global keyboard handler, which may also remove the overlay at once.

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class QFrame;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace kelvora {

struct HintItem {
    QString keyText;
    QString description;
};

struct HintSection {
    QString title;
    QString icon;
    QVector<HintItem> items;
};

class ShortcutHintsOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 250;
    static constexpr int maxPanelWidth = 800;

    // Covers `parent` entirely (the caller keeps the geometry in step).
    ShortcutHintsOverlay(const QString& screenName, std::function<void()> onClose, QWidget* parent);

    // The sections for a screen: Navigation, Scrolling, Global, and Billing POS on the billing screen.
    static QVector<HintSection> buildSections(const QString& screenName);

    // Changes the screen the sections are for (the "Billing POS" section comes and goes).
    void setScreenName(const QString& screenName);
    QString screenName() const { return m_screenName; }

    // Plays the closing animation, then calls the close callback.
    void handleClose();

    QFrame* panel() const { return m_panel; }
    // 0 while hidden, 1 when fully shown.
    double fade() const { return m_fade; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildSections();
    void applyProgress(double t);
    void layoutPanel();

    QString m_screenName;
    std::function<void()> m_onClose;
    QFrame* m_panel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_sectionsBox = nullptr;
    QVBoxLayout* m_sections = nullptr;
    QVariantAnimation* m_animation = nullptr;
    double m_fade = 0.0;
    double m_scale = 0.95;
    bool m_closing = false;
};

} // namespace kelvora
