#pragma once

#include "PreparedPage.h"

class QPainter;
class QPagedPaintDevice;

namespace k4::report {

// Paints prepared pages; the preview, the printer and the PDF writer share it.
// paintPage expects a painter whose coordinates are report units.
void paintPage(QPainter& painter, const PreparedPage& page);

// Paints pages first..last (0-based, inclusive) on a printer or PDF writer,
// one sheet each, at the device's resolution. False when painting could not start.
bool paintPages(QPagedPaintDevice& device, const std::vector<PreparedPage>& pages, int first, int last);

} // namespace k4::report
