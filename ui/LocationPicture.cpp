/*
 * Paints the globe and then the handset over it, with all sizes as fractions of the side so that
 * the picture scales.
 */
#include "ui/LocationPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

QPixmap DrawLocationPicture(int side) {
  // A side of 0 or less would give a null pixmap that cannot be painted on, so 8 pixels is the
  // least.
  side = qMax(side, 8);
  QPixmap picture(side, side);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);

  // The globe: sea, two land masses, meridians and the equator.
  const qreal s = side;
  const QRectF globe(s * 0.08, s * 0.08, s * 0.84, s * 0.84);
  // The outline grows with the picture but never gets thinner than one pixel: side 120 gives 5,
  // side 16 gives 1.
  p.setPen(QPen(QColor(20, 60, 120), qMax<qreal>(1.0, s / 24)));
  p.setBrush(QColor(70, 140, 215));
  p.drawEllipse(globe);

  // The clip keeps land and lines inside the globe. The matching restore lifts it, or the handset
  // would be cut off at the globe's edge.
  p.save();
  QPainterPath clip;
  clip.addEllipse(globe);
  p.setClipPath(clip);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(80, 170, 90));
  QPainterPath land;
  land.moveTo(s * 0.20, s * 0.30);
  land.cubicTo(s * 0.35, s * 0.15, s * 0.50, s * 0.28, s * 0.45, s * 0.45);
  land.cubicTo(s * 0.40, s * 0.60, s * 0.25, s * 0.55, s * 0.20, s * 0.30);
  land.moveTo(s * 0.55, s * 0.55);
  land.cubicTo(s * 0.75, s * 0.45, s * 0.90, s * 0.65, s * 0.70, s * 0.85);
  land.cubicTo(s * 0.60, s * 0.90, s * 0.50, s * 0.70, s * 0.55, s * 0.55);
  p.drawPath(land);
  p.setPen(QPen(QColor(255, 255, 255, 120), qMax<qreal>(1.0, s / 40)));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(s * 0.30, s * 0.08, s * 0.40, s * 0.84));
  p.drawLine(QPointF(s * 0.5, s * 0.08), QPointF(s * 0.5, s * 0.92));
  p.drawLine(QPointF(s * 0.08, s * 0.5), QPointF(s * 0.92, s * 0.5));
  p.restore();

  // The handset, across the lower right.
  p.translate(s * 0.62, s * 0.66);
  // The origin was moved first, so the handset turns about its own place and not about the
  // picture's corner. Negative angles turn counter-clockwise.
  p.rotate(-35);
  p.setPen(QPen(QColor(30, 30, 30), qMax<qreal>(1.0, s / 32)));
  p.setBrush(QColor(235, 235, 235));
  QPainterPath handset;
  const qreal w = s * 0.46, h = s * 0.12;
  handset.addRoundedRect(QRectF(-w / 2, -h / 2, w, h), h / 2, h / 2);
  handset.addRoundedRect(QRectF(-w / 2, -h / 2, h * 1.3, h * 1.9), h / 3, h / 3);
  handset.addRoundedRect(QRectF(w / 2 - h * 1.3, -h / 2, h * 1.3, h * 1.9), h / 3, h / 3);
  // The body and both end pieces overlap. Winding fill keeps the overlaps solid, and simplified
  // merges the three shapes into one outline without inner lines.
  handset.setFillRule(Qt::WindingFill);
  p.drawPath(handset.simplified());
  return picture;
}

}  // namespace corvane
