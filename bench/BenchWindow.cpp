#include "BenchWindow.h"

#include "app/ui/VisibleChildrenAccessible.h"

BenchWindow::BenchWindow(const QString &folder, Tours finishedTours)
    : settings(folder + QStringLiteral("/settings.conf")), tourSettings(folder + QStringLiteral("/tours.conf")), tours(tourSettings),
      updates(QStringLiteral("Check for Updates\u2026"))
{
    VisibleChildrenAccessible::install();
    if (finishedTours == Tours::finished) {
        for (const Tour &tour : TourManager::tours())
            tours.markCompleted(tour.id);
    }
    store.setMediaEngines(&engines);
    window = std::make_unique<MainWindow>(store, settings, tours, &updates);
    window->resize(1400, 900);
    window->show();
}
