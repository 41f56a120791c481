/*
 * Checks that a compact badge is smaller than a regular one, and that the click and navigate
 * sounds are bundled as small WAV files and can be played repeatedly. Badges are built per test,
 * while the sound service is one shared instance.
 */
#include "core/sounds.h"
#include "widgets/shortcut_badge.h"

#include <QFile>
#include <QMetaProperty>
#include <QTest>

using namespace kelvora;

class TestShortcutWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compactBadgeIsSmaller()
    {
        ShortcutBadge regular(QStringLiteral("Alt+B"));
        ShortcutBadge compact(QStringLiteral("Alt+B"), true);
        QCOMPARE(compact.text(), QStringLiteral("Alt+B"));
        QCOMPARE(regular.font().pixelSize(), 12);
        QCOMPARE(compact.font().pixelSize(), 10);
        // Both hold the same text, so only the compact flag can account for the difference.
        QVERIFY(compact.sizeHint().width() < regular.sizeHint().width());
        QVERIFY(compact.sizeHint().height() < regular.sizeHint().height());
    }

    void soundsAreShippedAsSmallWaves()
    {
        for (const QUrl& source : {ShortcutSoundService::clickSource(), ShortcutSoundService::navigateSource()}) {
            // QFile reads resources by a leading colon: qrc:/a/b.wav has the path /a/b.wav, opened
            // as :/a/b.wav.
            QFile file(QLatin1Char(':') + source.path());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(source.toString()));
            const QByteArray bytes = file.readAll();
            QVERIFY(bytes.startsWith("RIFF"));
            // Bytes 4 to 7 hold the RIFF size; the form type after them tells WAVE from other RIFF
            // files.
            QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
            QVERIFY(bytes.size() < 16 * 1024);
        }
    }

    void playingWithoutAnAudioDeviceIsHarmless()
    {
        auto& sounds = ShortcutSoundService::instance();
        QCOMPARE(&ShortcutSoundService::instance(), &sounds);
        for (int i = 0; i < 3; ++i) {
            sounds.playClick();
            sounds.playNavigate();
        }
        // What the plays started has run: each effect has read its sound, or failed to, and so has
        // taken its play (with no device an effect goes on saying it plays, and nothing is heard).
        const auto status = [](QObject* effect) {
            // Read by name through the meta-object, so no effect type is needed here. A child
            // without this property would yield an empty text and fail the wait below.
            const QMetaProperty property = effect->metaObject()->property(effect->metaObject()->indexOfProperty("status"));
            return QString::fromLatin1(property.enumerator().valueToKey(property.read(effect).toInt()));
        };
        for (QObject* effect : sounds.findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
            // Keeps the event loop running while it waits, so that loading can finish.
            QTRY_VERIFY2(status(effect) == QLatin1String("Ready") || status(effect) == QLatin1String("Error"),
                         qPrintable(status(effect)));
        }
    }
};

QTEST_MAIN(TestShortcutWidgets)
#include "tst_shortcut_widgets.moc"
