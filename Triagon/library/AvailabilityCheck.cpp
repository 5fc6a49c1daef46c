#include "library/AvailabilityCheck.h"

#include "library/ConcurrentGroup.h"
#include "library/MediaAvailability.h"
#include "library/model/ClipEditor.h"

#include <utility>

void AvailabilityCheck::run(std::function<void()> applied, std::function<void()> ended)
{
    const QUuid generation = m_editor.sessionGeneration();
    QList<std::pair<QUuid, QUrl>> files;
    for (const Clip &clip : m_editor.clips())
        files.append({clip.id, clip.url});
    runConcurrentGroup<QList<bool>>(
        &m_pool, &m_context, m_link, 1,
        [files](qsizetype) {
            QList<bool> missing;
            for (const auto &file : files)
                missing.append(!MediaAvailability::fileExists(file.second));
            return missing;
        },
        [this, generation, files, applied = std::move(applied), ended = std::move(ended)](std::vector<QList<bool>> missing) {
            if (generation == m_editor.sessionGeneration()) {
                QList<Clip> clips = m_editor.clips();
                for (qsizetype i = 0; i < files.size(); ++i) {
                    const std::optional<qsizetype> at = m_editor.indexOfClip(files[i].first);
                    // A clip relinked meanwhile keeps what its new file is.
                    if (at && clips[*at].url == files[i].second)
                        clips[*at].isMissing = missing.front()[i];
                }
                m_editor.setClips(std::move(clips));
                applied();
            }
            ended();
        });
}
