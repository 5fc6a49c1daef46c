/*
 * Tests ClipStore's session file: where it lives, what a save writes and a read gives back, how
 * unreadable or half-written files are handled, and when the delayed save runs. The fixture clears
 * the session path, any folder standing there and every kept-aside unreadable copy, then makes the
 * folder, so each test starts with no file. Its helpers read and write raw bytes at the path and
 * build a complete session object from SessionData. Tests drive the store by immediate saves or by
 * edits that schedule a save, and watch sessionSaved with QSignalSpy and the log with LogCapture.
 */
#include "StoreTestSupport.h"
#include "library/model/FileName.h"
#include "library/model/JsonReader.h"
#include "library/model/ReferenceDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>
#include <gtest/gtest.h>

using namespace StoreTest;

namespace {

class SessionFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = ClipStore::sessionFilePath();
        QFileInfo info(path);
        // A folder can stand at the session path, as the failed-save test makes one, and
        // QFile::remove does not delete folders, so it is removed recursively first.
        if (info.isDir())
            QDir(path).removeRecursively();
        QFile::remove(path);
        // Kept-aside copies are removed too, so the counts in the unreadable-file test start from
        // zero.
        for (const QString &aside : ClipStore::unreadableSessionFilePaths())
            QFile::remove(aside);
        // QFile does not create missing folders, so writeFile needs this folder to exist.
        QDir().mkpath(info.absolutePath());
    }

    static QByteArray fileBytes(const QString &path = ClipStore::sessionFilePath())
    {
        QFile f(path);
        // A file that cannot be opened reads as empty bytes, so a missing file and an empty one
        // compare the same.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QByteArray &bytes)
    {
        QFile f(ClipStore::sessionFilePath());
        // An ASSERT inside this helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Bytes that do not parse give an empty object, so lookups then yield default values.
    static QJsonObject savedObject() { return QJsonDocument::fromJson(fileBytes()).object(); }
    // Holds every key a read requires and no sourceFolderURL, which the optional-key test relies
    // on.
    static QJsonObject validSession()
    {
        ClipStore::SessionData data;
        data.clips = {clip("a.mov", 2, {"Dunk"})};
        data.availableTags = {"Dunk"};
        data.folderOrganization = QStringLiteral("By Tag");
        data.gridColumns = 4;
        data.savedAt = QDateTime::currentDateTimeUtc();
        return data.toJson();
    }
};

} // namespace

TEST_F(SessionFile, LivesInTheApplicationsDataFolder)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/Triagon/session.json");
    EXPECT_EQ(ClipStore::sessionFilePath(), expected);
    EXPECT_TRUE(QFileInfo(expected).absoluteDir().exists());
}

