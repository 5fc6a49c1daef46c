/*
 * Tests three of the window's sheets: keyboard shortcuts, offline files and session tags. Each
 * test builds a TestWindow, fills its store with clips, and opens the sheet the way a user would:
 * through a notification, the status bar's button, the toolbar's action or the view's flag. It
 * then checks the sheet's layout and labels and drives it with clicks and keys. Each result is
 * read back from both the sheet and the store, and a closed sheet shows as the view's flag turning
 * false and the sheets accessor returning null. The helpers make files of exact sizes, retype
 * fields key by key so the sheet's own validation runs, and open or read the tags sheet.
 */
#include "WindowTestSupport.h"

#include "window/AppNotifier.h"
#include "window/GridAreaView.h"
#include "window/KeyboardShortcutsView.h"
#include "window/MainToolbar.h"
#include "window/MissingMediaView.h"
#include "window/OfflineStatusBar.h"
#include "window/PathLabel.h"
#include "window/SessionActionsButton.h"
#include "window/SessionTagRow.h"
#include "window/SessionTagsView.h"
#include "window/SymbolButton.h"
#include "window/WindowSheets.h"
#include "support/Children.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Writes count bytes of 'x', so that files of 1000 and 999 bytes differ only in size, the one
// property the offline sheet's size check compares.
bool writeBytes(const QString &path, int count)
{
    // Open failure returns false before any write, so callers wrap the call in ASSERT_TRUE and
    // stop on a file that could not be made.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // QIODevice::write returns -1 on error, so this one comparison catches both a failed write and
    // a short one.
    return f.write(QByteArray(count, 'x')) == count;
}

// Replaces a field's text as the user does: select all, type.
void retype(QLineEdit *field, const QString &text)
{
    // Focus and select-all make the typed keys replace the whole text, as a user's selection
    // would, so the field's edit handlers see real edits rather than a setText.
    field->setFocus();
    field->selectAll();
    // Typing an empty string would send no key and leave the old text selected; one Backspace
    // deletes the selection instead, leaving the field empty.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

SessionTagsView *openTagsSheet(TestWindow &w)
{
    // Triggers the same action the toolbar's session menu offers, so the test covers the path from
    // the action to the sheet and not just the view's flag.
    w.view->toolbar()->sessionActions()->manageTagsAction()->trigger();
    SessionTagsView *sheet = w.view->sheets()->sessionTags();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void; callers ASSERT on the returned pointer.
    EXPECT_NE(sheet, nullptr);
    if (sheet) {
        // Waits up to two seconds, since the sheet may become visible only after the event loop
        // runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 2000));
    }
    return sheet;
}

// Keeps the sheet's row order, so equality checks on the result test the order of the rows, not
// only which tags they hold.
QStringList rowTags(const SessionTagsView *sheet)
{
    QStringList tags;
    for (const SessionTagRow *row : sheet->rows())
        tags.append(row->tag());
    return tags;
}

} // namespace

// ---- Keyboard shortcuts ---------------------------------------------------------

