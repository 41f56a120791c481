/*
 * Exercises the sidebar both through its static text helpers and as a live widget, finding child
 * widgets by object name and checking what they show, report and paint. Tests that need a sidebar
 * build their own on the stack, so no widget state passes from one to the next; the mouse pointer
 * and the clipboard are shared with the desktop. Where layout, scrolling or hover matters, the
 * order is resize, show, wait for exposure, change something, let events run, then compare. Slots
 * ending in _data feed rows to the test of the same name, which reads them back with QFETCH.
 */
#include "core/theme/app_theme.h"
#include "widgets/app_sidebar.h"
#include "widgets/elided_label.h"
#include "widgets/shortcut_badge.h"
#include "widgets/sidebar_item.h"
#include "support/settle.h"
#include "support/widget_fit.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace kelvora;
using kelvora::testing::settleEvents;

namespace {

// The sidebar's rows (SidebarItem has no meta-object of its own: found by their names).
QList<SidebarItem*> sidebarItems(AppSidebar& sidebar)
{
    // The cast below is unchecked: the name prefix alone vouches for the type, so a widget of
    // another class named "sidebarItem_…" would make it undefined behaviour. Hidden rows are
    // returned too, and callers that care test visibility themselves.
    QList<SidebarItem*> items;
    for (QWidget* w : sidebar.findChildren<QWidget*>())
        if (w->objectName().startsWith(QStringLiteral("sidebarItem_")))
            items << static_cast<SidebarItem*>(w);
    return items;
}

} // namespace

