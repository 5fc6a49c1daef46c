#pragma once

#include "window/FileAndFolderDialog.h"

#include <QLineEdit>
#include <QString>
#include <QTest>

// Shows the "Add" panel at `folder` and gives back its name field, focused,
// or nullptr when the panel did not show.
inline QLineEdit *showAddPanel(FileAndFolderDialog &dialog, const QString &folder)
{
    dialog.setDirectory(folder);
    dialog.setPrompt(QStringLiteral("Add"));
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return nullptr;
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (edit)
        edit->setFocus();
    return edit;
}