TEST(KeyboardShortcutsSheet, OpensFromTheHelpNotificationWithTheThreeSectionsInLinuxKeys)
{
    TestWindow w;
    // The sheet exists as soon as the notification is posted, so the pointer is checked before any
    // wait and only visibility is polled.
    AppNotifier::instance().postShowKeyboardShortcuts();
    KeyboardShortcutsView *sheet = w.view->sheets()->keyboardShortcuts();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 2000));
    // Either application or window modality passes; the test only requires that the sheet blocks
    // the window.
    EXPECT_TRUE(sheet->isModal() || sheet->windowModality() == Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(460, 520));
    // A second request while it is open changes nothing.
    AppNotifier::instance().postShowKeyboardShortcuts();
    // A second post while the sheet is open leaves the same instance in place rather than stacking
    // another.
    EXPECT_EQ(w.view->sheets()->keyboardShortcuts(), sheet);

    QStringList titles;
    for (const QLabel *title : sheet->sectionTitles())
        titles.append(title->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Grid"), QStringLiteral("Player"), QStringLiteral("App")}));
    const auto rows = sheet->rows();
    // Three sections, Grid, Player and App, with 9, 12 and 3 rows; each row pairs a key label
    // (first) with an action label (second).
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].size(), 9);
    EXPECT_EQ(rows[1].size(), 12);
    EXPECT_EQ(rows[2].size(), 3);
    EXPECT_EQ(rows[0][0].first->text(), QStringLiteral("1\u20135"));
    EXPECT_EQ(rows[0][6].first->text(), QStringLiteral("Ctrl+Click"));
    EXPECT_EQ(rows[0][7].first->text(), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(rows[1][0].first->text(), QStringLiteral("Space"));
    EXPECT_EQ(rows[1][8].first->text(), QStringLiteral("\u2190 \u2192"));
    EXPECT_EQ(rows[1][11].second->text(), QStringLiteral("Close player"));
    EXPECT_EQ(rows[2][0].first->text(), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(rows[2][1].first->text(), QStringLiteral("Ctrl+Shift+Z"));
    EXPECT_EQ(rows[2][2].first->text(), QStringLiteral("Ctrl+?"));

    // Every action starts at the same place; the key column stays 160 wide.
    const int actionX = rows[1][1].second->mapTo(sheet, QPoint()).x();
    EXPECT_EQ(rows[2][0].second->mapTo(sheet, QPoint()).x(), actionX);
    EXPECT_EQ(rows[0][0].first->width(), 160);
    EXPECT_EQ(sheet->closeButton()->accessibleName(), QStringLiteral("Close"));

    // Return closes it and the flag follows.
    QTest::keyClick(sheet, Qt::Key_Return);
    // Return closes the sheet and the view's flag follows; then the same close is checked again
    // through the close button after reopening by the flag.
    EXPECT_FALSE(w.view->showKeyboardShortcuts());
    EXPECT_EQ(w.view->sheets()->keyboardShortcuts(), nullptr);

    w.view->setShowKeyboardShortcuts(true);
    sheet = w.view->sheets()->keyboardShortcuts();
    ASSERT_NE(sheet, nullptr);
    click(sheet->closeButton());
    EXPECT_FALSE(w.view->showKeyboardShortcuts());
}

// ---- Offline files --------------------------------------------------------------

TEST(OfflineSheet, ListsOfflineClipsAndRelinksThemWithTheStoresRefusals)
{
    QTemporaryDir root;
    const QString present = root.filePath(QStringLiteral("b.mov"));
    ASSERT_TRUE(writeBytes(present, 1000));
    // One byte shorter than the original, so choosing it exercises the size refusal.
    const QString wrongSize = root.filePath(QStringLiteral("other.mov"));
    ASSERT_TRUE(writeBytes(wrongSize, 999));
    // The clip's real file sits in a subfolder, while the clip points at root/a.mov, which is
    // never created, so the clip is missing from the start.
    const QString original = root.filePath(QStringLiteral("moved/a.mov"));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("moved"))));
    ASSERT_TRUE(writeBytes(original, 1000));

    TestWindow w;
    // A missing clip with rating 4 and one tag; the rating is checked after relinking to show the
    // review travels with the new file.
    Clip gone = makeClip(root.filePath(QStringLiteral("a.mov")), true, 4);
    gone.tags = {QStringLiteral("Dunk")};
    const Clip there = makeClip(present);
    w.store.setClips({gone, there});
    // Opening through the status bar's locate button also sets the view's flag, checked next.
    click(w.view->gridArea()->statusBar()->locateButton());
    ASSERT_TRUE(w.view->showMissingMedia());
    MissingMediaView *sheet = w.view->sheets()->missingMedia();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 2000));
    EXPECT_EQ(sheet->size(), QSize(580, 400));
    // The all-available message stays hidden while any offline row is listed.
    EXPECT_FALSE(child<QWidget>(sheet, "allAvailable")->isVisible());
    ASSERT_EQ(sheet->rows().size(), 1);
    EXPECT_EQ(sheet->rows()[0]->findChild<QLabel *>(QStringLiteral("filename"))->text(), QStringLiteral("a.mov"));
    EXPECT_EQ(sheet->rows()[0]->findChild<PathLabel *>(QStringLiteral("path"))->path(), gone.url.toLocalFile());
    EXPECT_EQ(MissingMediaView::locateButtonOf(sheet->rows()[0])->text(), QStringLiteral("Locate\u2026"));
    EXPECT_FALSE(child<QLabel>(sheet, "locateError")->isVisible());

    // The panel's result is read through this variable at each click, so the test can change the
    // answer between clicks; an empty optional acts as a cancelled panel.
    std::optional<QUrl> answer = QUrl::fromLocalFile(wrongSize);
    QString asked;
    sheet->setLocatePanel([&](QWidget *, const QString &message, const QUrl &) {
        asked = message;
        return answer;
    });
    const QString sizeMessage = QStringLiteral(
        "This file has a different size from the original. Choose the original clip to preserve your review.");
    // First attempt with the 999-byte file: refused with the size message, and the row stays.
    click(MissingMediaView::locateButtonOf(sheet->rows()[0]));
    EXPECT_EQ(asked, QStringLiteral("Locate the original file for a.mov"));
    EXPECT_EQ(sheet->locateError(), sizeMessage);
    ASSERT_TRUE(child<QLabel>(sheet, "locateError")->isVisible());
    EXPECT_EQ(child<QLabel>(sheet, "locateError")->text(), sizeMessage);
    EXPECT_EQ(sheet->rows().size(), 1);

    // Cancelling keeps the earlier message.
    answer.reset();
    // A cancelled panel leaves the earlier error in place rather than clearing it.
    click(MissingMediaView::locateButtonOf(sheet->rows()[0]));
    EXPECT_EQ(sheet->locateError(), sizeMessage);

    // A file another clip uses: the invalid-name refusal.
    answer = QUrl::fromLocalFile(present);
    // b.mov already belongs to the other clip, so the store refuses with the invalid-file-name
    // error and the clip stays missing.
    click(MissingMediaView::locateButtonOf(sheet->rows()[0]));
    EXPECT_EQ(child<QLabel>(sheet, "locateError")->text(), DomainError::invalidFileName().localizedDescription);
    EXPECT_TRUE(w.store.clips().first().isMissing);

    // The original: relinked with its decisions; the message and the row go.
    answer = QUrl::fromLocalFile(original);
    // Same size as the original, so the relink is taken: the error clears, the clip keeps its
    // filename and rating, and the only row goes.
    click(MissingMediaView::locateButtonOf(sheet->rows()[0]));
    EXPECT_FALSE(sheet->locateError().has_value());
    EXPECT_FALSE(child<QLabel>(sheet, "locateError")->isVisible());
    const Clip relinked = w.store.clips().first();
    EXPECT_FALSE(relinked.isMissing);
    EXPECT_EQ(relinked.url, QUrl::fromLocalFile(original));
    EXPECT_EQ(relinked.filename, QStringLiteral("a.mov"));
    EXPECT_EQ(relinked.rating, 4);
    EXPECT_TRUE(sheet->rows().isEmpty());
    EXPECT_TRUE(child<QWidget>(sheet, "allAvailable")->isVisible());
    // The sheet stays open until "Done".
    EXPECT_TRUE(sheet->isVisible());
    click(sheet->doneButton());
    EXPECT_FALSE(w.view->showMissingMedia());
}

