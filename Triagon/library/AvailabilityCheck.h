#pragma once

#include "library/model/Clip.h"

#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>

class LetGoLink;

class ClipEditor;

// Which clips' files are there. Each file is tested off the GUI thread (a
// stalled disk can hold a stat for minutes), then the clips whose file is
// gone are marked missing (and back) on the GUI thread, through the editor.
// A clip whose import could not read its file (Clip::awaitsProbe) is probed
// there too once its file answers, and takes the facts read.
class AvailabilityCheck
{
public:
    // Reads a file's facts into a new clip; marked missing when the file or
    // its disk was gone meanwhile. Runs on the pool's threads.
    using Probe = std::function<Clip(const QUrl &url)>;

    // Tests on `pool`, answers on the thread of `context` while `link`
    // holds. `probe` must not reach the owner of `context`: it may outlive it.
    AvailabilityCheck(ClipEditor &editor, QThreadPool &pool, QObject &context, std::shared_ptr<LetGoLink> link, Probe probe)
        : m_editor(editor), m_pool(pool), m_context(context), m_link(std::move(link)), m_probe(std::move(probe))
    {
    }
    // For the checks started from now on.
    void setProbe(Probe probe) { m_probe = std::move(probe); }

    // Tests every clip's file, then marks the clips, republishes them once
    // and calls `applied`. The answer for a replaced session is dropped, and
    // so is a clip's when it was pointed at another file meanwhile. `ended`
    // follows, applied or dropped. A clip that takes the facts of a probe
    // schedules a save of the session. Asked while a check runs, the answer
    // comes from a pass that starts after it (the callers of both get it).
    void run(std::function<void()> applied, std::function<void()> ended);

private:
    struct Caller
    {
        std::function<void()> applied;
        std::function<void()> ended;
    };
    // One pass over the clips for the callers waiting now.
    void startPass();

    ClipEditor &m_editor;
    QThreadPool &m_pool;
    QObject &m_context;
    const std::shared_ptr<LetGoLink> m_link;
    Probe m_probe;
    bool m_running = false;
    QList<Caller> m_waiting;
};
