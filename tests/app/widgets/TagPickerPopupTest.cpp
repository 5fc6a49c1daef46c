// The tag picker as the cards and the player show it, in its popup window:
// every tag row stays whole inside the popup while the picker changes its
// height (add mode, typed names, new tags), and the popup is all picker.
#include "app/widgets/TagPickerPopup.h"
#include "app/widgets/TagPickerView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Whether `row` shows whole: it and every widget up to the popup are shown
// and lie inside the one around them.
bool shownWhole(const QWidget *row, const QWidget *popup)
{
    for (const QWidget *w = row; w != popup; w = w->parentWidget()) {
        if (!w->isVisible() || !QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()))
            return false;
    }
    return true;
}

bool allRowsShown(const TagPickerPopup &popup)
{
    const TagPickerView *picker = popup.picker();
    if (picker->geometry() != popup.rect()) // the rest would be an unpainted area
        return false;
    const QList<QWidget *> rows = picker->rows();
    return std::all_of(rows.cbegin(), rows.cend(), [&](const QWidget *row) { return shownWhole(row, &popup); });
}

} // namespace

TEST(TagPickerPopup, EveryTagRowStaysShownAndReachableInBothModes)
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QStringList tags;
    for (const char *name : {"Dunk", "Crowd", "Timeout", "Fast Break", "Free Throw", "Huddle", "Bench", "Warmup", "Interview"})
        tags << QString::fromLatin1(name);
    QStringList selected;
    auto *popup = new TagPickerPopup(tags, selected, {}, false, &owner);
    TagPickerView *picker = popup->picker();
    // As a card does: the store's answer comes back as the picker's tags.
    QObject::connect(picker, &TagPickerView::tagAdded, picker, [&](const QString &tag) {
        tags << tag;
        picker->setTags(tags, selected, {});
    });
    QObject::connect(picker, &TagPickerView::tagToggled, picker, [&](const QString &tag) {
        if (!selected.removeOne(tag))
            selected << tag;
        picker->setTags(tags, selected, {});
    });
    popup->placeNear(QRect(owner.mapToGlobal(QPoint(100, 100)), QSize(200, 30)), owner.mapToGlobal(QPoint(200, 0)).x(), 4);
    popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->hasFocus(); }));
    ASSERT_TRUE(allRowsShown(*popup));

    // Right to "New", Space for the name field; the rows stay while a name is
    // typed (with the notice under it too) and once Return has added it.
    for (int i = 1; i <= tags.size(); ++i)
        key(Qt::Key_Right);
    ASSERT_EQ(picker->focusedIndex(), tags.size());
    key(Qt::Key_Space);
    ASSERT_TRUE(picker->newTagField()->hasFocus());
    for (const QString &typed : {QStringLiteral("Slam"), QStringLiteral("/")}) {
        QTest::keyClicks(picker->newTagField(), typed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return allRowsShown(*popup) && shownWhole(picker->newTagField(), popup); }));
    }
    EXPECT_TRUE(shownWhole(picker->nameNotice(), popup));
    QTest::keyClick(picker->newTagField(), Qt::Key_Backspace);
    key(Qt::Key_Return);
    ASSERT_EQ(selected, QStringList{QStringLiteral("Slam")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return allRowsShown(*popup); })) << "added";

    // Escape back to the list: Left walks back over shown rows to the first.
    key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return allRowsShown(*popup); })) << "list again";
    for (int i = picker->focusedIndex() - 1; i >= 0; --i) {
        key(Qt::Key_Left);
        ASSERT_EQ(picker->focusedIndex(), i);
        EXPECT_TRUE(shownWhole(picker->rows().at(i), popup)) << i;
    }
    delete popup;
}
