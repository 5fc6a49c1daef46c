// The Locate panel, the organize destination's panel and the open panel ask
// the disks about names off the window's thread: a disk that does not answer holds neither the window nor
// the panel, and once it answers the panel does what it always did.
#include "library/DiskQuestion.h"
#include "media/base/DetachedThreads.h"
#include "AddPanelDriving.h"
#include "window/FileAndFolderDialog.h"
#include "window/MissingMediaView.h"
#include "window/OrganizeDestinationPanel.h"
#include "support/SlowDisk.h"
#include "support/StallingDisk.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int guardMs = StallingDisk::guardMs;

// Drives the panel that runs next (modally), then closes it if it is still
// open, however the driving ends.
void oncePanelRuns(std::function<void(QFileDialog &)> drive)
{
    QTimer::singleShot(0, qApp, [drive = std::move(drive)] {
        const auto close = qScopeGuard([] {
            if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                open->reject();
        });
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(panel, nullptr);
        drive(*panel);
    });
}

// Runs a panel while the disk stalls: it opens at once in the home folder,
// and goes to `folder` when the disk answers.
void opensAtHomeThenIn(StallingDisk &disk, const QString &folder, const std::function<void()> &runPanel)
{
    disk.stall();
    QString openedIn;
    QString answeredIn;
    oncePanelRuns([&](QFileDialog &panel) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return disk.stalledCalls() == 1; }, guardMs));
        openedIn = panel.directory().absolutePath();
        disk.answer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel.directory().absolutePath() != openedIn; }, guardMs));
        answeredIn = panel.directory().absolutePath();
    });
    runPanel();
    EXPECT_EQ(openedIn, QDir::homePath());
    EXPECT_EQ(answeredIn, QDir(folder).absolutePath());
}

} // namespace

TEST(PanelsOnAStalledDisk, NeitherPanelHoldsTheWindowAndEachActsOnTheAnswer)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Day1")));
    const QString file = root.filePath(QStringLiteral("A001.MOV"));
    QFile(file).open(QIODevice::WriteOnly);
    // The disks of every question.
    StallingDisk disk(root.path());
    DiskQuestion::setHook(disk.pathlessHook());
    const auto unhook = qScopeGuard([&] {
        disk.answer();
        EXPECT_TRUE(DetachedThreads::waitUntilNone(guardMs));
        DiskQuestion::setHook({});
    });

    // Locate… goes to the file's folder, the organize destination's panel
    // to the destination.
    opensAtHomeThenIn(disk, root.path(), [&] {
        EXPECT_FALSE(MissingMediaView::runFilePanel(nullptr, MissingMediaView::locateMessage(QStringLiteral("A001.MOV")),
                                                    QUrl::fromLocalFile(file)));
    });
    const QString day = root.filePath(QStringLiteral("Day1"));
    opensAtHomeThenIn(disk, day, [&] { EXPECT_FALSE(OrganizeDestinationPanel::run(nullptr, QUrl::fromLocalFile(day))); });

    // The open panel: "Add" and Enter wait for the disk with the panel open;
    // its answer chooses the files and folders, or opens the folder.
    FileAndFolderDialog dialog;
    QLineEdit *edit = showAddPanel(dialog, root.path());
    ASSERT_NE(edit, nullptr);
    QPushButton *add = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
    // The name is checked (off the window's thread) before the disk stalls.
    edit->setText(QStringLiteral("Day1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->isEnabled(); }, guardMs));
    disk.stall();
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disk.stalledCalls() == 1; }, guardMs));
    EXPECT_TRUE(dialog.isCheckingChoice());
    EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(root.path()).absolutePath());
    disk.answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isCheckingChoice(); }, guardMs));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(root.filePath(QStringLiteral("Day1"))).absolutePath());

    dialog.setDirectory(root.path());
    edit->setText(QStringLiteral("\"Day1\" \"A001.MOV\""));
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->isEnabled(); }, guardMs));
    disk.stall();
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disk.stalledCalls() == 1; }, guardMs));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    disk.answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }, guardMs));
    EXPECT_EQ(dialog.chosenUrls(), (QList<QUrl>{QUrl::fromLocalFile(root.filePath(QStringLiteral("Day1"))), QUrl::fromLocalFile(file)}));
}

