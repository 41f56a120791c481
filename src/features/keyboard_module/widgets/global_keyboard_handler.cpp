#include "features/keyboard_module/widgets/global_keyboard_handler.h"

#include "core/sounds.h"
#include "core/widgets/search_field.h"
#include "features/keyboard_module/models/shortcut_definition.h"
#include "features/keyboard_module/providers/command_palette_provider.h"
#include "features/keyboard_module/services/keyboard_scroll_handler.h"
#include "features/keyboard_module/widgets/command_palette.h"
#include "features/keyboard_module/widgets/shortcut_hints_overlay.h"
#include "providers/navigation_provider.h"

#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsBlurEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

bool isEditableText(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

// A text field that can take the focus now (not on a hidden tab, not disabled).
bool canTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus);
}

void collectTextFields(QWidget* node, QVector<QWidget*>& out)
{
    const auto children = node->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
            || qobject_cast<QPlainTextEdit*>(widget)) {
            if (isEditableText(widget))
                out.push_back(widget);
            continue; // a field's inner parts are not fields of their own
        }
        collectTextFields(widget, out);
    }
}

// The modifiers of the whole keyboard at this moment, taken from the event (which carries them).
struct Modifiers {
    bool alt, ctrl, shift, meta;
};

Modifiers modifiersOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    return {m.testFlag(Qt::AltModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier),
            m.testFlag(Qt::MetaModifier)};
}

// "/" pressed with Shift (what most layouts give as "?").
bool isQuestionMark(const QKeyEvent* event, const Modifiers& m)
{
    return event->key() == Qt::Key_Question || (event->key() == Qt::Key_Slash && m.shift);
}

} // namespace

GlobalKeyboardHandler::GlobalKeyboardHandler(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("globalKeyboardHandler"));
    // The handler's own focus: taken when nothing inside it has the focus.
    setFocusPolicy(Qt::ClickFocus);

    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(QStringLiteral("contentArea"));
    m_contentArea->setFocusPolicy(Qt::ClickFocus);
    auto* contentLayout = new QVBoxLayout(m_contentArea);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentArea);

    // The outermost layer. A chord is a shortcut of this view and its children: a widget that wants an
    // Alt chord for itself claims it first (by accepting the shortcut-override event, as Qt's editors
    // do for the keys they use); text fields leave Alt chords alone, so they navigate while typing.
    for (const ShortcutDefinition& definition : navigationShortcuts()) {
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(definition.key))), this);
        shortcut->setObjectName(definition.identifier);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this, &definition] { navigate(definition); });
    }

    // Lists and tables take every printable key for a type-ahead search of their own, so "/" and "?"
    // would never come out of them: they are looked at on the way in (eventFilter).
    qApp->installEventFilter(this);

    m_palette = &container.read(commandPaletteProvider);
    connect(m_palette, &StateNotifierBase::changed, this, &GlobalKeyboardHandler::syncPalette);

    auto& navigation = container.read(navigationIndexProvider);
    connect(&navigation, &StateNotifierBase::changed, this, [this] {
        if (m_overlay)
            m_overlay->setScreenName(currentScreenName());
    });
}

void GlobalKeyboardHandler::setContent(QWidget* content)
{
    m_content = content;
    m_contentArea->layout()->addWidget(content);
}

bool GlobalKeyboardHandler::isTextFieldFocused()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (isEditableText(widget))
            return true;
    }
    return false;
}

QString GlobalKeyboardHandler::currentScreenName() const
{
    return screenNameForIndex(m_container.read(navigationIndexProvider).state());
}

