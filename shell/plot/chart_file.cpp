// Rendering a chart through a scene of its own onto an image or an SVG file.
#include "shell/plot/chart_file.h"

#include <QBuffer>
#include <QChart>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "shell/plot/byte_file.h"

namespace velk {

bool SaveChartPicture(QChart& chart, const QString& path, QSize size, QString* error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
    if (error) *error = QStringLiteral("The picture \"%1\" must end in .png or .svg.").arg(path);
    return false;
  }
  QGraphicsScene scene;
  QGraphicsScene* previous = chart.scene();
  if (previous) previous->removeItem(&chart);
  scene.addItem(&chart);
  chart.resize(size);
  scene.setSceneRect(0, 0, size.width(), size.height());

  // The picture is made in memory and written through the atomic writer:
  // a failed write leaves an earlier picture alone.
  QByteArray bytes;
  QBuffer file(&bytes);
  bool ok = file.open(QIODevice::WriteOnly);
  if (ok && suffix == QLatin1String("svg")) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(chart.title());
    QPainter painter(&svg);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter);
  } else if (ok) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      scene.render(&painter);
    }
    ok = image.save(&file, "PNG");
  }
  file.close();
  ok = ok && WriteBytesAtomically(path, bytes, "picture");
  scene.removeItem(&chart);
  if (previous) previous->addItem(&chart);
  if (!ok && error) *error = QStringLiteral("Can not write the picture \"%1\".").arg(path);
  return ok;
}

}  // namespace velk
