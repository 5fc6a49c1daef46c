#pragma once

#include "library/ClipImporter.h"
#include "library/ClipStore.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <memory>

// Copies of one small generated clip, named take1 ... takeN.
inline QStringList makeTakes(const QString &folder, int count, const QString &media = QStringLiteral("clip.mkv"))
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths.append(TestMedia::copyTo(media, folder, QStringLiteral("take%1.%2").arg(i).arg(QFileInfo(media).suffix())));
    return paths;
}

// Waits until the store has finished importing.
inline bool waitUntilIdle(ClipStore &store, int timeoutMs = 60000)
{
    return QTest::qWaitFor([&] { return !store.isLoading(); }, timeoutMs);
}

// Runs the store's availability check (off the GUI thread) and waits until
// this check's own answer is applied: a check already under way (the one a
// restore starts, say) may answer first with what the files were before.
inline bool refreshAvailabilityAndWait(ClipStore &store, int timeoutMs = 10000)
{
    auto refreshed = std::make_shared<bool>(false);
    store.refreshAvailability([refreshed] { *refreshed = true; });
    return QTest::qWaitFor([&] { return *refreshed; }, timeoutMs);
}