TEST_F(SessionFile, SaveAndReadBackTheWholeSession)
{
    QTemporaryDir media;
    const QString present = media.filePath("present.mov");
    // An empty file is enough to give the first clip a real file on disk.
    QFile(present).open(QIODevice::WriteOnly);

    ClipStore store;
    Clip onDisk = clip("present.mov", 5, {"Dunk", "Three"});
    onDisk.url = QUrl::fromLocalFile(present);
    onDisk.markerFlag = MarkerFlag::special(2);
    onDisk.recordingDateChecked = false;
    Clip offline = clip("offline.mov");
    // A review that names another clip's id checks that links between clips round-trip.
    offline.numberingResetReview = NumberingResetReview{onDisk.id, NumberingResetReview::Decision::dismissed};
    store.setClips({onDisk, offline});
    store.setAvailableTags({"Dunk", "Three", "Rebound"});
    store.setFolderOrganization(FolderOrganization::byRating);
    store.setGridColumns(5);
    store.setSourceFolderURL(QUrl::fromLocalFile(media.path()));

    LogCapture log;
    QSignalSpy saved(&store, &ClipStore::sessionSaved);
    store.saveSessionImmediately();
    ASSERT_EQ(saved.count(), 1);
    // The signal's first argument is the number of clips saved, 2 here.
    EXPECT_EQ(saved.first().first().value<qsizetype>(), 2);
    EXPECT_TRUE(log.messagesOf(QtDebugMsg).contains(QStringLiteral("Saved session: 2 clips")));

    const QByteArray bytes = fileBytes();
    EXPECT_FALSE(bytes.contains('\n')); // compact
    const QJsonObject o = savedObject();
    EXPECT_EQ(o.value("folderOrganization").toString(), QStringLiteral("By Rating"));
    // savedAt is stored as seconds since the reference date; a minute of slack covers a slow run.
    EXPECT_NEAR(o.value("savedAt").toDouble(), ReferenceDate::secondsSinceReference(QDateTime::currentDateTimeUtc()), 60);

    const auto read = ClipStore::readSessionFile();
    ASSERT_TRUE(read.has_value());
    const ClipStore::SessionData &data = read->first;
    EXPECT_EQ(data.availableTags, (QStringList{"Dunk", "Three", "Rebound"}));
    EXPECT_EQ(data.folderOrganization, QStringLiteral("By Rating"));
    EXPECT_EQ(data.gridColumns, 5);
    EXPECT_EQ(data.sourceFolderURL, std::optional<QUrl>(QUrl::fromLocalFile(media.path())));
    const QList<Clip> &clips = read->second;
    ASSERT_EQ(clips.size(), 2);
    // The read looks at no clip's file: which are there is asked after it.
    EXPECT_EQ(clips[0], onDisk);
    EXPECT_EQ(clips[1], offline);
    // Even the clip with no file comes back not missing, since the read never checks the disk.
    EXPECT_FALSE(clips[1].isMissing);
    // An explicit false must survive the round trip, not come back unset.
    EXPECT_EQ(clips[0].recordingDateChecked, std::optional<bool>(false));
}

TEST_F(SessionFile, OptionalSourceFolderAndRequiredKeys)
{
    QJsonObject o = validSession();
    EXPECT_FALSE(o.contains("sourceFolderURL"));
    writeFile(QJsonDocument(o).toJson());
    auto read = ClipStore::readSessionFile();
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->first.sourceFolderURL.has_value());
    EXPECT_EQ(read->first.gridColumns, 4);

    // Unknown folder organization text still reads; the restore decides.
    o.insert("folderOrganization", QStringLiteral("By Colour"));
    // A column count of 9 is also read as is; no range check happens at read time.
    o.insert("gridColumns", 9);
    writeFile(QJsonDocument(o).toJson());
    read = ClipStore::readSessionFile();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->first.folderOrganization, QStringLiteral("By Colour"));
    EXPECT_EQ(read->first.gridColumns, 9);

    // Dropping any one of these keys fails the whole read with the reader's key-not-found message
    // for that key.
    for (const char *key : {"savedAt", "clips", "availableTags", "folderOrganization", "gridColumns"}) {
        QJsonObject missing = validSession();
        missing.remove(QLatin1String(key));
        QString error;
        EXPECT_FALSE(ClipStore::SessionData::fromJson(missing, &error).has_value()) << key;
        EXPECT_EQ(error, JsonReader::keyNotFound(QLatin1String(key)));
    }
    QJsonObject badClip = validSession();
    QJsonArray clips = badClip.value("clips").toArray();
    QJsonObject first = clips[0].toObject();
    first.remove("tags");
    // The copy without tags goes in at index 1, so the error names clips[1] ahead of the key
    // message.
    clips.append(first);
    badClip.insert("clips", clips);
    QString error;
    EXPECT_FALSE(ClipStore::SessionData::fromJson(badClip, &error).has_value());
    EXPECT_EQ(error, QStringLiteral("clips[1]: No value associated with key \"tags\"."));
}