TEST(OfflineSheet, CheckAgainFindsReconnectedFilesAndNamesShowAsText)
{
    QTemporaryDir root;
    TestWindow w;
    // The name holds markup, to check it is shown as plain text and not rendered.
    const QString markup = root.filePath(QStringLiteral("<b>Goal.mov"));
    // 300 'x' characters with those at index 100 and 200 made slashes give three folder-free
    // segments of 100, 99 and 99 characters, long enough that the path label must wrap and
    // truncate.
    const QString longPath = root.filePath(
        QString(300, QLatin1Char('x')).replace(100, 1, QLatin1Char('/')).replace(200, 1, QLatin1Char('/')) + QStringLiteral(".mov"));
    // Both clips are missing, so the sheet lists two rows in this order.
    w.store.setClips({makeClip(markup, true), makeClip(longPath, true)});
    w.view->setShowMissingMedia(true);
    MissingMediaView *sheet = w.view->sheets()->missingMedia();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 2000));
    ASSERT_EQ(sheet->rows().size(), 2);
    QLabel *name = sheet->rows()[0]->findChild<QLabel *>(QStringLiteral("filename"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), QStringLiteral("<b>Goal.mov"));
    // A long path wraps to at most two lines.
    const QStringList lines = sheet->rows()[1]->findChild<PathLabel *>(QStringLiteral("path"))->visibleLines();
    // Together with the next check this pins the label to exactly two lines, the last ending in an
    // ellipsis because the path did not fit.
    EXPECT_GE(lines.size(), 2);
    EXPECT_LE(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));

    // Creating the first file and pressing Check Again should drop just its row; the wait allows
    // for the check finishing later, off the window's thread.
    ASSERT_TRUE(touchFile(markup));
    click(child<QPushButton>(sheet, "checkAgainButton"));
    // The files are looked at off the window's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->rows().size() == 1; }, 10000));
    // The long path's two parent folders must exist before the file can be touched.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(longPath).absolutePath()));
    ASSERT_TRUE(touchFile(longPath));
    click(child<QPushButton>(sheet, "checkAgainButton"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->rows().isEmpty(); }, 10000));
    EXPECT_TRUE(child<QWidget>(sheet, "allAvailable")->isVisible());
    // Escape closes it like "Done".
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(w.view->showMissingMedia());
}

