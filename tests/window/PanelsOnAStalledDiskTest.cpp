// The Locate panel, the organize destination's panel and the open panel ask
// the disks about names off the window's thread: a disk that does not answer holds neither the window nor
// the panel, and once it answers the panel does what it always did.
#include "library/DiskQuestion.h"
#include "media/base/DetachedThreads.h"
#include "AddPanelDriving.h"
#include "window/FileAndFolderDialog.h"
#include "window/MissingMediaView.h"
#include "window/OrganizeDestinationPanel.h"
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

namespace {

constexpr int guardMs = StallingDisk::guardMs;

// Runs a panel while the disk stalls: it opens at once in the home folder,
// and goes to `folder` when the disk answers.
void opensAtHomeThenIn(StallingDisk &disk, const QString &folder, const std::function<void()> &runPanel)
{
    disk.stall();
    QString openedIn;
    QString answeredIn;
    QTimer::singleShot(0, qApp, [&] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // However the checks end, the panel closes and the test goes on.
        const auto close = qScopeGuard([] {
            if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                open->reject();
        });
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return disk.stalledCalls() == 1; }, guardMs));
        openedIn = panel->directory().absolutePath();
        disk.answer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->directory().absolutePath() != openedIn; }, guardMs));
        answeredIn = panel->directory().absolutePath();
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
    edit->setText(QStringLiteral("Day1"));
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
    QPushButton *add = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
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
