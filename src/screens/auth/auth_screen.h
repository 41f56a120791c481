#pragma once

#include <QFuture>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace kelvora {

class AuthNotifier;
class ProviderContainer;

// Slides its pages sideways; only the moves asked for change the page (no swiping, no scrolling).
// Pages off screen are hidden, so the keyboard never reaches them. A page may be given as a function
// that builds it: it is built when it is first shown or asked for.
class AuthPager : public QWidget {
    Q_OBJECT
public:
    explicit AuthPager(QWidget* parent = nullptr);

    void addPage(QWidget* page);
    void addPage(std::function<QWidget*()> build);
    int currentPage() const { return m_current; }
    // The page, built now if it was not yet.
    QWidget* page(int index);

    // Slides to the page in 300 ms, ease-in-out, then gives it the focus.
    void animateToPage(int index);

Q_SIGNALS:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    struct Entry {
        QWidget* page = nullptr;
        std::function<QWidget*()> build;
    };
    std::vector<Entry> m_pages;
    int m_current = 0;
    double m_offset = 0.0;
    QVariantAnimation* m_slide = nullptr;
};

// What the root view shows while nobody is signed in: its own title bar, and a card with the brand panel
// and the pages sign-in, sign-up, code verification and forgotten password.
class AuthScreen : public QWidget {
    Q_OBJECT
public:
    enum Page { LoginPage = 0, SignupPage = 1, OtpPage = 2, ForgotPasswordPage = 3 };

    explicit AuthScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AuthPager* pager() const { return m_pager; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_card = nullptr;
    AuthPager* m_pager = nullptr;
    QPixmap m_dotTile;
    QImage m_shadow; // the shadow round a small card, laid out in pieces round the real one
    QFuture<QImage> m_shadowMade; // m_shadow, drawn on the background pool while the screen is built
};

} // namespace kelvora
