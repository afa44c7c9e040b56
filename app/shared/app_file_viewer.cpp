#include "shared/app_file_viewer.h"

#include "core/errors.h"
#include "core/platform/save_downloaded_file.h"
#include "core/task_util.h"
#include "shared/busy_spinner.h"
#include "shared/confirm_dialog.h"
#include "shared/icons.h"
#include "shared/message_bar.h"
#include "shared/page_stack.h"

#include <QBuffer>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool endsWithAny(const QString &name, std::initializer_list<const char *> endings) {
  for (const char *ending : endings)
    if (name.endsWith(QLatin1StringView(ending))) return true;
  return false;
}

QString formatFileSize(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  const double kb = bytes / 1024.0;
  if (kb < 1024) return QStringLiteral("%1 KB").arg(kb, 0, 'f', 1);
  return QStringLiteral("%1 MB").arg(kb / 1024.0, 0, 'f', 1);
}

QToolButton *whiteIconButton(const QString &icon, const QString &label) {
  auto *button = new QToolButton;
  button->setAutoRaise(true);
  button->setIcon(tintedIconSet(icon, 22, Qt::white));
  button->setIconSize(QSize(22, 22));
  button->setFixedSize(44, 44);
  button->setToolTip(label);
  button->setAccessibleName(label);
  return button;
}

}  // namespace

bool AppFileViewerItem::isVideo() const {
  const QString mime = mimeType.value_or(QString()).toLower();
  return mime.startsWith(QLatin1StringView("video/")) || endsWithAny(name.toLower(), {".mp4", ".mov", ".m4v", ".webm"});
}

bool AppFileViewerItem::isPdf() const {
  return mimeType.value_or(QString()).toLower() == QLatin1StringView("application/pdf") ||
         name.toLower().endsWith(QLatin1StringView(".pdf"));
}

bool AppFileViewerItem::isImage() const {
  return mimeType.value_or(QString()).toLower().startsWith(QLatin1StringView("image/"));
}

AppFileViewer::AppFileViewer(QList<AppFileViewerItem> items, int initialIndex, QString title,
                             QList<AppFileViewerAction> actions, QWidget *parent)
    : QWidget(parent),
      items_(std::move(items)),
      current_(qBound(0, initialIndex, int(items_.size()) - 1)),
      pages_(new QStackedWidget),
      image_(new QLabel),
      pdfPage_(new QWidget),
      filePage_(new QWidget),
      fileText_(new QLabel),
      errorPage_(new QWidget),
      errorText_(new QLabel),
      loadingPage_(new QWidget),
      download_(new QPushButton) {
  setObjectName(QStringLiteral("appFileViewer"));
  // The viewer is always black with white ink, whatever the theme.
  QPalette dark = palette();
  dark.setColor(QPalette::Window, Qt::black);
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::ButtonText, Qt::white);
  setPalette(dark);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *bar = new QHBoxLayout;
  bar->setContentsMargins(6, 6, 6, 6);
  QToolButton *closeButton = whiteIconButton(QStringLiteral("close"), QStringLiteral("Close"));
  closeButton->setObjectName(QStringLiteral("viewerClose"));
  connect(closeButton, &QToolButton::clicked, this, &AppFileViewer::close);
  bar->addWidget(closeButton);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(0);
  auto *titleLabel = new QLabel(title);
  titleLabel->setObjectName(QStringLiteral("viewerTitle"));
  titles->addWidget(titleLabel);
  const QString subtitle = subtitleText();
  if (!subtitle.isEmpty()) {
    auto *subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setObjectName(QStringLiteral("viewerSubtitle"));
    QPalette faded = dark;
    faded.setColor(QPalette::WindowText, QColor(255, 255, 255, 178));
    subtitleLabel->setPalette(faded);
    titles->addWidget(subtitleLabel);
  }
  bar->addLayout(titles, 1);
  for (const AppFileViewerAction &action : actions) {
    QToolButton *button = whiteIconButton(QString(), action.label);
    button->setIcon(action.icon);
    connect(button, &QToolButton::clicked, this, [this, run = action.onPressed] {
      close();
      if (run) run();
    });
    bar->addWidget(button);
  }
  bar->addSpacing(6);
  layout->addLayout(bar);

  auto *loadingColumn = new QVBoxLayout(loadingPage_);
  loadingColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);
  image_->setAlignment(Qt::AlignCenter);
  image_->setObjectName(QStringLiteral("viewerImage"));
  auto *pdfColumn = new QVBoxLayout(pdfPage_);
  pdfColumn->setContentsMargins(0, 0, 0, 0);
  auto *fileColumn = new QVBoxLayout(filePage_);
  fileText_->setAlignment(Qt::AlignCenter);
  fileText_->setWordWrap(true);
  fileColumn->addStretch(1);
  fileColumn->addWidget(fileText_);
  fileColumn->addStretch(1);
  auto *errorColumn = new QVBoxLayout(errorPage_);
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  auto *retry = new QPushButton(QStringLiteral("Try again"));
  retry->setObjectName(QStringLiteral("viewerRetry"));
  connect(retry, &QPushButton::clicked, this, [this] { runDetached(load(), QStringLiteral("load a file")); });
  errorColumn->addStretch(1);
  errorColumn->addWidget(errorText_);
  errorColumn->addWidget(retry, 0, Qt::AlignCenter);
  errorColumn->addStretch(1);
  for (QWidget *page : {loadingPage_, static_cast<QWidget *>(image_), pdfPage_, filePage_, errorPage_})
    pages_->addWidget(page);
  layout->addWidget(pages_, 1);

  auto *bottom = new QHBoxLayout;
  bottom->setContentsMargins(12, 8, 12, 12);
  download_->setObjectName(QStringLiteral("viewerDownload"));
  download_->setText(QStringLiteral("Download"));
  download_->setAccessibleName(QStringLiteral("Download"));
  download_->setProperty("variant", QStringLiteral("text"));
  download_->setIcon(tintedIconSet(QStringLiteral("download"), 20, Qt::white));
  connect(download_, &QPushButton::clicked, this,
          [this] { runDetached(downloadCurrent(), QStringLiteral("download a file")); });
  bottom->addStretch(1);
  bottom->addWidget(download_);
  bottom->addStretch(1);
  layout->addLayout(bottom);

  runDetached(load(), QStringLiteral("load a file"));
}

