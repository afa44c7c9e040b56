// The PDF module: first-page pictures and the viewer's pages through Qt Pdf.
#include "shared/media_modules.h"

#include <QBuffer>
#include <QMutex>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace {

// Qt Pdf is not safe to use from two threads at once: first pages render one at a time.
QMutex &pdfLock() {
  static QMutex lock;
  return lock;
}

// The viewer's page of a PDF; QtPdf renders each page under its own process-wide lock, so
// documents rendering at once never meet inside the PDF library.
class PdfPage : public QWidget {
 public:
  PdfPage(const QByteArray &bytes, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fileViewerPdf"));
    buffer_.setData(bytes);
    buffer_.open(QIODevice::ReadOnly);
    document_ = new QPdfDocument(this);
    document_->load(&buffer_);
    view_ = new QPdfView(this);
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setPageSpacing(12);
    view_->setDocumentMargins(QMargins(24, 16, 24, 16));
    view_->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setProperty("pageCount", document_->pageCount());
  }
  ~PdfPage() override {
    // The document announces its closing; the view must not hear it half destroyed.
    view_->setDocument(nullptr);
    delete document_;
  }

 private:
  QBuffer buffer_;
  QPdfDocument *document_;
  QPdfView *view_;
};

class Module : public media_modules::PdfModule {
 public:
  QImage renderFirstPage(const QByteArray &bytes, const std::function<QSize(QSizeF)> &pixelsFor) const override {
    const QMutexLocker locked(&pdfLock());
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) return {};
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty()) return {};
    QImage image = document.render(0, pixelsFor(points));
    document.close();
    return image;
  }

  QWidget *createView(const QByteArray &bytes, QWidget *parent) const override { return new PdfPage(bytes, parent); }
};

}  // namespace

extern "C" Q_DECL_EXPORT const media_modules::PdfModule *vemtorPdfModule() {
  static const Module module;
  return &module;
}