TEST_F(SessionFile, AnUnreadableFileIsKeptAsideAndNotOverwritten)
{
    QJsonObject o = validSession();
    // Still valid JSON, but no longer a session, which is what makes it unreadable here.
    o.remove("savedAt");
    const QByteArray original = QJsonDocument(o).toJson();
    writeFile(original);

    LogCapture log;
    EXPECT_FALSE(ClipStore::readSessionFile().has_value());
    EXPECT_TRUE(log.messagesOf(QtCriticalMsg)
                    .contains(QStringLiteral("Session file exists but could not be restored: No value associated with key \"savedAt\".")));
    // The unreadable file is moved off the path rather than left in place.
    EXPECT_FALSE(QFileInfo::exists(ClipStore::sessionFilePath()));
    const QStringList aside = ClipStore::unreadableSessionFilePaths();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFileInfo(aside[0]).fileName().startsWith("session.unreadable-"));
    EXPECT_EQ(fileBytes(aside[0]), original);

    // The empty session that follows saves without touching the kept file.
    ClipStore store;
    // The empty store writes a fresh file at the freed path.
    store.saveSessionImmediately();
    EXPECT_TRUE(QFileInfo::exists(ClipStore::sessionFilePath()));
    EXPECT_EQ(fileBytes(aside[0]), original);

    // Not JSON at all, twice in the same second: both kept.
    writeFile("{\"clips\": [");
    EXPECT_FALSE(ClipStore::readSessionFile().has_value());
    writeFile("[]");
    std::optional<UnreadableSession> problem;
    EXPECT_FALSE(ClipStore::readSessionFile(&problem).has_value());
    const QStringList kept = ClipStore::unreadableSessionFilePaths();
    // One earlier copy plus these two gives 3: two failures in the same second still get distinct
    // names.
    EXPECT_EQ(kept.size(), 3);
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(kept.contains(problem->keptAs)) << problem->keptAs.toStdString();
    EXPECT_EQ(fileBytes(problem->keptAs), QByteArray("[]"));
    // "[]" parses as JSON but is an array, hence this reason rather than a missing-key one.
    EXPECT_EQ(problem->reason, QStringLiteral("The file does not hold a session object."));

    // An empty file holds nothing to keep: no empty copy is put aside.
    writeFile("");
    problem.reset();
    EXPECT_FALSE(ClipStore::readSessionFile(&problem).has_value());
    ASSERT_TRUE(problem.has_value());
    // The problem is still reported, but with no kept path, and the kept list is unchanged.
    EXPECT_TRUE(problem->keptAs.isEmpty());
    EXPECT_EQ(ClipStore::unreadableSessionFilePaths(), kept);
    for (const QString &path : ClipStore::unreadableSessionFilePaths())
        EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
}

TEST_F(SessionFile, NonFiniteMediaFactsNeverMakeTheSessionUnwritableOrUnreadable)
{
    ClipStore store;
    Clip odd = clip("odd.mov", 3);
    // Neither NaN nor infinity can be written as a JSON number.
    odd.duration = std::numeric_limits<double>::quiet_NaN();
    odd.frameRate = -std::numeric_limits<double>::infinity();
    store.setClips({odd});
    store.saveSessionImmediately();
    EXPECT_FALSE(store.sessionSaveError().has_value());
    EXPECT_FALSE(fileBytes().contains("null"));
    const auto read = ClipStore::readSessionFile();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->second.size(), 1);
    // Both non-finite facts read back as 0.0, while the rating is kept.
    EXPECT_EQ(read->second[0].duration, 0.0);
    EXPECT_EQ(read->second[0].frameRate, 0.0);
    EXPECT_EQ(read->second[0].rating, 3);
}

