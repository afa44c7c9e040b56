#include "shared/pdf_first_page.h"

#include "shared/media_modules.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>

namespace pdf_first_page {

namespace {

QImage renderNow(const QByteArray &bytes, QSize box) {
  // Without the PDF module there is no picture, as for bytes that are no PDF.
  const media_modules::PdfModule *pdf = media_modules::pdf();
  if (!pdf) return {};
  return pdf->renderFirstPage(bytes, [box](QSizeF points) {
    return (points * fittingDpi(points, box) / 72.0).toSize().expandedTo(QSize(1, 1));
  });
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
