#pragma once

#include "library/UnreadableSession.h"
#include "library/model/Clip.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

class ClipEditor;

// Replaces the store's whole session: the restore at launch, which reads the
// session file off the GUI thread and applies it, and the start of a new,
// empty session. It edits the session only through the editor (the store).
// Lives on the GUI thread with its editor.
class SessionRestorer : public QObject
{
    Q_OBJECT

public:
    // The tag that stands for a stack of n hand markers (the settings' name).
    using MarkerTagName = std::function<QString(qint64 hands)>;

    explicit SessionRestorer(ClipEditor &editor, QObject *parent = nullptr);

    // Reads the session file in the background and applies it, unless a new
    // session was started meanwhile; then calls done with true when a
    // session was read and applied. Returns at once. The clips show as soon
    // as the file is read (it lies on the data disk); which of their files
    // are there is asked afterwards, off the GUI thread, however long their
    // disks take. Clips and imports added while the file was read join the
    // restored session after its own clips.
    void restoreSessionAtLaunch(MarkerTagName markerTagName, std::function<void(bool restored)> done);
    // True from the start of a restore until its result is applied or dropped.
    bool isRestoring() const { return m_restoring; }
    // Applies the restore now (the event loop may not run again: a quit),
    // waiting at most waitMs for the file's read. False when the read did
    // not end in time or no restore is under way.
    bool finishNow(int waitMs);

    // Empties the session with the given tags as its catalog and removes the session file.
    void startNewSession(const QStringList &tags);

    // Older sessions flagged special takes on the clip itself; today they carry
    // the settings' marker tag instead. Each clip flagged special with n hands
    // gets the tag markerTagName(n) appended (when it lacks it) and loses the
    // flag; clips flagged as markers keep their flag. Returns the tags given
    // out, each once, in the order they were first given.
    static QStringList migrateSpecialMarkerFlags(QList<Clip> &clips, const MarkerTagName &markerTagName);

Q_SIGNALS:
    // The session file found at launch could not be read; sent before the
    // restore ends, also when a new session was started meanwhile.
    void sessionFileUnreadable(const UnreadableSession &unreadable);
    void restoreFinished(bool restored);

private:
    struct Read;
    // Applies (or drops) the read result, once; then asks which of the
    // restored clips' files are there, when `checkFiles`.
    void land(bool checkFiles);

    ClipEditor &m_editor;
    bool m_restoring = false;
    std::shared_ptr<Read> m_read;
    MarkerTagName m_markerTagName;
    std::function<void(bool restored)> m_done;
    QUuid m_generation;
};
