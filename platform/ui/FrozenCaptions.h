#pragma once

#include <QObject>

#include <vector>

class QTableView;

namespace k4::ui {

// Keeps the caption rows (at the top) and caption columns (at the left) of a
// table in place while the other cells scroll: views laid over the table's
// viewport draw them a second time, sharing its model, selection and delegate.
// The table scrolls per pixel in a direction that has captions, so cells slide
// under them. The views are made when the table is first shown.
class FrozenCaptions : public QObject {
    Q_OBJECT
public:
    explicit FrozenCaptions(QTableView* table);

    void setFixed(int rows, int columns);
    // After spans, sizes or hidden rows and columns of the table changed.
    void sync();
    // After the table's viewport moved or changed its size.
    void place();
    // How much of the viewport the captions cover.
    int rowsHeight() const;
    int columnsWidth() const;

Q_SIGNALS:
    void captionClicked(int row, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Part { Rows, Columns, Corner };
    struct Overlay {
        Part part;
        QTableView* view;
    };

    void createOverlays();
    QTableView* createOverlay(Part part);
    bool isShown(Part part) const;
    bool keepsRow(Part part, int row) const;
    bool keepsColumn(Part part, int column) const;
    void syncOverlay(const Overlay& overlay) const;
    void followSize(Qt::Orientation orientation, int section, int size);

    QTableView* m_table;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<Overlay> m_overlays;
};

} // namespace k4::ui
