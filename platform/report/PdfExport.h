#pragma once

#include "PreparedPage.h"

#include <QString>

class QWidget;

namespace k4::report {

// Export of prepared pages to a PDF file through QPdfWriter. With the
// settings dialog on, the user first chooses the pages and whether the file
// opens afterwards; the file name is asked through the program's services,
// starting in the folder of the session's last export, else in the user's
// documents folder.
class PdfExport {
public:
    struct Settings {
        int fromPage = 1; // 1-based, inclusive
        int toPage = 0;   // 0: to the last page
        bool openAfterExport = false;
        QString title;
        QString creator = QStringLiteral("Klarion4");
    };

    bool showDialog = true;
    bool showProgress = false;
    Settings settings;

    // Asks for settings and file, writes, opens on request; false when
    // cancelled or not written. A file that cannot be written is reported to
    // the user in a message box.
    bool exportInteractive(const std::vector<PreparedPage>& pages, QWidget* parent);
    // Writes the pages (per settings) to the file; false when it cannot be
    // written whole, and then the file is left as it was.
    bool exportToFile(const std::vector<PreparedPage>& pages, const QString& fileName) const;
};

// Writes all pages to a PDF file.
bool writePdf(const std::vector<PreparedPage>& pages, const QString& fileName, const QString& title = {});

} // namespace k4::report
