#include "library/AvailabilityCheck.h"

#include "library/ConcurrentGroup.h"
#include "library/MediaAvailability.h"
#include "library/model/ClipEditor.h"

#include <optional>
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
    clip.duration = probed.duration;
    clip.width = probed.width;
    clip.height = probed.height;
    clip.fileSize = probed.fileSize;
    clip.codec = probed.codec;
    clip.frameRate = probed.frameRate;
    if (!clip.recordedAt)
        clip.recordedAt = probed.recordedAt;
    clip.recordingDateChecked = probed.recordingDateChecked;
}

} // namespace

void AvailabilityCheck::run(std::function<void()> applied, std::function<void()> ended)
{
    struct File
    {
        QUuid id;
        QUrl url;
        bool awaitsProbe;
    };
    const QUuid generation = m_editor.sessionGeneration();
    QList<File> files;
    for (const Clip &clip : m_editor.clips())
        files.append({clip.id, clip.url, clip.awaitsProbe()});
    runConcurrentGroup<QList<FileAnswer>>(
        &m_pool, &m_context, 1,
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
        [this, generation, files, applied = std::move(applied), ended = std::move(ended)](std::vector<QList<FileAnswer>> answers) {
            if (generation == m_editor.sessionGeneration()) {
                QList<Clip> clips = m_editor.clips();
                bool probed = false;
                for (qsizetype i = 0; i < files.size(); ++i) {
                    const std::optional<qsizetype> at = m_editor.indexOfClip(files[i].id);
                    // A clip relinked meanwhile keeps what its new file is.
                    if (!at || clips[*at].url != files[i].url)
                        continue;
                    const FileAnswer &answer = answers.front()[i];
                    clips[*at].isMissing = answer.missing;
                    if (answer.probed && clips[*at].awaitsProbe()) {
                        takeFacts(clips[*at], *answer.probed);
                        probed = true;
                    }
                }
                m_editor.setClips(std::move(clips));
                if (probed)
                    m_editor.scheduleSessionSave();
                applied();
            }
            ended();
        });
}
