// What a screen reader is given: hidden widgets are not in the tree.
#include "AppTestSupport.h"
#include "support/ImportTakes.h"

#include "app/ui/MainWindow.h"
#include "app/ui/TriagonApp.h"
#include "app/ui/VisibleChildrenAccessible.h"
#include "window/ContentView.h"

#include <QAccessible>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Every name in the tree below `root`, walked as an accessibility client does.
QStringList namesInTree(QObject *root)
{
    // Walks depth-first and collects names in pre-order; nodes with an empty name are skipped but
    // their children are still walked.
    QStringList names;
    // A std::function is used so the lambda can call itself.
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        // A null child ends that branch, and the depth cap of 40 stops a cyclic or runaway tree
        // from recursing without end.
        if (!node || depth > 40)
            return;
        const QString name = node->text(QAccessible::Name);
        if (!name.isEmpty())
            names.append(name);
        // Only the children the interface reports are visited, so anything it leaves out is absent
        // from the names.
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return names;
}

// Matches substrings, unlike QStringList::contains, so "offline" is found inside any longer status
// text.
bool anyContains(const QStringList &names, const QString &text)
{
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) { return name.contains(text); });
}

// True when the launch finished during start() or within 30 s. The spy exists before start() so an
// early signal is still seen.
bool startAndWait(TriagonApp &app)
{
    QSignalSpy spy(&app, &TriagonApp::launchFinished);
    app.start();
    return app.isLaunchFinished() || spy.wait(30000);
}

} // namespace

// With the bar hidden, the window lists one child, the label. The bar gets index -1, and child(1)
// past the count is null.
TEST(AccessibilityTree, HiddenChildrenOfContainersAreLeftOut)
{
    VisibleChildrenAccessible::install();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *shown = new QLabel(QStringLiteral("Shown"), &window);
    auto *bar = new QFrame(&window);
    auto *barText = new QLabel(QStringLiteral("0 files offline"), bar);
    (new QVBoxLayout(bar))->addWidget(barText);
    column->addWidget(shown);
    column->addWidget(bar);
    // Hidden before the window is shown, so the window is first exposed without it.
    bar->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Client);
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->object(), shown);
    EXPECT_EQ(root->indexOfChild(QAccessible::queryAccessibleInterface(bar)), -1);
    EXPECT_EQ(root->child(1), nullptr);
    EXPECT_FALSE(namesInTree(&window).contains(QStringLiteral("0 files offline")));

    // The same root interface must report the bar again at index 1, without being queried anew.
    bar->show();
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->indexOfChild(QAccessible::queryAccessibleInterface(bar)), 1);
    EXPECT_TRUE(namesInTree(&window).contains(QStringLiteral("0 files offline")));
    // The frame keeps the role Qt gives frames; a label keeps its own interface.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::Border);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(barText)->role(), QAccessible::StaticText);
}

// Only the stack's current page, the first one added, may be listed. The second page is hidden by
// the stack itself, and the note is hidden explicitly.
TEST(AccessibilityTree, DialogsAndStacksListOnlyWhatIsShown)
{
    VisibleChildrenAccessible::install();
    QDialog dialog;
    auto *stack = new QStackedWidget(&dialog);
    stack->addWidget(new QLabel(QStringLiteral("First page"), stack));
    stack->addWidget(new QLabel(QStringLiteral("Second page"), stack));
    auto *note = new QLabel(QStringLiteral("Hidden note"), &dialog);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(stack);
    column->addWidget(note);
    note->hide();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The dialog and the stack keep their own roles.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&dialog)->role(), QAccessible::Dialog);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(stack)->role(), QAccessible::LayeredPane);
    const QStringList names = namesInTree(&dialog);
    EXPECT_TRUE(names.contains(QStringLiteral("First page")));
    EXPECT_FALSE(names.contains(QStringLiteral("Second page")));
    EXPECT_FALSE(names.contains(QStringLiteral("Hidden note")));
}

// The status bar across the grid is hidden while no file is offline; it must
// not be read out then, and it is when a file goes offline.
TEST(AccessibilityTree, TheOfflineStatusBarIsReadOnlyWhileFilesAreOffline)
{
    // One empty file on disk gives one clip that is present, so no clip is offline at launch.
    QTemporaryDir footage;
    const QString present = footage.filePath(QStringLiteral("A001.mov"));
    {
        QFile file(present);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(plantSession({plantedClip(present)}, {}, QStringLiteral("By Tag"), 3));
    TriagonApp app;
    ASSERT_TRUE(startAndWait(app));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.mainWindow()));
    ASSERT_EQ(app.store().offlineClips().size(), 0);
    // On failure, every name in the tree is printed, joined with " | ".
    EXPECT_FALSE(anyContains(namesInTree(app.mainWindow()), QStringLiteral("offline")))
        << namesInTree(app.mainWindow()).join(QStringLiteral(" | ")).toStdString();

    // Removing the file and refreshing availability makes exactly that clip offline, and the bar's
    // full text must then be in the tree.
    ASSERT_TRUE(QFile::remove(present));
    ASSERT_TRUE(refreshAvailabilityAndWait(app.store()));
    ASSERT_EQ(app.store().offlineClips().size(), 1);
    EXPECT_TRUE(namesInTree(app.mainWindow()).contains(QStringLiteral("1 file offline \u00B7 Review saved")));
}