// ---- Session tags -----------------------------------------------------------------

TEST(SessionTagsSheet, RenamingOntoAnExistingTagMergesAndUnchangedOrInvalidNamesCannotBeSaved)
{
    TestWindow w;
    // Clip a carries a catalog tag, a tag outside the catalog and Dunk, so a merge of Dunk into
    // Three can be checked against a clip that already has Three.
    const Clip both = taggedClip(QStringLiteral("a.mov"), 0, {QStringLiteral("Three"), QStringLiteral("Crowd"), QStringLiteral("Dunk")});
    w.store.setClips({both, taggedClip(QStringLiteral("b.mov"), 0, {QStringLiteral("Dunk")})});
    w.store.setAvailableTags({QStringLiteral("Dunk"), QStringLiteral("Three")});
    SessionTagsView *sheet = openTagsSheet(w);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->size(), QSize(560, 480));
    // The catalog, then the tags clips carry beyond it.
    EXPECT_EQ(rowTags(sheet), (QStringList{QStringLiteral("Dunk"), QStringLiteral("Three"), QStringLiteral("Crowd")}));
    EXPECT_EQ(child<QPushButton>(sheet->rowFor(QStringLiteral("Dunk")), "renameButton")->text(), QStringLiteral("Rename\u2026"));
    EXPECT_EQ(sheet->rowFor(QStringLiteral("Dunk"))->warning(), nullptr);

    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Dunk")), "renameButton"));
    SessionTagRow *row = sheet->rowFor(QStringLiteral("Dunk"));
    ASSERT_TRUE(row->isEditing());
    EXPECT_EQ(child<QLineEdit>(row, "tagNameField")->text(), QStringLiteral("Dunk"));
    EXPECT_EQ(child<QLineEdit>(row, "tagNameField")->placeholderText(), QStringLiteral("Tag name"));
    EXPECT_EQ(child<QPushButton>(row, "confirmButton")->text(), QStringLiteral("Save"));
    // Save starts disabled because the field still holds the unchanged name.
    EXPECT_FALSE(child<QPushButton>(row, "confirmButton")->isEnabled());

    // Whitespace only, a dot, two dots, and names with a slash, colon or backslash are all invalid
    // tag names.
    for (const QString &bad : {QStringLiteral("   "), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("a:b"), QStringLiteral("a\\b")}) {
        retype(child<QLineEdit>(row, "tagNameField"), bad);
        EXPECT_FALSE(child<QPushButton>(row, "confirmButton")->isEnabled()) << bad.toStdString();
        // Return still asks the store, which refuses: the row stays open.
        QTest::keyClick(child<QLineEdit>(row, "tagNameField"), Qt::Key_Return);
        ASSERT_TRUE(sheet->editingTag().has_value());
        row = sheet->rowFor(QStringLiteral("Dunk"));
        ASSERT_TRUE(row->isEditing());
    }
    EXPECT_TRUE(sheet->isVisible());

    retype(child<QLineEdit>(row, "tagNameField"), QStringLiteral("Three"));
    // Typing a name that already exists turns the button's title to Merge and enables it.
    EXPECT_EQ(child<QPushButton>(row, "confirmButton")->text(), QStringLiteral("Merge"));
    EXPECT_TRUE(child<QPushButton>(row, "confirmButton")->isEnabled());
    // Starting to rename another tag closes this row.
    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Crowd")), "renameButton"));
    EXPECT_FALSE(sheet->rowFor(QStringLiteral("Dunk"))->isEditing());
    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Crowd")), "cancelButton"));
    EXPECT_FALSE(sheet->editingTag().has_value());

    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Dunk")), "renameButton"));
    row = sheet->rowFor(QStringLiteral("Dunk"));
    retype(child<QLineEdit>(row, "tagNameField"), QStringLiteral("Three"));
    click(child<QPushButton>(row, "confirmButton"));
    EXPECT_FALSE(sheet->editingTag().has_value());
    // After merging, Dunk's row is gone; clip a had Three, Crowd, Dunk and keeps a single Three at
    // its earlier place, while clip b's Dunk becomes Three.
    EXPECT_EQ(rowTags(sheet), (QStringList{QStringLiteral("Three"), QStringLiteral("Crowd")}));
    // One copy, at the earlier position.
    EXPECT_EQ(w.store.clips().first().tags, (QStringList{QStringLiteral("Three"), QStringLiteral("Crowd")}));
    EXPECT_EQ(w.store.clips().last().tags, QStringList{QStringLiteral("Three")});
    EXPECT_EQ(w.store.undoTitle(), QStringLiteral("Undo Rename 'Dunk' to 'Three'"));

    // Spaces around the same name: "Save" is offered, the store refuses.
    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Three")), "renameButton"));
    row = sheet->rowFor(QStringLiteral("Three"));
    // With spaces the text differs from the name, so Save is enabled, but the store refuses the
    // trimmed equal name and the field keeps the raw text.
    retype(child<QLineEdit>(row, "tagNameField"), QStringLiteral(" Three "));
    EXPECT_EQ(child<QPushButton>(row, "confirmButton")->text(), QStringLiteral("Save"));
    EXPECT_TRUE(child<QPushButton>(row, "confirmButton")->isEnabled());
    click(child<QPushButton>(row, "confirmButton"));
    EXPECT_TRUE(sheet->rowFor(QStringLiteral("Three"))->isEditing());
    EXPECT_EQ(sheet->name(), QStringLiteral(" Three "));

    // A name spelled with a combining accent is the tag with the precomposed
    // letter: renaming onto it merges, and onto its own other spelling is no change.
    const QString composed = QStringLiteral("Caf\u00e9"), decomposed = QStringLiteral("Cafe\u0301");
    // The decomposed spelling matches the composed tag already in the list, so renaming Three onto
    // it is a merge, while renaming the composed tag onto it is no change and cannot be confirmed.
    EXPECT_EQ(SessionTagsView::confirmTitle(QStringLiteral("Three"), decomposed, {composed, QStringLiteral("Three")}),
              QStringLiteral("Merge"));
    EXPECT_EQ(SessionTagsView::confirmTitle(composed, decomposed, {composed, QStringLiteral("Three")}), QStringLiteral("Save"));
    EXPECT_FALSE(SessionTagsView::canConfirm(composed, decomposed));
}

