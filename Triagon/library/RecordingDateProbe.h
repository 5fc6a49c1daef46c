#pragma once

#include "library/RecordingDateResult.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ClipEditor;
class LetGoLink;

// Reads the recording dates of the clips never checked (those of older
// sessions), a few files at a time off the GUI thread, and writes each into
// its clip through the editor.
class RecordingDateProbe
{
public:
    // Clips whose recording date is read at once.
    static constexpr qsizetype window = 8;

    // Reads a file's recording date; runs on worker threads.
    using DateFunction = std::function<std::optional<QDateTime>(const QUrl &url, const std::atomic_bool *cancelled)>;

    // Reads on `pool`, answers on the thread of `context` while `link`
    // holds; `finished` is called each time a probe ends.
    RecordingDateProbe(ClipEditor &editor, QThreadPool &pool, QObject &context, std::shared_ptr<LetGoLink> link,
                       std::function<void()> finished);

    // Starts a probe of the clips not missing and never checked, unless one
    // runs.
    void start();
    // The running probe ends without touching the session.
    void cancel();
    bool isRunning() const { return bool(m_probe); }
    // Writes read dates into the clips that still have the file they were
    // read from.
    void apply(const QList<RecordingDateResult> &results);

    // For tests and benchmarks: replace the media layer's read.
    void setDateFunction(DateFunction date) { m_date = std::move(date); }

private:
    struct Probe;
    void readWindow(const std::shared_ptr<Probe> &probe);
    void end(const std::shared_ptr<Probe> &probe);

    ClipEditor &m_editor;
    QThreadPool &m_pool;
    QObject &m_context;
    const std::shared_ptr<LetGoLink> m_link;
    std::function<void()> m_finished;
    DateFunction m_date;
    std::shared_ptr<Probe> m_probe;
};
