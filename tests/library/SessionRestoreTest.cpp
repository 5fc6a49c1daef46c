/*
 * Tests restoring the clip store from its session file at launch, and starting a new session.
 * Before each test the fixture removes the session file and creates its folder. Its helpers write
 * a JSON session, read back the raw bytes and build session data from clips. restore() calls
 * restoreSessionAtLaunch and runs the event loop until the callback has answered. For a restored
 * session it also waits until the importer reports its availability check. Each test then checks
 * the store's clips, tags, view settings and undo state, and what a later save writes to the same
 * file.
 */
#include "StoreTestSupport.h"
#include "library/ClipImporter.h"
#include "support/TestMedia.h"
#include "markers/MarkerDetector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace StoreTest;

namespace {

// The naming function passed to restoreSessionAtLaunch: a count of 1 gives "Banger" and 3 gives
// "Banger x3". The first test expects old flags to become exactly these tag names.
QString markerTagName(qint64 hands)
{
    return hands == 1 ? QStringLiteral("Banger") : QStringLiteral("Banger x%1").arg(hands);
}

class SessionRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts without a session file, so a file left by an earlier test is never
        // restored by accident.
        QFile::remove(ClipStore::sessionFilePath());
        // The folder is created so that writeSession's open can succeed even on a fresh home
        // folder.
        QDir().mkpath(QFileInfo(ClipStore::sessionFilePath()).absolutePath());
    }

    // A failed ASSERT_TRUE here returns only from this void helper. The test is marked failed but
    // keeps running.
    static void writeSession(const QJsonObject &object)
    {
        QFile f(ClipStore::sessionFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    static QByteArray sessionBytes()
    {
        QFile f(ClipStore::sessionFilePath());
        // Gives an empty array when the file is missing, so tests can compare contents without
        // checking that the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Fixed settings the tests check after a restore: two catalog tags, the organization as the
    // string the file holds, and four columns.
    static ClipStore::SessionData session(const QList<Clip> &clips)
    {
        ClipStore::SessionData data;
        data.clips = clips;
        data.availableTags = {QStringLiteral("Dunk"), QStringLiteral("Three")};
        data.folderOrganization = QStringLiteral("By Rating");
        data.gridColumns = 4;
        data.savedAt = QDateTime::currentDateTimeUtc();
        return data;
    }
    // Restores and waits for the answer and, for a restored session, for
    // the check of which files are there.
    static std::optional<bool> restore(ClipStore &store)
    {
        std::optional<bool> result;
        bool checked = false;
        // Connected before the restore starts, so an availabilityRefreshed signal sent during
        // restoreSessionAtLaunch is not missed.
        const QMetaObject::Connection check = QObject::connect(store.importer(), &ClipImporter::availabilityRefreshed,
                                                               [&checked] { checked = true; });
        store.restoreSessionAtLaunch(markerTagName, [&](bool restored) { result = restored; });
        // When the answer is false nothing is checked, so the wait ends on the answer alone.
        // Otherwise it also needs the availability signal. It gives up after 30 seconds.
        if (!QTest::qWaitFor([&] { return result.has_value() && (checked || !*result); }, 30000))
            ADD_FAILURE() << "the restore never ended";
        // The lambda holds a reference to the local checked flag, so a later signal must not reach
        // it after this function returns.
        QObject::disconnect(check);
        // Empty when the callback never ran, so the callers' ASSERT_EQ against true or false
        // fails.
        return result;
    }
};

} // namespace

TEST_F(SessionRestore, AppliesTheSavedSessionAndTurnsOldSpecialFlagsIntoTags)
{
    QTemporaryDir dir;
    // Only clip.mov is really copied into the folder, so it alone should come back as not missing.
    const QString onDisk = TestMedia::copyTo(QStringLiteral("clip.mkv"), dir.path());
    Clip present = clip(QStringLiteral("clip.mkv"), 3, {QStringLiteral("Dunk")});
    present.url = QUrl::fromLocalFile(onDisk);
    present.markerFlag = MarkerFlag::marker();
    Clip good = clip(QStringLiteral("good.mov"));
    Clip twice = clip(QStringLiteral("twice.mov"), 0, {QStringLiteral("Banger x2")});
    Clip very = clip(QStringLiteral("very.mov"));
    Clip stack = clip(QStringLiteral("stack.mov"));
    stack.markerFlag = MarkerFlag::special(3);

    QJsonObject object = session({present, good, twice, very, stack}).toJson();
    // Flags as older versions wrote them.
    QJsonArray clips = object.value(QStringLiteral("clips")).toArray();
    // Indexes follow the clips passed to session(). present and stack keep their current flags.
    // good gets "good", which should become "Banger". twice and very get "verySpecial", which
    // should become "Banger x2". stack's special(3) should become "Banger x3".
    const char *oldFlags[] = {nullptr, "good", "verySpecial", "verySpecial", nullptr};
    for (int i = 0; i < clips.size(); ++i) {
        if (!oldFlags[i])
            continue;
        QJsonObject c = clips[i].toObject();
        c.insert(QStringLiteral("markerFlag"), QString::fromLatin1(oldFlags[i]));
        clips[i] = c;
    }
    object.insert(QStringLiteral("clips"), clips);
    // The source folder is the temporary folder, which holds clip.mov but not good.mov.
    object.insert(QStringLiteral("sourceFolderURL"), QUrl::fromLocalFile(dir.path()).toString());
    writeSession(object);

    ClipStore store;
    // A setting and an undo entry made before the restore. The test expects the saved organization
    // to replace byTag and the undo stack to end up empty.
    store.setFolderOrganization(FolderOrganization::byTag);
    store.registerUndo(UndoAction::setTagCatalog({}, {}));
    ASSERT_EQ(restore(store), true);

    ASSERT_EQ(store.clips().size(), 5);
    const QList<Clip> &restored = store.clips();
    EXPECT_EQ(restored[0].markerFlag, MarkerFlag::marker()) << "marker flags stay";
    EXPECT_EQ(restored[0].tags, QStringList{QStringLiteral("Dunk")});
    EXPECT_FALSE(restored[0].isMissing);
    EXPECT_EQ(restored[1].tags, QStringList{QStringLiteral("Banger")});
    EXPECT_FALSE(restored[1].markerFlag.has_value());
    EXPECT_EQ(restored[2].tags, QStringList{QStringLiteral("Banger x2")}) << "a tag already carried is not added twice";
    EXPECT_EQ(restored[3].tags, QStringList{QStringLiteral("Banger x2")});
    EXPECT_EQ(restored[4].tags, QStringList{QStringLiteral("Banger x3")});
    EXPECT_FALSE(restored[4].markerFlag.has_value());
    // good.mov was never copied into the folder, so the availability check marks it missing.
    EXPECT_TRUE(restored[1].isMissing);

    // The saved catalog keeps its order, and each new Banger tag follows in the order it first
    // appears in the clips.
    EXPECT_EQ(store.availableTags(), (QStringList{QStringLiteral("Dunk"), QStringLiteral("Three"), QStringLiteral("Banger"),
                                                  QStringLiteral("Banger x2"), QStringLiteral("Banger x3")}));
    EXPECT_EQ(store.folderOrganization(), FolderOrganization::byRating);
    EXPECT_EQ(store.gridColumns(), 4);
    EXPECT_EQ(store.sourceFolderURL(), QUrl::fromLocalFile(dir.path()));
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_EQ(store.loadedURLs().size(), 5);
    EXPECT_TRUE(store.loadedURLs().contains(QUrl::fromLocalFile(onDisk)));
    EXPECT_FALSE(store.isRestoringSession());
}

// A file written elsewhere may spell one tag two ways (a precomposed é, an e
// with a combining accent): they load as one tag and save composed.
TEST_F(SessionRestore, TwoSpellingsOfOneTagLoadAsOneTag)
{
    const QString composed = QStringLiteral("Caf\u00e9"), decomposed = QStringLiteral("Cafe\u0301");
    ClipStore::SessionData data = session({clip("a.mov", 0, {decomposed, composed, "Dunk"})});
    // The decomposed spelling comes first in the catalog. The expected catalog has the composed
    // form at that first position, with the duplicate dropped.
    data.availableTags = {decomposed, "Dunk", composed};
    writeSession(data.toJson());
    ClipStore store;
    ASSERT_EQ(restore(store), true);
    ASSERT_EQ(store.clips().size(), 1);
    EXPECT_EQ(store.clips()[0].tags, (QStringList{composed, "Dunk"}));
    EXPECT_EQ(store.availableTags(), (QStringList{composed, "Dunk"}));
    store.saveSessionImmediately();
    // Checks the raw UTF-8 bytes, so a decomposed spelling anywhere in the file would be found.
    EXPECT_TRUE(sessionBytes().contains(composed.toUtf8()));
    EXPECT_FALSE(sessionBytes().contains(decomposed.toUtf8()));
}

TEST_F(SessionRestore, KeepsUnknownOrganizationAndUnclampedColumnsAndCountsAnEmptySession)
{
    QJsonObject object = session({}).toJson();
    // An organization the store does not know: the test expects the value set before the restore
    // (byRating) to stay.
    object.insert(QStringLiteral("folderOrganization"), QStringLiteral("By Mood"));
    // Nine columns are expected back as they are, with no clamping.
    object.insert(QStringLiteral("gridColumns"), 9);
    writeSession(object);

    ClipStore store;
    store.setFolderOrganization(FolderOrganization::byRating);
    ASSERT_EQ(restore(store), true);
    EXPECT_TRUE(store.clips().isEmpty());
    EXPECT_EQ(store.folderOrganization(), FolderOrganization::byRating);
    EXPECT_EQ(store.gridColumns(), 9);
    // Even with no clips, the saved catalog replaces the built-in tags.
    EXPECT_EQ(store.availableTags(), (QStringList{QStringLiteral("Dunk"), QStringLiteral("Three")}));
}

TEST_F(SessionRestore, NothingToRestoreWithoutAReadableFile)
{
    ClipStore store;
    EXPECT_EQ(restore(store), false);
    // With no file the answer is false and the catalog stays the built-in list.
    EXPECT_EQ(store.availableTags(), ClipStore::builtInTags());

    QFile f(ClipStore::sessionFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A truncated JSON document: the restore must answer false and leave the store empty rather
    // than load part of it.
    f.write("{\"clips\": [");
    f.close();
    LogCapture log;
    ClipStore other;
    EXPECT_EQ(restore(other), false);
    EXPECT_TRUE(other.clips().isEmpty());
}

TEST_F(SessionRestore, NoSaveReplacesTheFileBeforeTheSavedSessionIsBack)
{
    writeSession(session({clip(QStringLiteral("a.mov"), 5), clip(QStringLiteral("b.mov")), clip(QStringLiteral("c.mov"))}).toJson());
    const QByteArray before = sessionBytes();

    ClipStore store;
    std::optional<bool> result;
    store.restoreSessionAtLaunch(markerTagName, [&](bool restored) { result = restored; });
    // The read runs after restoreSessionAtLaunch returns, so the store reports a restore in
    // progress at once.
    EXPECT_TRUE(store.isRestoringSession());
    // Quitting while the file is still being read: the save must not write
    // the still empty store over the user's session.
    store.saveSessionImmediately();
    // The bytes are compared whole, so even a rewrite of the same session would be caught.
    EXPECT_EQ(sessionBytes(), before);

    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(*result, true);
    EXPECT_EQ(store.clips().size(), 3);
    // Once the restore has answered, saving is allowed again and writes the three restored clips.
    store.saveSessionImmediately();
    const QJsonObject saved = QJsonDocument::fromJson(sessionBytes()).object();
    EXPECT_EQ(saved.value(QStringLiteral("clips")).toArray().size(), 3);
}

TEST_F(SessionRestore, NewSessionStartedDuringTheReadWins)
{
    writeSession(session({clip(QStringLiteral("a.mov"))}).toJson());
    ClipStore store;
    std::optional<bool> result;
    store.restoreSessionAtLaunch(markerTagName, [&](bool restored) { result = restored; });
    // Called while the file is still being read. The test expects the restore to answer false and
    // the new, empty session to stay.
    store.startNewSession({QStringLiteral("Fresh")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(*result, false);
    EXPECT_TRUE(store.clips().isEmpty());
    EXPECT_EQ(store.availableTags(), QStringList{QStringLiteral("Fresh")});
    // Starting a new session deletes the session file, even when a restore was under way.
    EXPECT_FALSE(QFileInfo::exists(ClipStore::sessionFilePath()));
}

TEST_F(SessionRestore, NewSessionEmptiesTheStoreAndRemovesTheFile)
{
    writeSession(session({clip(QStringLiteral("a.mov"))}).toJson());
    ClipStore store;
    ASSERT_EQ(restore(store), true);
    const QUuid clipID = store.clips()[0].id;
    store.setRating(4, clipID);
    store.setSelectedClipIDs({clipID});
    store.setClipToOpen(store.clips()[0]);
    store.setRenamingClipID(clipID);
    store.setHoveredClipID(clipID);
    store.setFilterRating(4);
    store.setHideUntouched(true);
    store.setSortOrder(SortOrder::duration);
    store.setGridColumns(5);
    store.setMarkerMetrics({{clipID, MarkerDetector::Metrics{}}});
    // Taken before the new session, to show that startNewSession replaces the generation id.
    const QUuid generation = store.sessionGeneration();

    // Expected to keep only " Lead and trail " and "Plain", without trimming. The empty, ".." and
    // "a/b" entries are dropped.
    store.startNewSession(
        {QStringLiteral(" Lead and trail "), QString(), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("Plain")});

    EXPECT_NE(store.sessionGeneration(), generation);
    EXPECT_EQ(store.availableTags(), (QStringList{QStringLiteral(" Lead and trail "), QStringLiteral("Plain")}));
    EXPECT_TRUE(store.clips().isEmpty());
    EXPECT_TRUE(store.loadedURLs().isEmpty());
    EXPECT_FALSE(store.sourceFolderURL().has_value());
    EXPECT_TRUE(store.selectedClipIDs().isEmpty());
    EXPECT_FALSE(store.clipToOpen().has_value());
    EXPECT_FALSE(store.renamingClipID().has_value());
    EXPECT_FALSE(store.hoveredClipID().has_value());
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.redoStack().isEmpty());
    EXPECT_FALSE(store.hasActiveFilters());
    EXPECT_TRUE(store.markerMetrics().isEmpty());
    // Sort order and column count are view choices, so they survive the new session, unlike clips,
    // selection, undo and filters.
    EXPECT_EQ(store.sortOrder(), SortOrder::duration) << "view choices stay";
    EXPECT_EQ(store.gridColumns(), 5);
    EXPECT_FALSE(store.isSessionSaveScheduled());
    EXPECT_FALSE(QFileInfo::exists(ClipStore::sessionFilePath()));

    // Quitting now writes an empty session with the new catalog.
    store.saveSessionImmediately();
    const QJsonObject saved = QJsonDocument::fromJson(sessionBytes()).object();
    EXPECT_TRUE(saved.value(QStringLiteral("clips")).toArray().isEmpty());
    // The two tags that startNewSession kept.
    EXPECT_EQ(saved.value(QStringLiteral("availableTags")).toArray().size(), 2);
}

TEST_F(SessionRestore, AClipWhoseIdIsTakenGetsAFreshOneAndIsKeptApart)
{
    Clip first = clip(QStringLiteral("first.mov"), 2);
    Clip copy = clip(QStringLiteral("copy.mov"), 5, {QStringLiteral("Dunk")});
    // copy and third both take first's id, so two clips clash with the first holder.
    copy.id = first.id;
    Clip third = clip(QStringLiteral("third.mov"));
    third.id = first.id;
    const Clip other = clip(QStringLiteral("other.mov"));
    writeSession(session({first, copy, other, third}).toJson());

    ClipStore store;
    // Captures the warnings the restore logs for each clash.
    LogCapture log;
    ASSERT_EQ(restore(store), true);
    ASSERT_EQ(store.clips().size(), 4);
    EXPECT_EQ(names(store.clips()), (QStringList{QStringLiteral("first.mov"), QStringLiteral("copy.mov"), QStringLiteral("other.mov"),
                                                 QStringLiteral("third.mov")}));
    // The first holder and clips of ids of their own keep theirs.
    EXPECT_EQ(store.clips()[0].id, first.id);
    EXPECT_EQ(store.clips()[2].id, other.id);
    QSet<QUuid> ids;
    for (const Clip &c : store.clips())
        ids.insert(c.id);
    EXPECT_EQ(ids.size(), 4);
    // Everything but the identity is kept.
    EXPECT_EQ(byName(store, QStringLiteral("copy.mov")).rating, 5);
    EXPECT_EQ(byName(store, QStringLiteral("copy.mov")).tags, QStringList{QStringLiteral("Dunk")});
    const QStringList warnings = log.messagesOf(QtWarningMsg);
    // One warning per clash. It names the clip and shows the shared id in upper case without
    // braces.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("copy.mov")));
    EXPECT_TRUE(warnings[0].contains(first.id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("third.mov")));

    // Removing one card takes only that clip, and undo and redo touch only it.
    store.removeClip(first.id);
    EXPECT_EQ(names(store.clips()), (QStringList{QStringLiteral("copy.mov"), QStringLiteral("other.mov"), QStringLiteral("third.mov")}));
    store.undo();
    EXPECT_EQ(store.clips().size(), 4);
    EXPECT_EQ(store.clips()[0].filename, QStringLiteral("first.mov"));
    store.redo();
    EXPECT_EQ(names(store.clips()), (QStringList{QStringLiteral("copy.mov"), QStringLiteral("other.mov"), QStringLiteral("third.mov")}));

    // The next save writes every clip with an id of its own.
    store.saveSessionImmediately();
    const QJsonArray saved = QJsonDocument::fromJson(sessionBytes()).object().value(QStringLiteral("clips")).toArray();
    // Three clips remain after the removal, and the test expects each saved id to be distinct.
    ASSERT_EQ(saved.size(), 3);
    QSet<QString> savedIds;
    for (const QJsonValue &value : saved)
        savedIds.insert(value.toObject().value(QStringLiteral("id")).toString());
    EXPECT_EQ(savedIds.size(), 3);
}