TEST(SessionTagsSheet, TagsThatCannotBeFoldersAreMarkedAndCanBeRenamedOrMergedAway)
{
    TestWindow w;
    // A slash, a lone dot and a trailing tab each make a tag that cannot be a folder name; Dunk is
    // a valid catalog tag.
    w.store.setClips({taggedClip(QStringLiteral("a.mov"), 0, {QStringLiteral("Day/Night")}),
                      taggedClip(QStringLiteral("b.mov"), 0, {QStringLiteral(".")}),
                      taggedClip(QStringLiteral("c.mov"), 0, {QStringLiteral("Goal\t"), QStringLiteral("Dunk")})});
    w.store.setAvailableTags({QStringLiteral("Dunk")});
    SessionTagsView *sheet = openTagsSheet(w);
    ASSERT_NE(sheet, nullptr);
    for (const QString &tag : {QStringLiteral("Day/Night"), QStringLiteral("."), QStringLiteral("Goal\t")}) {
        SessionTagRow *row = sheet->rowFor(tag);
        ASSERT_NE(row, nullptr) << tag.toStdString();
        ASSERT_NE(row->warning(), nullptr) << tag.toStdString();
        EXPECT_EQ(row->warning()->toolTip(), QStringLiteral("Rename this tag before exporting by tag."));
    }
    EXPECT_EQ(sheet->rowFor(QStringLiteral("Dunk"))->warning(), nullptr);

    // Renamed to a folder-safe name.
    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Day/Night")), "renameButton"));
    retype(child<QLineEdit>(sheet->rowFor(QStringLiteral("Day/Night")), "tagNameField"), QStringLiteral("Day-Night"));
    QTest::keyClick(child<QLineEdit>(sheet->rowFor(QStringLiteral("Day/Night")), "tagNameField"), Qt::Key_Return);
    // Confirmed with Return, the valid new name replaces the old on the clip.
    EXPECT_EQ(w.store.clips()[0].tags, QStringList{QStringLiteral("Day-Night")});
    // Merged into an existing tag.
    click(child<QPushButton>(sheet->rowFor(QStringLiteral(".")), "renameButton"));
    retype(child<QLineEdit>(sheet->rowFor(QStringLiteral(".")), "tagNameField"), QStringLiteral("Dunk"));
    EXPECT_EQ(child<QPushButton>(sheet->rowFor(QStringLiteral(".")), "confirmButton")->text(), QStringLiteral("Merge"));
    click(child<QPushButton>(sheet->rowFor(QStringLiteral(".")), "confirmButton"));
    // Merging the dot tag into Dunk leaves clip b with Dunk alone.
    EXPECT_EQ(w.store.clips()[1].tags, QStringList{QStringLiteral("Dunk")});
    // A stray control character after the name: renamed to the bare name.
    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Goal\t")), "renameButton"));
    retype(child<QLineEdit>(sheet->rowFor(QStringLiteral("Goal\t")), "tagNameField"), QStringLiteral("Goal"));
    EXPECT_TRUE(child<QPushButton>(sheet->rowFor(QStringLiteral("Goal\t")), "confirmButton")->isEnabled());
    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Goal\t")), "confirmButton"));
    // The tab-suffixed tag renamed to its bare name keeps its place before Dunk; after the three
    // fixes no row has a warning.
    EXPECT_EQ(w.store.clips()[2].tags, (QStringList{QStringLiteral("Goal"), QStringLiteral("Dunk")}));
    for (const SessionTagRow *row : sheet->rows())
        EXPECT_EQ(row->warning(), nullptr) << row->tag().toStdString();

    // Every other way in keeps the rule: no invalid new name is taken.
    click(child<QPushButton>(sheet->rowFor(QStringLiteral("Dunk")), "renameButton"));
    // Return in a rename row with an invalid name does not add the name to any clip.
    retype(child<QLineEdit>(sheet->rowFor(QStringLiteral("Dunk")), "tagNameField"), QStringLiteral("A/B"));
    QTest::keyClick(child<QLineEdit>(sheet->rowFor(QStringLiteral("Dunk")), "tagNameField"), Qt::Key_Return);
    EXPECT_FALSE(w.store.allTags().contains(QStringLiteral("A/B")));
    // The new-tag field follows the same rule: the button is disabled, Return is refused, and the
    // typed text stays for correcting.
    retype(sheet->newTagField(), QStringLiteral("x:y"));
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    QTest::keyClick(sheet->newTagField(), Qt::Key_Return);
    EXPECT_FALSE(w.store.availableTags().contains(QStringLiteral("x:y")));
    EXPECT_EQ(sheet->newName(), QStringLiteral("x:y"));
}

