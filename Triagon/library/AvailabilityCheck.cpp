#include "library/AvailabilityCheck.h"

#include "library/ConcurrentGroup.h"
#include "library/MediaAvailability.h"
#include "library/model/ClipEditor.h"

#include <optional>
#include <tuple>
#include <utility>

namespace {

// What the check learnt of one clip's file.
struct FileAnswer
{
    bool missing = false;
    std::optional<Clip> probed; // the facts of a file read for the first time
};

void takeFacts(Clip &clip, const Clip &probed)
{
    const auto facts = [](auto &c) { return std::tie(c.duration, c.width, c.height, c.fileSize, c.codec, c.frameRate); };
    facts(clip) = facts(probed);
    if (!clip.recordedAt)
        clip.recordedAt = probed.recordedAt;
    clip.recordingDateChecked = probed.recordingDateChecked;
}

} // namespace

void AvailabilityCheck::run(std::function<void()> applied, std::function<void()> ended)
{
    m_waiting.append({std::move(applied), std::move(ended)});
    // A check asked for while one runs is answered by a pass started after
    // it: the running one may have looked before the files changed.
    if (!m_running)
        startPass();
}

void AvailabilityCheck::startPass()
{
    struct File
    {
        QUuid id;
        QUrl url;
        bool awaitsProbe;
    };
    m_running = true;
    QList<Caller> callers = std::exchange(m_waiting, {});
    const QUuid generation = m_editor.sessionGeneration();
    QList<File> files;
    for (const Clip &clip : m_editor.clips())
        files.append({clip.id, clip.url, clip.awaitsProbe()});
    runConcurrentGroup<QList<FileAnswer>>(
        &m_pool, &m_context, m_link, 1,
        [files, probe = m_probe](qsizetype) {
            QList<FileAnswer> answers;
            for (const File &file : files) {
                FileAnswer answer;
                answer.missing = !MediaAvailability::fileExists(file.url);
                if (!answer.missing && file.awaitsProbe && probe) {
                    Clip probed = probe(file.url);
                    answer.missing = probed.isMissing;
                    if (!probed.isMissing)
                        answer.probed = std::move(probed);
                }
                answers.append(std::move(answer));
            }
            return answers;
        },
        [this, generation, files, callers](std::vector<QList<FileAnswer>> answers) {
            m_running = false;
            if (!m_waiting.isEmpty()) {
                m_waiting = callers + m_waiting;
                startPass();
                return;
            }
            const bool current = generation == m_editor.sessionGeneration();
            if (current) {
                QList<Clip> clips = m_editor.clips();
                bool probed = false;
                for (qsizetype i = 0; i < files.size(); ++i) {
                    const std::optional<qsizetype> at = m_editor.indexOfClip(files[i].id);
                    // A clip relinked meanwhile keeps what its new file is.
                    if (!at || clips[*at].url != files[i].url)
                        continue;
                    const FileAnswer &answer = answers.front()[i];
                    clips[*at].isMissing = answer.missing;
                    // A probe that read no facts either (an empty file) changes
                    // nothing, and is not saved on every check.
                    if (answer.probed && clips[*at].awaitsProbe() && !answer.probed->awaitsProbe()) {
                        takeFacts(clips[*at], *answer.probed);
                        probed = true;
                    }
                }
                m_editor.setClips(std::move(clips));
                if (probed)
                    m_editor.scheduleSessionSave();
            }
            for (const Caller &caller : callers) {
                if (current && caller.applied)
                    caller.applied();
                if (caller.ended)
                    caller.ended();
            }
        });
}
