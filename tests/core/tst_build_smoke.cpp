/*
 * Fails unless appVersion() returns exactly 1.5.9, so a version bump must edit it.
 */
#include <QTest>
#include "app/app_info.h"

class BuildSmoke : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionIsTheReleasedOne() { QCOMPARE(kelvora::appVersion(), QStringLiteral("1.5.9")); }
};

QTEST_GUILESS_MAIN(BuildSmoke)
#include "tst_build_smoke.moc"
