#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which folder of the sources may include which. A folder is a path under
// Triagon/ ("grid", "media/ui", "library/model"); AppUpdates/ is the folder
// "AppUpdates". An include names the folder of its header; an include without
// a folder is the file's own folder and never an edge.
//
// Every include that crosses folders must be listed here, every listed edge
// must be used by some include, and the listed edges must form no cycle. A new
// edge is a design decision: add it in one direction only, lower folders first.
struct FolderRule
{
    QString folder;
    QStringList mayInclude;
};

inline const QList<FolderRule> &folderLayers()
{
    static const QList<FolderRule> rules = {
        // Value types and the application's core: nothing of Triagon below them.
        {"library/model", {}},
        {"app", {"library/model"}},
        {"app/widgets", {"app"}},
        // Engines and services.
        // The media layer, one folder per concern, lowest first; "media" itself
        // holds what owns the engines.
        {"media/base", {"app"}},
        {"media/picture", {"media/base"}},
        {"media/container", {"library/model", "media/base", "media/picture"}},
        {"media/decode", {"media/base", "media/container", "media/picture"}},
        {"media/sound", {"app", "media/base", "media/decode"}},
        {"media/playback", {"app", "media/base", "media/decode", "media/picture", "media/sound"}},
        {"media/posters", {"app", "media/base", "media/container", "media/decode", "media/picture"}},
        {"media", {"media/playback", "media/posters", "media/sound"}},
        {"organize", {"app", "library/model"}},
        {"markers", {"library/model", "media/base"}},
        {"settings", {"app"}},
        {"library",
         {"app", "library/model", "markers", "media", "media/base", "media/container", "media/picture", "media/playback", "media/posters",
          "media/sound", "organize"}},
        {"audiotriage", {"app", "library", "library/model", "media/base", "media/decode"}},
        // Widgets, lowest first.
        {"media/ui", {"app", "app/widgets", "library/model", "media/playback", "media/sound"}},
        {"grid",
         {"app", "app/widgets", "library", "library/model", "markers", "media/playback", "media/posters", "media/sound", "media/ui"}},
        {"organize/ui", {"app", "app/widgets", "library", "library/model", "organize"}},
        {"markers/ui", {"app", "app/widgets", "library", "library/model", "markers", "media/playback", "media/posters", "media/ui"}},
        {"audiotriage/ui", {"app", "app/widgets", "audiotriage", "library"}},
        {"settings/ui", {"app", "app/widgets", "library/model", "settings"}},
        {"AppUpdates", {"app", "app/widgets"}},
        {"window",
         {"AppUpdates", "app", "app/widgets", "audiotriage/ui", "grid", "library", "library/model", "markers", "markers/ui", "organize/ui",
          "settings", "settings/ui"}},
        // The application composes everything.
        {"app/ui", {"AppUpdates", "app", "app/widgets", "library", "media", "media/base", "settings", "settings/ui", "window"}},
    };
    return rules;
}
