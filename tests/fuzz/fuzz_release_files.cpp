// Any texts as the release list's versions and file names: versions compare as an order, and a name
// taken as plain stays one file inside the packages folder, on any system.

#include "fuzz_check.h"

#include "features/updates/services/package_checksum.h"
#include "features/updates/services/release_versions.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <string>

using namespace kelvora;
using namespace kelvora::updates;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList parts = text.split(u'\n');
    const QString a = parts.value(0);
    const QString b = parts.value(1);
    const QString c = parts.value(2);

    (void)parseVersionFromXml(text);
    FUZZ_CHECK(!isNewerVersion(a, a));
    FUZZ_CHECK(!(isNewerVersion(a, b) && isNewerVersion(b, a)));
    if (isNewerVersion(a, b) && isNewerVersion(b, c))
        FUZZ_CHECK(isNewerVersion(a, c));

    for (const QString& name : {a, text}) {
        if (!isPlainFileName(name))
            continue;
        // One file directly inside the folder, under the very name given.
        const QString joined = QDir(QStringLiteral("/packages")).filePath(name);
        FUZZ_CHECK(QDir::cleanPath(joined) == joined);
        FUZZ_CHECK(QFileInfo(joined).fileName() == name);
        FUZZ_CHECK(QFileInfo(joined).absolutePath() == QLatin1String("/packages"));
        // One path segment of the feed URL that reads back as the same name.
        QUrl feed(QStringLiteral("https://updates.example/feed/"));
        feed.setPath(feed.path() + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::TolerantMode);
        FUZZ_CHECK(feed.isValid());
        FUZZ_CHECK(QUrl::fromPercentEncoding(feed.path(QUrl::FullyEncoded).section(u'/', -1).toLatin1()) == name);
        // What Windows would change or refuse.
        FUZZ_CHECK(name.size() <= 255 && !name.endsWith(u'.') && !name.endsWith(u' '));
        for (const QChar ch : name)
            FUZZ_CHECK(ch.unicode() >= 0x20 && !(ch.unicode() >= 0x7F && ch.unicode() <= 0x9F) &&
                       !QStringView(u"<>:\"/\\|?*").contains(ch));
    }

    const auto asset = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!asset.is_discarded())
        (void)ReleaseAsset::fromJson(asset);
    return 0;
}
