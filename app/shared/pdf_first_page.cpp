#include "shared/pdf_first_page.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QMutex>
#include <QPdfDocument>
#include <QtConcurrent>

namespace pdf_first_page {

namespace {

QMutex &pdfLock() {
  static QMutex lock;
  return lock;
}

QImage renderNow(const QByteArray &bytes, QSize box) {
  const QMutexLocker locked(&pdfLock());
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QPdfDocument document;
  document.load(&buffer);
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) return {};
  const QSizeF points = document.pagePointSize(0);
  if (points.isEmpty()) return {};
  const qreal dpi = fittingDpi(points, box);
  const QSize pixels = (points * dpi / 72.0).toSize().expandedTo(QSize(1, 1));
  QImage image = document.render(0, pixels);
  document.close();
  return image;
}

}  // namespace

qreal fittingDpi(const QSizeF &pointSize, const QSize &box) {
  if (pointSize.isEmpty()) return kMaxDpi;
  const qreal fit = qMin(box.width() / pointSize.width(), box.height() / pointSize.height()) * 72.0;
  return qBound<qreal>(1.0, fit, kMaxDpi);
}

QCoro::Task<QImage> render(QByteArray bytes, QSize box) {
  QFuture<QImage> rendering = QtConcurrent::run(renderNow, bytes, box);
  co_return co_await rendering;
}

}  // namespace pdf_first_page
