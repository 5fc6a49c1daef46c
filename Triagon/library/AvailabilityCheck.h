#pragma once

#include "library/model/Clip.h"

#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <functional>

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

    // Tests on `pool`, answers on the thread of `context`.
    AvailabilityCheck(ClipEditor &editor, QThreadPool &pool, QObject &context, Probe probe)
        : m_editor(editor), m_pool(pool), m_context(context), m_probe(std::move(probe))
    {
    }

    // Tests every clip's file, then marks the clips, republishes them once
    // and calls `applied`. The answer for a replaced session is dropped, and
    // so is a clip's when it was pointed at another file meanwhile. `ended`
    // follows, applied or dropped. A clip that takes the facts of a probe
    // schedules a save of the session.
    void run(std::function<void()> applied, std::function<void()> ended);

private:
    ClipEditor &m_editor;
    QThreadPool &m_pool;
    QObject &m_context;
    Probe m_probe;
};