class TestAppSidebar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rule the rows pin down: the first letters of the first two words, in upper case, with
    // "U" when there is no word at all. "  meena   s   iyer " gives "MS": the extra spaces make no
    // empty words and the third word is ignored.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << "" << "U";
        QTest::newRow("blank") << "   \t " << "U";
        QTest::newRow("one word") << "ravi" << "R";
        QTest::newRow("two words") << "Asha Kumari" << "AK";
        QTest::newRow("three words, many spaces") << "  meena   s   iyer " << "MS";
        // Here the second initial lies outside Latin-1, so both taking the letter and raising its
        // case must work on Unicode text.
        QTest::newRow("non-latin") << "ananya ṛṣi" << "AṚ";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(AppSidebar::getInitials(name), initials);
    }

    // 99 is the last count written out; from 100 on the text stays "99+", and zero gives no text
    // at all.
    void unreadBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("many") << 4321 << "99+";
    }
    void unreadBadge()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(AppSidebar::unreadBadgeText(count), text);

        // The same count now goes through the widget, so the label is held to what the static
        // function returned.
        AppSidebar sidebar;
        sidebar.setUnreadCount(count);
        auto* badge = sidebar.findChild<QLabel*>(QStringLiteral("notificationBadge"));
        QVERIFY(badge);
        // The sidebar is never shown here, so isVisible() would be false for every count;
        // isVisibleTo() asks whether the badge would appear if its parent did.
        QCOMPARE(badge->isVisibleTo(&sidebar), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(badge->text(), text);
    }

    // At the heights the window gives it at 1280 x 800 and at its smallest the list scrolls, and it stays
    // where the user scrolled it: marking another item (one out of sight included), a resize and being
    // shown again move it nowhere.
    void aScrolledListStaysWhereItWasLeft_data()
    {
        QTest::addColumn<int>("height");
        // The two rows give sidebar heights of 768 and 568.
        QTest::newRow("1280x800") << 800 - 32;
        QTest::newRow("960x600") << 600 - 32;
    }
    void aScrolledListStaysWhereItWasLeft()
    {
        QFETCH(int, height);
        AppSidebar sidebar;
        sidebar.resize(AppSidebar::sidebarWidth, height);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto* scroll = sidebar.findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        // The scroll range is set once the rows are laid out. With a maximum of 0 the comparisons
        // below would hold whatever the sidebar did.
        QTRY_VERIFY(bar->maximum() > 0);
        QList<QWidget*> items;
        for (QWidget* w : sidebar.findChildren<QWidget*>())
            if (w->objectName().startsWith(QStringLiteral("sidebarItem_")) && w->isVisibleTo(&sidebar))
                items << w;
        // findChildren() follows the object tree, not the screen, so the rows are sorted by y to
        // make first() the top one and last() the bottom one. Comparing y() directly relies on the
        // rows having the same parent.
        std::sort(items.begin(), items.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        // The index comes from the name, "sidebarItem_17" giving 17, and not from the place in the
        // list, because the indexes have a gap.
        const auto indexOf = [](QWidget* item) { return item->objectName().section(u'_', 1).toInt(); };

        bar->setValue(0);
        sidebar.setSelectedIndex(indexOf(items.last()));  // below the fold
        // Events run before the comparison so that a scroll put off to the event loop would be
        // caught too.
        settleEvents();
        QCOMPARE(bar->value(), 0);

        bar->setValue(bar->maximum());
        sidebar.setSelectedIndex(indexOf(items.first()));  // above it
        settleEvents();
        QCOMPARE(bar->value(), bar->maximum());

        // A place in the middle can be lost in either direction, while one at an end could be kept
        // merely by clamping.
        const int left = bar->maximum() / 2;
        bar->setValue(left);
        sidebar.resize(AppSidebar::sidebarWidth, height - 40);
        settleEvents();
        // The bar cannot stand beyond its maximum, so if the new height left a shorter range, the
        // end of that range is the right place.
        QCOMPARE(bar->value(), std::min(left, bar->maximum()));
        // Hiding and showing is compared with the value after the resize, which keeps the two
        // steps apart.
        const int afterResize = bar->value();
        sidebar.hide();
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        settleEvents();
        QCOMPARE(bar->value(), afterResize);
    }

    // Above the list: the support strip, one line, the notifications tile, and the list straight under
    // the tile. The list scrolls freely: it stops wherever the scroll bar or the wheel leaves it.
    void oneLineAboveTheListAndItScrollsFreely()
    {
        AppSidebar sidebar;
        sidebar.resize(AppSidebar::sidebarWidth, 600 - 32);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto* support = sidebar.findChild<QWidget*>(QStringLiteral("contactSupportStrip"));
        auto* tile = sidebar.findChild<QWidget*>(QStringLiteral("notificationTile"));
        auto* scroll = sidebar.findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        QVERIFY(support && tile && scroll);
        // The strip, the tile and the list may have different parents, so their tops are compared
        // in the sidebar's coordinates.
        const auto top = [&](QWidget* w) { return w->mapTo(&sidebar, QPoint(0, 0)).y(); };
        QStringList lines;
        // QLabel and QScrollArea are frames as well, so a line is told by its height of one pixel.
        // Frames inside the list are skipped, and the range test below keeps what lies between the
        // strip's top and the list's top.
        for (QFrame* frame : sidebar.findChildren<QFrame*>()) {
            if (frame->height() != 1 || !frame->isVisibleTo(&sidebar) || scroll->isAncestorOf(frame))
                continue;
            const int y = top(frame);
            if (y > top(support) && y < top(scroll))
                lines << QString::number(y);
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().toInt() < top(tile));
        // The tile's top plus its height is the first pixel below it, so equality means no gap and
        // no overlap.
        QCOMPARE(top(scroll), top(tile) + tile->height());

        QScrollBar* bar = scroll->verticalScrollBar();
        // The range must go past 5, or setValue(5) would be clamped and the last comparison would
        // fail for the wrong reason.
        QTRY_VERIFY(bar->maximum() > 5);
        sidebar.setSelectedIndex(3);  // Purchases, in sight at the top of the list
        settleEvents();
        // Five pixels is a place that neither snapping to whole rows nor scrolling a row fully
        // into view would leave alone.
        bar->setValue(5);  // the first row partly scrolled away
        sidebar.setSelectedIndex(3);
        settleEvents();
        QCOMPARE(bar->value(), 5);
    }

    void itemsReportClicksAndFollowTheIndex()
    {
        AppSidebar sidebar;
        sidebar.resize(200, 900);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        // The spy is connected before the first click, since it records only what is emitted after
        // it is made.
        QSignalSpy chosen(&sidebar, &AppSidebar::destinationSelected);

        auto* billing = sidebar.findChild<QWidget*>(QStringLiteral("sidebarItem_1"));
        QVERIFY(billing);
        QTest::mouseClick(billing, Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.last().at(0).toInt(), 1);

        // The marked item still reports its click (the dashboard refreshes again).
        sidebar.setSelectedIndex(0);
        // The total of two also shows that setSelectedIndex() emitted nothing itself: one signal
        // came from row 1 and one from this click.
        QTest::mouseClick(sidebar.findChild<QWidget*>(QStringLiteral("sidebarItem_0")), Qt::LeftButton);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.last().at(0).toInt(), 0);

        // Prescriptions sit at 11: there is no item for 10.
        QVERIFY(!sidebar.findChild<QWidget*>(QStringLiteral("sidebarItem_10")));
        QVERIFY(sidebar.findChild<QWidget*>(QStringLiteral("sidebarItem_11")));
    }

    // The audit trail is the administrator's: its entry shows for that role alone (and for nobody before
    // the user is known).
    void auditLogsShowForAdministratorsOnly_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("shown");
        QTest::newRow("administrator") << "TenantAdmin" << true;
        QTest::newRow("pharmacist") << "Pharmacist" << false;
        QTest::newRow("cashier") << "Cashier" << false;
        QTest::newRow("no role") << "" << false;
        QTest::newRow("letter case matters") << "tenantadmin" << false;
    }
    void auditLogsShowForAdministratorsOnly()
    {
        QFETCH(QString, role);
        QFETCH(bool, shown);
        AppSidebar sidebar;
        sidebar.resize(200, 900);
        sidebar.show();
        auto* audit = sidebar.findChild<QWidget*>(QStringLiteral("sidebarItem_17"));
        QVERIFY(audit);
        QVERIFY(!audit->isVisible());
        // The administrator comes first so that the row is showing when the role under test
        // arrives. Without this step the other roles would pass merely because the row starts
        // hidden.
        sidebar.setUser(QStringLiteral("Asha"), QStringLiteral("TenantAdmin"));
        QVERIFY(audit->isVisible());
        sidebar.setUser(QStringLiteral("Asha"), role);
        QCOMPARE(audit->isVisible(), shown);
        // isVisible() stays true for a row scrolled out of sight, so this does not depend on the
        // sidebar's height.
        QVERIFY(sidebar.findChild<QWidget*>(QStringLiteral("sidebarItem_18"))->isVisible());  // price history stays
    }

    void shortcutBadgesShowOnlyWhileHovered_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("labelCut"); // under the badge, on one line, with "…"
        QTest::newRow("billing") << 1 << "Alt+B" << false;
        QTest::newRow("stock adj") << 12 << "Alt+A" << false;
        QTest::newRow("gst compliance") << 13 << "Alt+G" << true;
        QTest::newRow("customer orders") << 16 << "Alt+O" << true;
        QTest::newRow("accounting") << 19 << "" << false;
        QTest::newRow("hospital") << 20 << "" << false;
    }
    void shortcutBadgesShowOnlyWhileHovered()
    {
        QFETCH(int, index);
        QFETCH(QString, shortcut);
        QFETCH(bool, labelCut);
        // Which labels are cut depends on the width of their text, so the fonts are registered
        // before the sidebar is built and measured.
        AppTheme::registerScreenFonts();
        AppSidebar sidebar;
        sidebar.resize(200, 1100);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto* item = sidebar.findChild<QWidget*>(QStringLiteral("sidebarItem_%1").arg(index));
        QVERIFY(item);
        auto* badge = item->findChild<ShortcutBadge*>();
        // An empty shortcut means the row must have no badge object at all, not a hidden one; the
        // test then ends there.
        QCOMPARE(badge != nullptr, !shortcut.isEmpty());
        if (!badge)
            return;
        QCOMPARE(badge->text(), shortcut);
        QVERIFY(badge->isCompact());
        QVERIFY(!badge->isVisible());
        // The event is sent straight to the row, so the result does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(item, &enter);
        QVERIFY(badge->isVisible());
        // Showing the badge takes width from the label, but the layout would adjust only on a
        // later event. Activating it now makes the widths read below the ones with the badge in
        // place.
        item->layout()->activate();
        const auto* label = item->findChild<ElidedLabel*>(QStringLiteral("sidebarItemLabel"));
        QVERIFY(label);
        const QStringList drawn = label->layoutLines(label->contentsRect().width());
        QCOMPARE(drawn.size(), 1);
        // 0x2026 is "…", so a row marked as not cut must show its label without it, even beside
        // the badge.
        QCOMPARE(drawn.front().endsWith(QChar(0x2026)), labelCut);
        QVERIFY2(label->fontMetrics().horizontalAdvance(drawn.front()) <= label->contentsRect().width(),
                 qPrintable(drawn.front()));
        // QRect::right() is the last pixel inside the rectangle, so "less than" allows the two to
        // touch but not to share a pixel.
        QVERIFY(label->geometry().right() < badge->geometry().left());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(item, &leave);
        QVERIFY(!badge->isVisible());
    }

    // A wheel turn moves the rows under a pointer that stays put: the row that comes under it is the
    // hovered one (its shortcut badge shown), not the row the pointer was on before the list moved.
    void theHoverFollowsTheListWhenItScrolls()
    {
        AppTheme::registerScreenFonts();
        AppSidebar sidebar;
        sidebar.resize(AppSidebar::sidebarWidth, 800 - 32);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        auto* scroll = sidebar.findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        SidebarItem* before = nullptr;
        for (SidebarItem* item : sidebarItems(sidebar))
            if (item->objectName() == QStringLiteral("sidebarItem_1"))
                before = item;
        QVERIFY(before && before->badge());
        // This moves the real pointer, and the enter event comes back through the window system,
        // hence the waiting check that follows.
        QCursor::setPos(before->mapToGlobal(before->rect().center()));
        QTRY_VERIFY(before->isHovered());
        QVERIFY(before->badge()->isVisible());
        // The list moves while the pointer stays, so row 1 slides up from under it; the bar clamps
        // the value if less than three rows of range are left.
        bar->setValue(bar->value() + 3 * before->height());
        QApplication::processEvents();
        QStringList hovered;
        SidebarItem* under = nullptr;
        for (SidebarItem* item : sidebarItems(sidebar)) {
            if (item->isHovered())
                hovered << item->objectName();
            // The expected row is worked out from geometry alone, without asking isHovered(), so
            // it can serve as the measure for the hover state.
            if (item->isVisible() && item->rect().contains(item->mapFromGlobal(QCursor::pos())))
                under = item;
        }
        QVERIFY(under && under != before);
        // Comparing the whole list catches both a row that kept its old hover and a second row
        // hovered beside the right one.
        QCOMPARE(hovered, QStringList{under->objectName()});
        QVERIFY(!before->badge()->isVisible());
        testing::saveGrab(&sidebar, QStringLiteral("sidebar-scrolled"));
        if (under->badge())
            QVERIFY(under->badge()->isVisible());

        // The row the list brought under the pointer lets go of its hover once the pointer moves on:
        // to another row, then out of the sidebar.
        SidebarItem* next = nullptr;
        // The visible region is clipped by the scroll area, so a region as tall as the row means
        // no part of its height is cut off. Such a row has its centre in sight, where the pointer
        // can reach it.
        for (SidebarItem* item : sidebarItems(sidebar))
            if (item != under && item->isVisible() && !item->visibleRegion().isEmpty() &&
                item->visibleRegion().boundingRect().height() == item->height() && item->y() > under->y())
                next = item;
        QVERIFY(next);
        QCursor::setPos(next->mapToGlobal(next->rect().center()));
        QTRY_VERIFY(next->isHovered());
        QTRY_VERIFY(!under->isHovered());
        // Forty pixels past the right edge, at half height, is outside every row.
        QCursor::setPos(sidebar.mapToGlobal(QPoint(sidebar.width() + 40, sidebar.height() / 2)));
        QTRY_VERIFY(!next->isHovered());
        for (SidebarItem* item : sidebarItems(sidebar))
            QVERIFY2(!item->isHovered(), qPrintable(item->objectName()));
    }

    // A row's label is centred on its icon's height, as the notifications tile's is.
    void labelsSitLevelWithTheirIcons()
    {
        AppTheme::registerScreenFonts();
        AppSidebar sidebar;
        sidebar.resize(AppSidebar::sidebarWidth, 1100);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        for (SidebarItem* item : sidebarItems(sidebar)) {
            if (!item->isVisible())
                continue;
            // Positions are read straight away, so a layout still pending is carried out first.
            item->layout()->activate();
            auto* label = item->findChild<ElidedLabel*>(QStringLiteral("sidebarItemLabel"));
            QLabel* icon = nullptr;
            // The icon is recognised as the label that carries a pixmap; text labels have none.
            for (QLabel* child : item->findChildren<QLabel*>())
                if (child != label && !child->pixmap().isNull())
                    icon = child;
            QVERIFY(label && icon);
            const std::vector<testing::PaintedText> painted = testing::paintedTexts(label);
            QVERIFY(!painted.empty());
            // The middle of the text's ascent and descent, in the row's coordinates.
            const QFontMetricsF metrics(label->font());
            // The painted start is on the baseline, and half of descent minus ascent leads from
            // there to the middle. With the baseline at 20, an ascent of 12 and a descent of 4,
            // the text spans 8 to 24 and the result is 20 - 4 = 16.
            const qreal textMiddle = label->mapTo(item, QPoint(0, 0)).y() + painted.front().start.y()
                                     + (metrics.descent() - metrics.ascent()) / 2;
            // geometry() is in the coordinates of the icon's parent, so this matches the text's
            // middle as long as the icon sits directly in the row. Dividing by 2.0 keeps the half
            // pixel of an odd height.
            const qreal iconMiddle = icon->geometry().top() + icon->height() / 2.0;
            QVERIFY2(std::abs(textMiddle - iconMiddle) <= 2,
                     qPrintable(QStringLiteral("%1: text at %2, icon at %3").arg(item->objectName()).arg(textMiddle).arg(iconMiddle)));
        }
    }

    void avatarShowsTheLogoOrTheInitials()
    {
        AppSidebar sidebar;
        sidebar.setUser(QStringLiteral("Asha Kumari"), QStringLiteral("TenantAdmin"));
        auto* avatar = sidebar.findChild<QLabel*>(QStringLiteral("sidebarAvatar"));
        QCOMPARE(avatar->text(), QStringLiteral("AK"));

        // A small PNG is made in memory and passed as Base64 text, the form setStoreLogo() is
        // given here.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        sidebar.setStoreLogo(QString::fromLatin1(png.toBase64()));
        // A QLabel holds either text or a pixmap, so the initials must be gone once the logo is
        // set.
        QCOMPARE(avatar->text(), QString());
        QVERIFY(!avatar->pixmap().isNull());

        // Text that is not an image falls back to the initials.
        sidebar.setStoreLogo(QStringLiteral("not an image"));
        // setUser() is not called again, so the initials have to be available still after a logo
        // has replaced them.
        QCOMPARE(avatar->text(), QStringLiteral("AK"));
    }

    void supportContactsCopyWhatTheySay()
    {
        AppSidebar sidebar;
        sidebar.show();
        // The call has to return while the dialog is still open, since the clicks below are made
        // from this same function.
        QDialog* dialog = sidebar.showContactSupportDialog();
        QVERIFY(dialog);
        auto* phone = dialog->findChild<QPushButton*>(QStringLiteral("contactTile_Phone"));
        QVERIFY(phone);
        phone->click();
        // The order of the contacts matters: the phone is expected at 1 and the email at 2.
        const SupportContact& contact = AppSidebar::supportContacts().at(1);
        QCOMPARE(QApplication::clipboard()->text(), contact.copied);
        // The number is shown with spaces and copied without them; checking both proves that the
        // clipboard did not get the displayed form.
        QVERIFY(contact.shown.contains(QLatin1Char(' ')));
        QVERIFY(!QApplication::clipboard()->text().contains(QLatin1Char(' ')));
        auto* snack = dialog->findChild<QLabel*>(QStringLiteral("snackBar"));
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("Phone copied to clipboard!"));

        dialog->findChild<QPushButton*>(QStringLiteral("contactTile_Email"))->click();
        QCOMPARE(QApplication::clipboard()->text(), AppSidebar::supportContacts().at(2).copied);
        dialog->findChild<QPushButton*>(QStringLiteral("contactSupportClose"))->click();
        // findChild() finds hidden dialogs too, so closing must remove the dialog from the
        // sidebar's children, not just hide it. That may take a turn of the event loop, hence the
        // retry, and the dialog pointer must not be used after it.
        QTRY_VERIFY(!sidebar.findChild<QDialog*>(QStringLiteral("contactSupportDialog")));
    }
};

// QTEST_MAIN creates the QApplication, which runs the registered startup function before any test.
// The .moc include is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestAppSidebar)
#include "tst_app_sidebar.moc"
