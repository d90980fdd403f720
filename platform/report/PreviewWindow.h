#pragma once

#include "PreparedPage.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace k4::report {

class PdfExport;

// The preview's tool bar buttons, as bits of PreviewOptions::buttons.
enum class PreviewButton {
    Print = 0,
    Load,
    Save,
    Export,
    Zoom,
    Find,
    Outline,
    PageSetup,
    Tools,
    Edit,
    Navigator,
    ExportQuick,
    NoClose
};

struct PreviewOptions {
    unsigned buttons = 0x1FFF & ~(1u << static_cast<int>(PreviewButton::NoClose));
    bool allowEdit = true;
    bool maximized = true;
    bool modal = true;

    bool has(PreviewButton button) const { return buttons & (1u << static_cast<int>(button)); }
    static unsigned bit(PreviewButton button) { return 1u << static_cast<int>(button); }
};

class PageView;

// The modal preview of prepared pages: print, zoom, find and PDF export on
// its tool bar, as the options choose. Pages are shown, never edited. It opens
// at the size the previous preview was left at, the first time at one that
// shows a whole page width; a page wider than the window is shown at page width.
class PreviewWindow : public QDialog {
public:
    PreviewWindow(const std::vector<PreparedPage>& pages, const PreviewOptions& options, PdfExport* pdfExport,
                  QWidget* parent = nullptr);

    // The tool bar's buttons, for the program and its tests.
    QToolButton* printButton() const { return m_print; }
    QToolButton* exportButton() const { return m_export; }
    QComboBox* zoomBox() const { return m_zoom; }
    QLineEdit* findEdit() const { return m_find; }
    QToolButton* findButton() const { return m_findNext; }
    PageView* pageView() const { return m_view; }

    void print();
    // false when cancelled or not written (the export has told the user why).
    bool exportPdf();
    // Moves to the next item whose text contains the search text; false when none.
    bool findNext();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize pageWidthSize() const;
    void applyZoom();
    void showPageNumber();

    const std::vector<PreparedPage>& m_pages;
    PdfExport* m_pdfExport;
    QToolButton* m_print = nullptr;
    QToolButton* m_export = nullptr;
    QComboBox* m_zoom = nullptr;
    QLineEdit* m_find = nullptr;
    QToolButton* m_findNext = nullptr;
    QLabel* m_pageLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    int m_foundPage = -1;
    int m_foundItem = -1;
    bool m_shown = false;
};

// Shows the pages one below the other at a zoom factor; marks a found item.
class PageView : public QWidget {
public:
    explicit PageView(const std::vector<PreparedPage>& pages, QWidget* parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void setHighlight(int page, QRectF rect);
    // Top of a page and a rectangle of it in widget pixels.
    QRect pageRect(int page) const;
    QRect unitsToWidget(int page, const QRectF& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSize();

    const std::vector<PreparedPage>& m_pages;
    double m_zoom = 1.0;
    int m_highlightPage = -1;
    QRectF m_highlight;
};

} // namespace k4::report
