/*
 * Reports once immediately, then repeatedly from a timer that ends with parent; otherwise nothing
 * starts.
 */
#include "ui/qt/GdiStatsTimer.h"

#include <QTimer>

#include "ui/shared/Diagnostics.h"

void StartGdiStatsReport(QObject* parent) {
    if (!GdiStatsWanted()) return;
    ReportGdiStats("start");
    auto* timer = new QTimer(parent);
    QObject::connect(timer, &QTimer::timeout, [] { ReportGdiStats("live"); });
    timer->start(10000);
}