TEST(SessionTagsSheet, AddsTrimmedTagsAndAppliesTheDefaultsAsOneUndoStep)
{
    TestWindow w;
    w.store.setClips({taggedClip(QStringLiteral("a.mov"), 0, {QStringLiteral("<b>Own</b>")})});
    w.store.setAvailableTags({QStringLiteral("Dunk")});
    SessionTagsView *sheet = openTagsSheet(w);
    ASSERT_NE(sheet, nullptr);
    // Names are shown as text.
    QLabel *label = sheet->rowFor(QStringLiteral("<b>Own</b>"))->nameLabel();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Own</b>"));

    EXPECT_EQ(sheet->newTagField()->placeholderText(), QStringLiteral("New tag name"));
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    // Surrounding spaces enable Add, and the tag is stored trimmed and appended to the catalog;
    // the field then empties.
    retype(sheet->newTagField(), QStringLiteral("  Huddle  "));
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    click(sheet->addButton());
    EXPECT_EQ(w.store.availableTags(), (QStringList{QStringLiteral("Dunk"), QStringLiteral("Huddle")}));
    EXPECT_TRUE(sheet->newName().isEmpty());
    EXPECT_EQ(rowTags(sheet), (QStringList{QStringLiteral("Dunk"), QStringLiteral("Huddle"), QStringLiteral("<b>Own</b>")}));
    // An existing name changes nothing and empties the field; Return adds and
    // never closes the sheet.
    retype(sheet->newTagField(), QStringLiteral("Dunk"));
    QTest::keyClick(sheet->newTagField(), Qt::Key_Return);
    EXPECT_EQ(w.store.availableTags().size(), 2);
    EXPECT_TRUE(sheet->newName().isEmpty());
    EXPECT_TRUE(sheet->isVisible());

    const QStringList before = w.store.availableTags();
    // Applying defaults replaces the catalog with the settings' default tags that pass the name
    // check, then adds the tags that clips carry, as the expected list is built.
    click(child<QPushButton>(sheet, "applyDefaultsButton"));
    QStringList expected;
    for (const QString &tag : w.settings.decodedDefaultTags()) {
        if (ClipStore::isValidTagName(tag))
            expected.append(tag);
    }
    expected.append(QStringLiteral("<b>Own</b>"));
    EXPECT_EQ(w.store.availableTags(), expected);
    EXPECT_EQ(w.store.clips().first().tags, QStringList{QStringLiteral("<b>Own</b>")});
    // One step back; the tags that clips carry stay in the catalog.
    w.store.undo();
    EXPECT_EQ(w.store.availableTags(), before + QStringList{QStringLiteral("<b>Own</b>")});

    // Done closes the sheet, clears the view's flag and leaves no sheet in the accessor.
    click(sheet->doneButton());
    EXPECT_FALSE(w.view->showSessionTags());
    EXPECT_EQ(w.view->sheets()->sessionTags(), nullptr);
}