AppFileViewer::~AppFileViewer() = default;

QString AppFileViewer::subtitleText() const {
  QStringList parts;
  const QString subtitle = currentItem().subtitle.value_or(QString()).trimmed();
  if (!subtitle.isEmpty()) parts.append(subtitle);
  if (items_.size() > 1) parts.append(QStringLiteral("%1 / %2").arg(current_ + 1).arg(items_.size()));
  return parts.join(QStringLiteral("  •  "));
}

QString AppFileViewer::pageKind() const {
  QWidget *page = pages_->currentWidget();
  if (page == image_) return QStringLiteral("image");
  if (page == pdfPage_) return QStringLiteral("pdf");
  if (page == filePage_) return QStringLiteral("file");
  if (page == errorPage_) return QStringLiteral("error");
  return QStringLiteral("loading");
}

QCoro::Task<> AppFileViewer::load() {
  QPointer<AppFileViewer> self(this);
  pages_->setCurrentWidget(loadingPage_);
  const AppFileViewerItem item = currentItem();
  try {
    if (!item.loadBytes) throw AppError(QStringLiteral("This file cannot be loaded."));
    const QByteArray bytes = co_await item.loadBytes();
    if (!self) co_return;
    bytes_ = bytes;
    showBytes(bytes);
  } catch (const std::exception &error) {
    if (!self) co_return;
    bytes_.reset();
    errorText_->setText(errorText(error));
    pages_->setCurrentWidget(errorPage_);
  }
}

void AppFileViewer::showBytes(const QByteArray &bytes) {
  const AppFileViewerItem &item = currentItem();
  if (item.isPdf()) {
    auto *buffer = new QBuffer(pdfPage_);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto *document = new QPdfDocument(pdfPage_);
    document->load(buffer);
    if (document->status() == QPdfDocument::Status::Ready) {
      auto *view = new QPdfView(pdfPage_);
      view->setDocument(document);
      view->setPageMode(QPdfView::PageMode::MultiPage);
      view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
      pdfPage_->layout()->addWidget(view);
      pages_->setCurrentWidget(pdfPage_);
      return;
    }
  } else if (item.isImage() && pixmap_.loadFromData(bytes)) {
    showImage();
    pages_->setCurrentWidget(image_);
    return;
  }
  QString text = item.name;
  if (item.size) text += QStringLiteral("\n") + formatFileSize(*item.size);
  text += QStringLiteral("\n\nThis file cannot be previewed here. Download it to open it.");
  fileText_->setText(text);
  pages_->setCurrentWidget(filePage_);
}

void AppFileViewer::showImage() {
  if (pixmap_.isNull()) return;
  const QSize room = pages_->size().boundedTo(pixmap_.size() / pixmap_.devicePixelRatio());
  image_->setPixmap(pixmap_.scaled(room * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void AppFileViewer::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  showImage();
}

QCoro::Task<> AppFileViewer::downloadCurrent() {
  if (busy_ || !bytes_) co_return;
  QPointer<AppFileViewer> self(this);
  busy_ = true;
  download_->setEnabled(false);
  try {
    const bool saved = co_await saveDownloadedFile(*bytes_, currentItem().name);
    if (self && saved) MessageBar::show(this, QStringLiteral("File saved."));
  } catch (const std::exception &error) {
    if (self) MessageBar::show(this, errorText(error));
  }
  if (!self) co_return;
  busy_ = false;
  download_->setEnabled(true);
}

void AppFileViewer::close() {
  if (PageStack *stack = PageStack::find(this); stack && stack->top() == this)
    stack->pop();
  else
    deleteLater();
}

void AppFileViewer::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }

QCoro::Task<> showAppFileViewer(QWidget *context, QList<AppFileViewerItem> items, QString title,
                                QList<AppFileViewerAction> actions, int initialIndex) {
  if (items.isEmpty() || !context) co_return;
  auto *viewer = new AppFileViewer(std::move(items), initialIndex, std::move(title), std::move(actions));
  // Deleted later, not with this frame, because the frame resumes inside its signal.
  auto *gone = new confirm_detail::Answer;
  QObject::connect(viewer, &QObject::destroyed, gone, [gone] { gone->send(true); });
  PageStack::of(context)->push(viewer);
  co_await qCoro(gone, &confirm_detail::Answer::answered);
  gone->deleteLater();
}
