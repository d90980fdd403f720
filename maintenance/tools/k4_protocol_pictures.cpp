// Draws the pictures that the maintenance protocol templates place in their
// boxes: a tick, an empty box and the mark of a reading. Usage:
//   k4_protocol_pictures <folder>
// writes R10_checked.png, R10_unchecked.png and R10_value.png there.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// The pictures are drawn at the box size in report units, one pixel per unit.
constexpr int kSize = 15;

QImage draw(const std::function<void(QPainter&)>& paint) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

void tick(QPainter& painter) {
    QPen pen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath path;
    path.moveTo(3.0, 7.8);
    path.lineTo(6.2, 11.0);
    path.lineTo(12.0, 3.8);
    painter.drawPath(path);
}

void readingMark(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    QPainterPath arrow;
    arrow.moveTo(4.5, 3.5);
    arrow.lineTo(11.0, 7.5);
    arrow.lineTo(4.5, 11.5);
    arrow.closeSubpath();
    painter.drawPath(arrow);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: k4_protocol_pictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char* file;
        std::function<void(QPainter&)> paint;
    } pictures[] = {
        {"R10_checked.png", tick},
        {"R10_unchecked.png", [](QPainter&) {}},
        {"R10_value.png", readingMark},
    };
    for (const auto& picture : pictures) {
        const QString file = folder.filePath(QString::fromLatin1(picture.file));
        if (!draw(picture.paint).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
