#pragma once

// The cards of the home screen: a key figure that grows a little under the pointer and shrinks while
// pressed, an alert whose colour says whether anything needs attention and which leads somewhere when
// clicked, and a titled card around a block of content.

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace kelvora::dashboard {

class KpiCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal hoverScale = 1.02;
    static constexpr qreal pressScale = 0.98;

    KpiCard(const QString& icon, const QString& label, const QString& value, const QColor& accent,
            QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    // The size the card is heading to (pressed wins over hovered), and the one it is drawn at now.
    qreal targetScale() const;
    qreal scale() const { return m_scale; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void animate();

    QString m_icon;
    QString m_label;
    QString m_value;
    QColor m_accent;
    bool m_hovered = false;
    bool m_pressed = false;
    qreal m_scale = 1.0;
    QVariantAnimation* m_animation = nullptr;
};

class AlertCard : public QFrame {
    Q_OBJECT
public:
    AlertCard(const QString& icon, const QString& label, const QString& value, const QString& subtitle,
              const QColor& status, QWidget* parent = nullptr);

    QColor status() const { return m_status; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_status;
};

class ModernCard : public QFrame {
    Q_OBJECT
public:
    ModernCard(const QString& icon, const QString& title, QWidget* parent = nullptr);

    // The card's body, under its title.
    QVBoxLayout* body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    QVBoxLayout* m_body = nullptr;
    bool m_hovered = false;
};

} // namespace kelvora::dashboard
