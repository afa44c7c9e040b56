/*
 * Builds a sheet that shows itself from its constructor and is then filled and sized while on
 * screen. New content, a layout request from the panel, another height fraction and a window
 * resize all lead to place(), which works out the panel's geometry afresh from the current sizes.
 * Escape, a press beside the panel and a chosen entry all close through dismiss(). The dismissed_
 * flag is shared by dismiss() and the destructor, so dismissed() is emitted once in the sheet's
 * life.
 */
#include "shared/modal_sheet.h"

#include "shared/press_burst.h"

#include "shared/button_variant.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "theme/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 640;
constexpr int kRadius = 28;

// The panel paints its own rounded top and the drag handle.
class SheetPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The shape is kRadius taller than the panel, so its lower rounded corners fall outside the
    // widget and are clipped: the bottom edge stays square.
    path.addRoundedRect(QRectF(0, 0, width(), height() + kRadius), kRadius, kRadius);
    painter.fillPath(path, theme.scheme.surfaceContainerLow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(theme.scheme.onSurfaceVariant, 0.4));
    painter.drawRoundedRect(QRectF((width() - 32) / 2.0, 22, 32, 4), 2, 2);
  }
};
}  // namespace

ModalSheet::ModalSheet(QWidget *context, const QString &name) : WindowOverlay(context), panel_(new SheetPanel(this)) {
  setObjectName(QStringLiteral("modalSheet"));
  setAccessibleName(long_text::lineOf(name));
  setFocusPolicy(Qt::StrongFocus);
  content_ = new QVBoxLayout(panel_);
  // The top margin of 44 keeps content clear of the handle, which is painted from y 22 to 26.
  content_->setContentsMargins(16, 44, 16, 24);
  content_->setSpacing(4);
  // Content that grows after it was added (shown late, an image loaded) gets its room.
  panel_->installEventFilter(this);
  press_burst::spend();
  show();
  setFocus();
}

ModalSheet::~ModalSheet() {
  if (!dismissed_) {
    dismissed_ = true;
    Q_EMIT dismissed();
  }
}

void ModalSheet::setMaxHeightFraction(double fraction) {
  maxHeightFraction_ = fraction;
  place();
}

void ModalSheet::addContent(QWidget *content) {
  content_->addWidget(content);
  // The sheet is already on screen, where a new child would only be shown on a later turn and
  // count as empty until then: the panel would be placed with room for its handle only.
  if (!content->testAttribute(Qt::WA_WState_ExplicitShowHide)) content->show();
  place();
}

bool ModalSheet::eventFilter(QObject *watched, QEvent *event) {
  if (watched == panel_ && event->type() == QEvent::LayoutRequest) place();
  return WindowOverlay::eventFilter(watched, event);
}

QPushButton *ModalSheet::addEntry(const QString &icon, const QString &label, std::function<void()> action) {
  auto *entry = new QPushButton(label);
  setButtonVariant(entry, ButtonVariant::Text);
  entry->setProperty("sheetEntry", true);
  entry->setIcon(themedIcon(icon, 24, icon_colour::role(&ColorScheme::onSurfaceVariant)));
  entry->setIconSize(QSize(24, 24));
  entry->setStyleSheet(QStringLiteral("text-align: left; padding-left: 16px;"));
  entry->setMinimumHeight(56);
  connect(entry, &QPushButton::clicked, this, [this, action = std::move(action)] {
    // dismiss() only schedules the deletion, so this lambda and its captured action are still
    // alive on the next line. Slots directly connected to dismissed() have run by then.
    dismiss();
    if (action) action();
  });
  addContent(entry);
  return entry;
}

void ModalSheet::dismiss() {
  if (dismissed_) return;
  // Set before the signal goes out, so a slot that calls dismiss() again returns at once, and the
  // destructor later stays silent.
  dismissed_ = true;
  press_burst::spend();
  hide();
  Q_EMIT dismissed();
  deleteLater();
}

void ModalSheet::place() {
  const int width = qMin(kMaxWidth, this->width());
  // In a window of 1000 by 800 with a fraction of 0.5 the cap is min(728, 400) = 400. A panel that
  // asks for 500 gets 400 and sits at x 180, y 400, 640 wide.
  const int cap = qMin(this->height() - 72, int(this->height() * maxHeightFraction_));
  const int height = qMin(panel_->sizeHint().height(), cap);
  panel_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

void ModalSheet::windowResized() { place(); }

void ModalSheet::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), withOpacity(VemtorTheme::current().scheme.scrim, 0.32));
}

void ModalSheet::mousePressEvent(QMouseEvent *event) {
  // A press on a bare part of the panel is passed up to this handler too, so its position has to
  // be tested.
  if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void ModalSheet::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    return;
  }
  WindowOverlay::keyPressEvent(event);
}
