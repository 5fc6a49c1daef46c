#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

class LetGoLink;

class ClipEditor;

// Which clips' files are there. Each file is tested off the GUI thread (a
// stalled disk can hold a stat for minutes), then the clips whose file is
// gone are marked missing (and back) on the GUI thread, through the editor.
class AvailabilityCheck
{
public:
    // Tests on `pool`, answers on the thread of `context` while `link` holds.
    AvailabilityCheck(ClipEditor &editor, QThreadPool &pool, QObject &context, std::shared_ptr<LetGoLink> link)
        : m_editor(editor), m_pool(pool), m_context(context), m_link(std::move(link))
    {
    }

    // Tests every clip's file, then marks the clips, republishes them once
    // and calls `applied`. The answer for a replaced session is dropped, and
    // so is a clip's when it was pointed at another file meanwhile. `ended`
    // follows, applied or dropped.
    void run(std::function<void()> applied, std::function<void()> ended);

private:
    ClipEditor &m_editor;
    QThreadPool &m_pool;
    QObject &m_context;
    const std::shared_ptr<LetGoLink> m_link;
};
