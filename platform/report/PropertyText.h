#pragma once

// Text forms of item properties in templates and style sheets:
//   font  "Arial,8,bold,italic,underline"   frame "LTRB" | "all" | "none"
//   align "center,middle"                    rect  "left,top,width,height"
//   bool  "true" | "false"                   colour "#rrggbb" or a colour name

#include "ReportDefinition.h"

#include <QStringView>

namespace k4::report::text {

bool toBool(QStringView value);
double toNumber(QStringView value);
QRectF toRect(QStringView value);
QFont toFont(QStringView value);
QColor toColor(QStringView value);
FrameSides toFrameSides(QStringView value);
Qt::Alignment toAlignment(QStringView value);
ShapeKind toShape(QStringView value);
BandKind toBandKind(QStringView value);
QMarginsF toMargins(QStringView value);
QSizeF toPaperSize(QStringView value);

} // namespace k4::report::text
