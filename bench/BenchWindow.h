#pragma once

#include "app/AppSettings.h"
#include "app/ui/MainWindow.h"
#include "library/ClipStore.h"
#include "media/MediaEngines.h"
#include "settings/TourManager.h"

#include <QAction>
#include <QString>

#include <memory>

// The application's main window as the application sets it up (the same
// window, the same accessibility interfaces) over a store of its own, with
// its settings and tours in `folder`, shown at 1400 × 900.
struct BenchWindow
{
    enum class Tours { asStored, finished };

    explicit BenchWindow(const QString &folder, Tours tours = Tours::asStored);

    AppSettings settings;
    AppSettings tourSettings;
    TourManager tours;
    MediaEngines engines; // before the store, which uses them to the end
    ClipStore store;
    QAction updates;
    std::unique_ptr<MainWindow> window;
};
