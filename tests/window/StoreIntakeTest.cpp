/*
 * Tests how StoreIntake turns chosen or handed-over items into imports into a ClipStore. In the
 * first test the store asks for an import panel, and the intake shows the panel it was given and
 * starts one import for each folder or video file chosen. In the second test, items handed over at
 * launch go through the window's own intake. The loadingChanged and selectionChanged signals are
 * recorded to check that the store stays loading in one unbroken span and that the grid selects a
 * clip only after the last clip is in.
 */
#include "WindowTestSupport.h"

#include "grid/ClipGridView.h"
#include "library/ClipStore.h"
#include "support/ImportTakes.h"
#include "support/StoreWithEngines.h"
#include "support/TestMedia.h"
#include "window/ImportPanel.h"
#include "window/NotOpenedItems.h"
#include "window/StoreIntake.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records the message and button text the intake passes in and returns the preset answer; an empty
// answer acts as a cancelled panel.
class FakePanel : public ImportPanel
{
public:
    std::optional<QList<QUrl>> answer;
    QString message, prompt;
    std::optional<QList<QUrl>> run(const QString &m, const QString &p) override
    {
        message = m;
        prompt = p;
        return answer;
    }
};

} // namespace

TEST(Import, OpenPanelStartsOneImportPerFolderAndVideoFile)
{
    QTemporaryDir first, second, loose;
    // Two takes in one folder, one video in a second folder, and a video with an upper-case
    // extension next to a text file.
    makeTakes(first.path(), 2);
    TestMedia::copyTo(QStringLiteral("clip.mkv"), second.path(), QStringLiteral("other.mkv"));
    const QString file = TestMedia::copyTo(QStringLiteral("clip.mkv"), loose.path(), QStringLiteral("single.MKV"));
    QFile notes(loose.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    StoreWithEngines withEngines;
    ClipStore &store = withEngines.store;
    FakePanel panel;
    StoreIntake intake(store);
    // The panel must be set before the store asks for it.
    intake.setImportPanel(&panel);
    store.showImportPanel(); // cancelled: nothing happens
    EXPECT_EQ(panel.message, QStringLiteral("Select folders or video files to add"));
    EXPECT_EQ(panel.prompt, QStringLiteral("Add"));
    EXPECT_FALSE(store.isLoading());

    // A folder, a single file, a text file and a folder; the text file is skipped.
    panel.answer = QList<QUrl>{QUrl::fromLocalFile(first.path()), QUrl::fromLocalFile(file), QUrl::fromLocalFile(notes.fileName()),
                               QUrl::fromLocalFile(second.path())};
    store.showImportPanel();
    EXPECT_TRUE(store.isLoading());
    ASSERT_TRUE(waitUntilIdle(store));
    // Set once the items are sorted, off the window's thread.
    EXPECT_EQ(store.sourceFolderURL(), QUrl::fromLocalFile(second.path()));
    // 2 + 1 + 1 clips, and three undo entries, one for each item that was imported.
    EXPECT_EQ(store.clips().size(), 4);
    EXPECT_EQ(store.undoStack().size(), 3);
}

TEST(Import, HandedOverItemsKeepTheStoreLoadingWithoutABreakUntilTheirLastClipIsIn)
{
    // A window showing a session at its top, nothing selected.
    QTemporaryDir footage;
    TestWindow w;
    QList<Clip> clips;
    for (const QString &path : makeTakes(footage.filePath(QStringLiteral("session")), 3))
        clips << makeClip(path);
    w.store.setClips(clips);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.area().grid() && w.area().grid()->isVisible(); }));
    // Cleared so that the first selection after the hand-over can be detected.
    w.store.setSelectedClipIDs({});

    // A launch hands over a folder of two batches, a file that is no video
    // and a path that names nothing.
    const QString handed = footage.filePath(QStringLiteral("handed"));
    makeTakes(handed, 20);
    const QString notes = footage.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(touchFile(notes));
    const QString gone = footage.filePath(QStringLiteral("gone.mkv"));
    // Three clips already in the session plus twenty handed over: 23.
    const qsizetype total = clips.size() + 20;

    // Keeps only real changes of isLoading; signals that leave it unchanged are skipped, so one
    // unbroken loading span reads false, true, false.
    QList<bool> loading{w.store.isLoading()};
    qsizetype clipsWhenLoadingEnded = -1, clipsWhenSelected = -1;
    QObject::connect(&w.store, &ClipStore::loadingChanged, [&] {
        if (loading.last() == w.store.isLoading())
            return;
        loading.append(w.store.isLoading());
        if (!w.store.isLoading())
            clipsWhenLoadingEnded = w.store.clips().size();
    });
    // Records the clip count at the first non-empty selection.
    QObject::connect(&w.store, &ClipStore::selectionChanged, [&] {
        if (clipsWhenSelected < 0 && !w.store.selectedClipIDs().isEmpty())
            clipsWhenSelected = w.store.clips().size();
    });
    QList<NotOpenedItem> notOpened;
    // The callback gathers the items that could not be opened, with the reason for each.
    w.view->intake().importLaunchedItems({QUrl::fromLocalFile(handed), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(gone)},
                                         [&](const QList<NotOpenedItem> &items) { notOpened += items; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.store.clips().size() == total && !w.store.isLoading(); }, 60000));

    EXPECT_EQ(loading, (QList<bool>{false, true, false}));
    EXPECT_EQ(clipsWhenLoadingEnded, total);
    // The grid's first-clip selection comes when the hand-over ends, not as it starts.
    EXPECT_EQ(clipsWhenSelected, total);
    // Named with why, as before the imports ran.
    EXPECT_EQ(notOpened, (QList<NotOpenedItem>{{notes, NotOpenedItems::notAVideoFile()}, {gone, NotOpenedItems::noSuchItem()}}));
}