TEST_F(SessionFile, NamesFromTheFileThatAreNotOneFileNameAreMadeSafe)
{
    QJsonObject o = validSession();
    QJsonArray clips;
    const QJsonObject model = o.value("clips").toArray()[0].toObject();
    // Two names with slashes, an empty one, "..", and a single name with a colon and a space.
    for (const QString &name : {QStringLiteral("../../escape.mov"), QStringLiteral("sub/dir.mov"), QString(), QStringLiteral(".."),
                                QStringLiteral("fine: yes.mov")}) {
        QJsonObject c = model;
        // A fresh id for each copy keeps the five clips distinct.
        c.insert("id", uuidText(QUuid::createUuid()));
        c.insert("filename", name);
        clips.append(c);
    }
    o.insert("clips", clips);
    writeFile(QJsonDocument(o).toJson());
    const auto read = ClipStore::readSessionFile();
    ASSERT_TRUE(read.has_value());
    const QStringList restored = names(read->second);
    for (const QString &name : restored)
        EXPECT_TRUE(FileName::isSinglePathComponent(name)) << name.toStdString();
    // Slashes become hyphens, so "../../escape.mov" turns into "..-..-escape.mov".
    EXPECT_EQ(restored[0], QStringLiteral("..-..-escape.mov"));
    EXPECT_EQ(restored[1], QStringLiteral("sub-dir.mov"));
    EXPECT_EQ(restored[2], QStringLiteral("a.mov")); // the file's own name
    // Neither an empty name nor ".." can be made into a name, so both come back as a.mov, like the
    // model clip.
    EXPECT_EQ(restored[3], QStringLiteral("a.mov"));
    EXPECT_EQ(restored[4], QStringLiteral("fine: yes.mov")); // already one name: untouched
}

TEST_F(SessionFile, ABurstOfEditsIsWrittenOnceAfterTheLastOne)
{
    ClipStore store;
    Clip a = clip("a.mov");
    store.setClips({a});
    QSignalSpy saved(&store, &ClipStore::sessionSaved);
    for (int rating : {1, 2, 3}) {
        // Each edit schedules the save again, and nothing is written while the edits keep coming.
        store.setRating(rating, a.id);
        EXPECT_TRUE(store.isSessionSaveScheduled());
        EXPECT_EQ(saved.count(), 0);
    }
    // The fixture removed the file, and no save has run yet.
    EXPECT_FALSE(QFileInfo::exists(ClipStore::sessionFilePath()));

    ASSERT_TRUE(saved.wait(30000));
    // No save waits any more, so none can follow.
    EXPECT_FALSE(store.isSessionSaveScheduled());
    // Waiting past a full save delay proves no second save follows the first.
    QTest::qWait(ClipStore::saveDelayMs + 300);
    EXPECT_EQ(saved.count(), 1);
    // The one write holds the last rating, 3.
    EXPECT_EQ(savedObject().value("clips").toArray()[0].toObject().value("rating").toInt(), 3);
}

TEST_F(SessionFile, AnImmediateSaveCancelsTheWaitingOne)
{
    ClipStore store;
    Clip a = clip("a.mov");
    store.setClips({a});
    QSignalSpy saved(&store, &ClipStore::sessionSaved);
    store.setRating(4, a.id);
    EXPECT_TRUE(store.isSessionSaveScheduled());
    store.saveSessionImmediately();
    // The immediate save runs at once, so the count is already 1 when it returns.
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(store.isSessionSaveScheduled());
    QTest::qWait(ClipStore::saveDelayMs + 300);
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(SessionFile, ClearingRemovesTheFileCancelsTheWaitingSaveAndIgnoresNoFile)
{
    ClipStore store;
    LogCapture log;
    // Clearing when there is no file logs nothing.
    store.clearSessionFile();
    EXPECT_TRUE(log.messages().isEmpty());

    store.saveSessionImmediately();
    ASSERT_TRUE(QFileInfo::exists(ClipStore::sessionFilePath()));
    QSignalSpy saved(&store, &ClipStore::sessionSaved);
    // Adding a tag schedules a save; the clear that follows must cancel it, or the wait below
    // would bring the file back.
    store.addCatalogTag("Rebound");
    store.clearSessionFile();
    EXPECT_FALSE(QFileInfo::exists(ClipStore::sessionFilePath()));
    QTest::qWait(ClipStore::saveDelayMs + 300);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(ClipStore::sessionFilePath()));
}

