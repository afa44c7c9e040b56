// The first page of a PDF as a picture (attachment previews): rendered off the UI thread by the
// PDF module, one document at a time, as the PDF library is not safe to use from two threads
// at once.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QSize>

namespace pdf_first_page {

inline constexpr qreal kMaxDpi = 120;

// The resolution that fits a page of `pointSize` (1/72 inch) into `box` device pixels, at most
// kMaxDpi.
qreal fittingDpi(const QSizeF &pointSize, const QSize &box);

// Page 1 rendered to fit `box` device pixels; a null image when the bytes are no readable PDF.
QCoro::Task<QImage> render(QByteArray bytes, QSize box);

}  // namespace pdf_first_page
