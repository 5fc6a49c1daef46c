#pragma once

#include "library/model/Clip.h"

#include <QList>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>

class PosterCache;
class ThumbnailGenerator;

// Posters made ahead of time for the cards, once an import or a check of
// the files has ended: in the session's order, one at a time at the lowest
// priority, no more than the poster cache keeps, skipping those the cards
// already have or are having made.
class PosterPrewarm
{
public:
    // A quarter into the clip, at card size.
    static constexpr double posterTimeFraction = 0.25;
    static constexpr QSize posterSize{480, 270};

    // The poster generator to ask, none while there is none.
    using PosterSource = std::function<ThumbnailGenerator *()>;

    // Runs on the thread of `context`; `finished` is called each time a run
    // has gone through its whole list.
    PosterPrewarm(QObject &context, PosterSource posters, std::function<void()> finished);

    // How many of the clips, in order, the prewarm makes posters for: no
    // more than the poster cache keeps.
    static qsizetype limit(const QList<Clip> &clips, const PosterCache &cache);

    // Starts a new run over the clips that are not missing, in place of any
    // running one.
    void restart(const QList<Clip> &clips);
    void cancel();
    bool isRunning() const { return bool(m_run); }

private:
    struct Run;
    void next(const std::shared_ptr<Run> &run);

    QObject &m_context;
    PosterSource m_posters;
    std::function<void()> m_finished;
    std::shared_ptr<Run> m_run;
};