TEST_F(SessionFile, AFailedSaveIsLoggedAndShownAndTheNextSaveTriesAgain)
{
    // A folder in the file's place makes the atomic replacement fail, also
    // for a user who may write anywhere.
    const QString path = ClipStore::sessionFilePath();
    // mkpath makes a folder at the session path and a child folder inside it.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/blocker")));

    ClipStore store;
    store.setClips({clip("a.mov", 2)});
    LogCapture log;
    QSignalSpy errorChanged(&store, &ClipStore::sessionSaveErrorChanged);
    QSignalSpy saved(&store, &ClipStore::sessionSaved);
    store.saveSessionImmediately();
    ASSERT_TRUE(store.sessionSaveError().has_value());
    EXPECT_FALSE(store.sessionSaveError()->isEmpty());
    EXPECT_EQ(errorChanged.count(), 1);
    // No sessionSaved signal is sent for the failed save, but the error signal is sent once.
    EXPECT_EQ(saved.count(), 0);
    const QStringList errors = log.messagesOf(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    // The log line is the fixed prefix plus the same text the store keeps as its error.
    EXPECT_EQ(errors[0], QStringLiteral("Immediate session save failed: ") + *store.sessionSaveError());
    // The failed save leaves the clips in memory.
    EXPECT_EQ(store.clips().size(), 1);

    // With the folder gone, the same call succeeds and writes a file.
    QDir(path).removeRecursively();
    store.saveSessionImmediately();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(QFileInfo(path).isFile());
    // A later success does not clear the error: the window's alert does.
    EXPECT_TRUE(store.sessionSaveError().has_value());
}

TEST_F(SessionFile, NoSaveWritesWhileSavingIsHeldBack)
{
    writeFile(QJsonDocument(validSession()).toJson());
    const QByteArray before = fileBytes();

    ClipStore store;
    // While saving is held back, neither scheduled nor immediate saves write, so the file keeps
    // its earlier bytes.
    store.setSavingEnabled(false);
    store.setClips({clip("early.mov")});
    store.setRating(3, store.clips()[0].id);
    store.saveSessionImmediately();
    QTest::qWait(ClipStore::saveDelayMs + 300);
    EXPECT_EQ(fileBytes(), before);

    QSignalSpy saved(&store, &ClipStore::sessionSaved);
    // Turning saving back on writes the held edits by itself, with no further save call.
    store.setSavingEnabled(true);
    ASSERT_TRUE(saved.wait(30000));
    EXPECT_EQ(savedObject().value("clips").toArray()[0].toObject().value("filename").toString(), QStringLiteral("early.mov"));
}

TEST_F(SessionFile, ReadingWorksOffTheGuiThread)
{
    writeFile(QJsonDocument(validSession()).toJson());
    // readSessionFile is static and is run here on a thread-pool thread.
    QFuture<std::optional<std::pair<ClipStore::SessionData, QList<Clip>>>> future = QtConcurrent::run(
        [] { return ClipStore::readSessionFile(); });
    const auto read = future.result();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(names(read->second), QStringList{"a.mov"});
}

TEST_F(SessionFile, ReadingRemovesTheCopyOfASaveThatWasInterrupted)
{
    // A save killed between writing its temporary copy and renaming it.
    const QString folder = QFileInfo(ClipStore::sessionFilePath()).absolutePath();
    writeFile(QJsonDocument(validSession()).toJson());
    // Only the two names with a six-character suffix are the save's own; the three- and
    // five-character suffixes must survive.
    for (const QString &name :
         {QStringLiteral("session.json.Ab3dE9"), QStringLiteral(".session.json.x7Yz0Q"), QStringLiteral("session.json.bak"),
          QStringLiteral("session.json.Ab3dE"), QStringLiteral(".session.json.tmp")}) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    const auto read = ClipStore::readSessionFile();
    // The leftover copies do not stop the real file from being read.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->second.size(), 1);
    // Only the save's own temporary names are taken away; other files stay.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Sorted, so the comparison does not depend on the order the folder lists its files.
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral(".session.json.tmp"), QStringLiteral("session.json"), QStringLiteral("session.json.Ab3dE"),
                                 QStringLiteral("session.json.bak")}));
}