// Typing a path on a disk that does not answer into any panel's name
// field: every letter shows, and what completes the name, checks it (the
// confirm button) and chooses it (Return) asks that disk off the window's
// thread; once it answers, the panel does what it always did. Qt's own
// dialog asks the disks itself, so the disk here is our slow FUSE disk,
// stalled, which caches nothing: every look-up reaches it.
TEST(PanelsOnAStalledDisk, TypingAPathOnItNeverWaitsOnTheWindowsThread)
{
    if (const QString why = SlowDisk::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir root;
    const QString back = root.filePath(QStringLiteral("back"));
    ASSERT_TRUE(QDir().mkpath(back + QStringLiteral("/Day1")));
    for (const char *name : {"A001.mov", "A002.mov"})
        QFile(back + QStringLiteral("/Day1/") + QLatin1String(name)).open(QIODevice::WriteOnly);
    const QString day = root.filePath(QStringLiteral("disk/Day1"));
    SlowDisk disk(back, root.filePath(QStringLiteral("disk")), {},
                  {QStringLiteral("entry_timeout=0"), QStringLiteral("attr_timeout=0"), QStringLiteral("negative_timeout=0")});
    ASSERT_TRUE(disk.waitUntilMounted(QStringLiteral("Day1")));
    disk.watchCallingThread();
    const auto settle = qScopeGuard([&] {
        disk.resume();
        EXPECT_TRUE(DetachedThreads::waitUntilNone(guardMs));
    });

    // Each panel starts off the disk, so that only the typed name asks it:
    // typed while the disk stalls, every letter shows and the confirm button
    // waits for the disk's answer; Return waits for it with the panel open.
    const auto typedAndChosen = [&](const QString &typed, const std::function<std::optional<QUrl>()> &runPanel) {
        SCOPED_TRACE(typed.toStdString());
        disk.stall();
        oncePanelRuns([&](QFileDialog &panel) {
            auto *name = panel.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QPushButton *confirm = panel.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClicks(name, typed);
            EXPECT_EQ(name->text(), typed);
            EXPECT_FALSE(confirm->isEnabled());
            disk.resume();
            EXPECT_TRUE(QTest::qWaitFor([&] { return confirm->isEnabled(); }, guardMs));
            disk.stall();
            QTest::keyClick(name, Qt::Key_Return);
            EXPECT_TRUE(panel.isVisible());
            disk.resume();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, guardMs));
        });
        EXPECT_EQ(runPanel(), std::optional<QUrl>(QUrl::fromLocalFile(typed)));
    };
    // The open panel and Locate…'s panel choose a file, the organize
    // destination's panel a folder.
    typedAndChosen(day + QStringLiteral("/A001.mov"), [&]() -> std::optional<QUrl> {
        const auto outcome = FileAndFolderDialog::run(nullptr, {.startFolder = root.path()});
        return outcome && outcome->chosen.size() == 1 ? std::optional<QUrl>(outcome->chosen.first()) : std::nullopt;
    });
    typedAndChosen(day + QStringLiteral("/A002.mov"), [&] {
        return MissingMediaView::runFilePanel(nullptr, MissingMediaView::locateMessage(QStringLiteral("A002.mov")),
                                              QUrl::fromLocalFile(root.filePath(QStringLiteral("A002.mov"))));
    });
    typedAndChosen(day, [&] { return OrganizeDestinationPanel::run(nullptr, QUrl::fromLocalFile(root.path())); });

    EXPECT_EQ(disk.watchedThreadWait(), QString()) << "the window's thread waited on the disk";
}
