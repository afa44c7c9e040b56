// The photo album of the thread: the grid of up to four photos ("+N" on the fourth when there
// are more), the selection marks, the three-state checkbox in selection mode, and the line
// "N photos", "k selected" and the time. A tap opens the album gallery, or toggles the photo
// while selecting; a long press toggles it. The thread draws one album per group of two or
// more image-only messages.
#pragma once

#include "core/records/chat_records.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class ApiClient;
class ChatPhoto;

namespace photo_album {

inline constexpr int kBubbleWidth = 310;
inline constexpr int kInnerMargin = 3;
inline constexpr int kGap = 3;
inline constexpr int kLongPressMs = 500;

// The grid's height for an album of n photos: one row for two, two rows otherwise.
int gridHeight(int n);
// The tiles of the grid (at most four), in a grid `width` wide, oldest photo first.
QList<QRectF> tileRects(int n, qreal width);
// The number on the fourth tile ("+" and the count of photos not shown), else 0.
int hiddenCount(int n, int tile);
// "HH:mm" for today, else "M/d", in local time; empty for a missing or unreadable time.
QString shortTime(const std::optional<QString> &createdAt);

}  // namespace photo_album

class PhotoAlbumBubble : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    ApiClient *api = nullptr;
    QList<ChatMessage> messages;  // oldest first
    bool isMine = false;
    QSet<qint64> selectedMessageIds;
    bool selectionMode = false;
    // Toggles the message's selection in the chat.
    std::function<void(const ChatMessage &)> onSelect;
  };

  explicit PhotoAlbumBubble(Options options, QWidget *parent = nullptr);

  // The chat's selection changed.
  void setSelection(QSet<qint64> selectedMessageIds, bool selectionMode);

  QString identityKey() const;
  int selectedCount() const;
  Qt::CheckState checkState() const;
  QString footerText() const;
  int tileCount() const { return int(tiles_.size()); }
  QRect tileRect(int index) const;
  QRect checkboxRect() const;
  QRect bubbleRect() const;
  // Changes the checkbox as a click on it does.
  void toggleCheckbox();

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  int tileAt(QPointF point) const;
  void tapTile(int index);
  void openGallery(const ChatMessage &message);
  int footerHeight() const;

  Options options_;
  QList<ChatPhoto *> tiles_;
  QTimer longPress_;
  int pressedTile_ = -1;
  bool longPressed_ = false;
};