bool GlobalKeyboardHandler::eventFilter(QObject* watched, QEvent* event)
{
    // "/" and "?" in a list or a table of this layer, not in an editor of one: this layer's keys, as on a
    // button or the page. Any other key is the view's.
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()
        && qobject_cast<QAbstractItemView*>(watched) && isAncestorOf(static_cast<QWidget*>(watched))) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool slashOrQuestion = key->key() == Qt::Key_Slash || key->key() == Qt::Key_Question;
        if (slashOrQuestion && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            && handleKeyEvent(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GlobalKeyboardHandler::keyPressEvent(QKeyEvent* event)
{
    if (handleKeyEvent(event) || handleNavigationChord(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

void GlobalKeyboardHandler::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt || event->key() == Qt::Key_AltGr
        || event->modifiers().testFlag(Qt::AltModifier)) {
        event->accept();
        return;
    }
    event->ignore();
}

bool GlobalKeyboardHandler::handleKeyEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Alt || key == Qt::Key_AltGr)
        return true;
    const Modifiers m = modifiersOf(event);

    // The palette view does its own keys; Esc closes it from wherever the focus is.
    if (m_palette && m_palette->state().isOpen) {
        if (key == Qt::Key_Escape) {
            m_palette->close();
            return true;
        }
        return false;
    }

    if (m_showHints) {
        if (key == Qt::Key_Escape || (isQuestionMark(event, m) && !m.ctrl && !m.alt && !isTextFieldFocused())) {
            setShowHints(false);
            return true;
        }
        return false;
    }

    const bool typing = isTextFieldFocused();
    if (key == Qt::Key_K && m.ctrl && !m.alt && !m.shift) {
        ShortcutSoundService::instance().playClick();
        if (m_palette)
            m_palette->open();
        return true;
    }
    if (isQuestionMark(event, m) && !m.ctrl && !m.alt && !typing) {
        ShortcutSoundService::instance().playClick();
        setShowHints(true);
        return true;
    }
    if (key == Qt::Key_Slash && m.ctrl && !m.alt && !m.shift) {
        ShortcutSoundService::instance().playClick();
        setShowHints(!m_showHints);
        return true;
    }
    if (key == Qt::Key_Slash && !m.ctrl && !m.alt && !m.shift && !m.meta && !typing) {
        focusNearestSearchBar();
        return true;
    }
    if (!typing && KeyboardScrollHandler::isScrollKey(key, m.ctrl)) {
        QAbstractScrollArea* area = KeyboardScrollHandler::findNearestScrollController(this);
        const int pageHeight = window() ? window()->height() : height();
        return KeyboardScrollHandler::handleScrollKey(key, area, m.ctrl, pageHeight);
    }
    return false;
}

// A chord that reached this view as a key press (a widget claimed it as a key and then let it pass).
bool GlobalKeyboardHandler::handleNavigationChord(QKeyEvent* event)
{
    const Modifiers m = modifiersOf(event);
    if (!m.alt || m.ctrl || m.shift || m.meta)
        return false;
    const ShortcutDefinition* definition = navigationShortcutFor(event->key());
    if (!definition)
        return false;
    navigate(*definition);
    return true;
}

void GlobalKeyboardHandler::navigate(const ShortcutDefinition& definition)
{
    if (definition.identifier == QLatin1String("nav.notifications")) {
        if (!isVisible())
            return;
        ShortcutSoundService::instance().playNavigate();
        Q_EMIT notificationsRequested();
        return;
    }
    if (!definition.navIndex)
        return;
    ShortcutSoundService::instance().playNavigate();
    m_container.read(navigationIndexProvider).setState(*definition.navIndex);
    // Out of any text field, so "/", the scroll keys and Ctrl+K reach this layer. The screen is built
    // and shown by now, so this is done at once: a key pressed straight after the chord (F1 after
    // Alt+B) must not find the keyboard between two places.
    focusContentArea();
}

void GlobalKeyboardHandler::focusContentArea()
{
    if (!isVisible())
        return;
    // A screen that took the keyboard when it was shown keeps it: the keys it does not use still come
    // out to this layer. Only a text field, or no place inside the content, gives way.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != m_contentArea && m_contentArea->isAncestorOf(focused) && !isTextFieldFocused())
        return;
    m_contentArea->setFocus(Qt::ShortcutFocusReason);
}

void GlobalKeyboardHandler::focusNearestSearchBar()
{
    // Every field in tree order is tried; the last one that can take the focus keeps it. A screen's
    // marked search field comes before its other fields: "/" is the key for the search.
    QVector<QWidget*> fields;
    collectTextFields(m_contentArea, fields);
    for (const bool searchOnly : {true, false}) {
        for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
            if ((!searchOnly || isSearchField(*it)) && canTakeFocus(*it)) {
                (*it)->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        }
    }
}

void GlobalKeyboardHandler::restoreFocus()
{
    QWidget* before = m_focusBeforeLayer;
    m_focusBeforeLayer = nullptr;
    if (before && before->isVisible() && before->isEnabled() && isAncestorOf(before))
        before->setFocus(Qt::OtherFocusReason);
    else if (isVisible())
        m_contentArea->setFocus(Qt::OtherFocusReason);
}

void GlobalKeyboardHandler::setShowHints(bool show)
{
    if (show == m_showHints)
        return;
    m_showHints = show;
    if (show) {
        if (!m_paletteView)
            m_focusBeforeLayer = QApplication::focusWidget();
        m_overlay = new ShortcutHintsOverlay(currentScreenName(), [this] { setShowHints(false); }, this);
        m_overlay->setGeometry(rect());
        m_overlay->show();
        m_overlay->raise();
        if (m_paletteView)
            m_paletteView->raise();
        return;
    }
    // Removed at once; a closing animation, if one ran, has already ended.
    if (m_overlay) {
        const bool hadFocus = m_overlay->hasFocus() || m_overlay->isAncestorOf(QApplication::focusWidget());
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
        if (hadFocus && !m_paletteView)
            restoreFocus();
    }
}

void GlobalKeyboardHandler::syncPalette()
{
    const bool open = m_palette && m_palette->state().isOpen;
    if (open && !m_paletteView) {
        if (!m_overlay || !m_overlay->hasFocus())
            m_focusBeforeLayer = QApplication::focusWidget();
        auto* blur = new QGraphicsBlurEffect(m_contentArea);
        blur->setBlurRadius(4);
        m_contentArea->setGraphicsEffect(blur);
        m_paletteView = new CommandPalette(*m_palette, this);
        m_paletteView->setGeometry(rect());
        m_paletteView->show();
        m_paletteView->raise();
    } else if (!open && m_paletteView) {
        const bool hadFocus = m_paletteView->isAncestorOf(QApplication::focusWidget());
        m_paletteView->hide();
        m_paletteView->deleteLater();
        m_paletteView = nullptr;
        m_contentArea->setGraphicsEffect(nullptr);
        if (hadFocus)
            restoreFocus();
    }
}

void GlobalKeyboardHandler::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_overlay)
        m_overlay->setGeometry(rect());
    if (m_paletteView)
        m_paletteView->setGeometry(rect());
}

void GlobalKeyboardHandler::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The palette state outlives the handler: a new shell shows an open palette again.
    syncPalette();
    QTimer::singleShot(0, this, [this] {
        QWidget* focused = QApplication::focusWidget();
        if (isVisible() && !(focused && (focused == this || isAncestorOf(focused))))
            setFocus(Qt::OtherFocusReason);
    });
}

} // namespace kelvora
