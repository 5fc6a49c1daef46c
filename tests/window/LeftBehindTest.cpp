// What the window used to leave behind: a sidebar row still lit after a drag
// from another program passed it, no focus at all once an organize ended,
// and a file chosen in the open panel that is no video dropped without a word.
#include "WindowTestSupport.h"

#include "organize/ui/ExportView.h"
#include "support/Children.h"
#include "support/TestMedia.h"
#include "window/ImportPanel.h"
#include "window/ToolRow.h"
#include "window/WindowSheets.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QWindow>

namespace {

// Another program holds the pointer (a drag began over it): the window hears
// of none of its moves and crossings.
struct PointerHeldElsewhere : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        return type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::Leave;
    }
};

struct ChosenPanel : ImportPanel
{
    QList<QUrl> chosen;
    std::optional<QList<QUrl>> run(const QString &, const QString &) override { return chosen; }
};

} // namespace

TEST(LeftBehind, HoverFocusAndAChosenFileThatIsNoVideo)
{
    QTemporaryDir footage;
    QList<Clip> clips;
    for (int i = 1; i <= 6; ++i) {
        const QString path = footage.filePath(QStringLiteral("C%1.mov").arg(i));
        ASSERT_TRUE(touchFile(path));
        clips << makeClip(path);
    }
    TestWindow w;
    w.store.setClips(clips);
    w.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.view.get()));
    QWindow *window = w.view->windowHandle();

    // The pointer on "Detect Hand Markers"; then files dragged from another
    // program across the window and away, the pointer ending outside it.
    auto *detect = child<ToolRow>(w.view.get(), "detectMarkersTool");
    ASSERT_NE(detect, nullptr);
    QTest::mouseMove(detect, detect->rect().center());
    ASSERT_TRUE(detect->underMouse());
    {
        PointerHeldElsewhere held;
        window->installEventFilter(&held);
        const QPoint over = w.area().mapTo(w.view.get(), w.area().rect().center());
        QCursor::setPos(w.view->mapToGlobal(over));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/footage/Dropped.mov"))});
        QDragEnterEvent enter(over, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(over, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        QCursor::setPos(window->geometry().bottomRight() + QPoint(40, 40));
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        QCoreApplication::processEvents();
        window->removeEventFilter(&held);
    }
    EXPECT_FALSE(detect->underMouse());

    // An organize from the keyboard: once it ends, "Done" has the keys.
    w.store.setSourceFolderURL(QUrl::fromLocalFile(footage.path()));
    w.view->setShowCommit(true);
    auto *sheet = w.sheet<ExportView>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }));
    sheet->setScope(ExportScope::all);
    auto *move = child<QPushButton>(sheet, "organizeButton");
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return move->isEnabled(); }));
    move->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->body() == ExportView::Body::result; }, 30000));
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(sheet, "doneButton"));
    QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presentedSheet(w) == nullptr; }));

    // "Add Clips" with a video and a text file: the video is imported, the
    // text file named, as a launch names it.
    ChosenPanel panel;
    const qsizetype before = w.store.clips().size();
    const QString notes = footage.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(touchFile(notes));
    panel.chosen = {QUrl::fromLocalFile(TestMedia::copyTo(QStringLiteral("clip.mkv"), footage.path(), QStringLiteral("V.mkv"))),
                    QUrl::fromLocalFile(notes)};
    w.view->setImportPanel(&panel);
    w.store.showImportPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.view->sheets()->notOpenedAlert() != nullptr; }, 20000));
    EXPECT_EQ(w.view->sheets()->notOpenedAlert()->text(), QStringLiteral("1 item was not opened: notes.txt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.store.isLoading() && w.store.clips().size() == before + 1; }, 20000));
    w.view->setImportPanel(nullptr);
}
