#pragma once

#include <QColor>
#include <QMdiSubWindow>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

class QHBoxLayout;
class QPushButton;

namespace k4::ui {

// What a child window needs of the window that holds it: where it stood the
// last time, a place to keep its position, and the screenshot print.
class MdiChildHost {
public:
    virtual ~MdiChildHost() = default;

    // The stored position of the window with this position name; empty when
    // the window opens at the top left corner of the client area.
    virtual std::optional<QPoint> storedChildPosition(const QString& positionName) = 0;
    virtual void storeChildPosition(const QString& positionName, const QPoint& position) = 0;
    virtual void printScreenShot(QWidget* window) = 0;
};

struct MdiChildOptions {
    QString caption{};      // the whole window caption
    QString positionName{}; // names the stored position ("Anlagen"); empty: none
    QString helpPage{};     // file below daten/help/ ("anlagen.html"); empty: no help button
    QString helpHint = QStringLiteral("Hilfe"); // "Hilfe zu Anlagen"
    // The client area's size when the window first opens; the window is never
    // smaller than its controls need and may be made larger. Empty: the size
    // the controls ask for.
    std::optional<QSize> clientSize{};
};

// The frame of every child window of the main window: the maximise entry of
// the system menu removed, placed at its stored position and sized when it is
// first shown, its position stored when it closes, freed when closed, a button row
// with "Hilfe" (its help page through the shell) and "Drucken" (screenshot
// through the host), and the maroon look of a window that only shows data.
//
// A window puts its controls into body() and further buttons into
// buttonBar(); it refuses to close by overriding FormCloseQuery and does its
// own closing work in FormClose.
class MdiChild : public QMdiSubWindow {
public:
    MdiChild(MdiChildHost& host, MdiChildOptions options);

    QWidget* body() const { return m_body; }
    QHBoxLayout* buttonBar() const { return m_buttonBar; }
    QPushButton* agbHilfe = nullptr; // absent when the window has no help page
    QPushButton* agbDrucken = nullptr;

    // A window that only shows data (another workstation holds its lock).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    static QColor readOnlyColour() { return QColor(128, 0, 0); }

    // Selects the first page of a window that has pages; the main window calls
    // it where a command opens a window on its first page.
    virtual void ShowFirstPage() {}

    const QString& positionName() const { return m_options.positionName; }

    // Runs the window's close check without closing it: the main window asks
    // every child window before it closes itself.
    bool CloseQuery();
    // Closes a window whose close check has passed already, without asking
    // again: its closing work runs and its position is stored.
    void CloseChecked();

protected:
    // false keeps the window open.
    virtual bool FormCloseQuery() { return true; }
    // Runs once the window is certain to close, before its position is stored.
    virtual void FormClose() {}

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    MdiChildHost& host() const { return m_host; }

private:
    void removeMaximizeEntry();
    void resizeToStartingSize();
    void agbHilfeClick();
    void agbDruckenClick();

    MdiChildHost& m_host;
    MdiChildOptions m_options;
    bool m_closeChecked = false;
    QWidget* m_content;
    QWidget* m_body;
    QHBoxLayout* m_buttonBar;
    bool m_readOnly = false;
    bool m_placed = false;
};

} // namespace k4::ui
