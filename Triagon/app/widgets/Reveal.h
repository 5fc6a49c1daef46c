#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

// Showing files and folders in the desktop's file manager.
//
// A file is shown selected in its folder: the file manager is asked over
// D-Bus (org.freedesktop.FileManager1 ShowItems); when none answers, the
// containing folder is opened with the application the desktop opens folders
// with, started through GIO, but only when that is neither missing nor
// Triagon itself (which would import the folder). When nothing can show it,
// the user is told so, with the path of the folder the file is in, in an
// alert over `parent`'s window.
// Both return at once; the answer comes later.
void revealInFileManager(const QUrl &url, QWidget *parent);
// Opens a folder itself (the folder of an organize run), with the same alert
// when it cannot be opened.
void openFolderInFileManager(const QUrl &folder, QWidget *parent);

// The folder that the fallback opens for `url`: the parent folder of the item.
QUrl containingFolderUrl(const QUrl &url);

// How the desktop is asked: show `item` selected in `folder`, or, for an
// empty item, open `folder`; `done(shown)` runs once, on the GUI thread.
using FileManagerRequest = std::function<void(const QUrl &item, const QUrl &folder, std::function<void(bool shown)> done)>;
// Replaces how the desktop is asked (tests); an empty function restores the
// desktop's own file manager.
void setFileManagerRequest(FileManagerRequest request);

// A folder handler may start Triagon itself through what no check of its
// command can read (a shell, a script of another name): the folder comes
// straight back, as a launch or a hand-over to the running Triagon, and would
// be imported. A path naming exactly a folder (made absolute and clean, as a
// launch's paths are) that was given to the desktop's folder handler less
// than `revealReturnMs` ago is that request coming back: it is taken out of
// `paths`, once per folder given, and answered with the alert that the item
// could not be shown, naming the folder, over `window`. The other paths are
// returned as they are.
QStringList withoutReturnedReveals(const QStringList &paths, QWidget *window);
constexpr int revealReturnMs = 10000;

// The alert's texts.
QString revealFailureTitle();
QString revealFailureText(bool folderItself);
