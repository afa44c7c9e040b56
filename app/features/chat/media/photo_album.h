// The photo album of the thread, one painted item: the grid of up to four photos ("+N" on the
// fourth when there are more), the selection marks, the three-state checkbox in selection mode,
// and the line "N photos", "k selected" and the time. A click opens the album gallery, or
// toggles the photo while selecting; a long press toggles it. The thread draws one album per
// group of two or more image-only messages.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/media/photo_album_time.h"
#include "features/chat/thread/chat_thread_item.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <functional>
#include <optional>

class ApiClient;
class ChatPhoto;

namespace photo_album {

inline constexpr int kBubbleWidth = 310;
inline constexpr int kInnerMargin = 3;
inline constexpr int kGap = 3;

// The grid's height for an album of n photos: one row for two, two rows otherwise.
int gridHeight(int n);
// The tiles of the grid (at most four), in a grid `width` wide, oldest photo first.
QList<QRectF> tileRects(int n, qreal width);
// The number on the fourth tile ("+" and the count of photos not shown), else 0.
int hiddenCount(int n, int tile);

}  // namespace photo_album

class PhotoAlbumItem : public ChatThreadItem {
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

  PhotoAlbumItem(ChatThreadItemHost *host, Options options);
  ~PhotoAlbumItem() override;

  static QString keyOf(const QList<ChatMessage> &oldestFirst);
  // The key of the album whose oldest photo is the message `oldestId`.
  static QString keyOf(qint64 oldestId);
  QString key() const override { return keyOf(options_.messages); }
  int layout(int width) override;
  void paint(QPainter &painter) const override;
  QString hitTest(QPoint point) const override;
  bool click(QPoint point, Qt::MouseButton button) override;
  bool longPress(QPoint point) override;
  QString accessibleName() const override;

  const QList<ChatMessage> &messages() const { return options_.messages; }
  bool selectionMode() const { return options_.selectionMode; }
  int selectedCount() const;
  Qt::CheckState checkState() const;
  QString footerText() const;
  // "{count} photos" in the language of the moment.
  QString countText() const;
  int tileCount() const { return qMin<int>(int(options_.messages.size()), 4); }
  // The photos of the tiles, made when the album is first painted (at most four load here; the
  // rest only in the gallery).
  const QList<ChatPhoto *> &photos() const { return photos_; }
  QRect tileRect(int index) const;
  QRect checkboxRect() const;
  QRect bubbleRect() const;
  // Changes the checkbox as a click on it does.
  void toggleCheckbox();

 private:
  int tileAt(QPoint point) const;
  void ensurePhotos() const;
  int footerHeight() const;

  Options options_;
  mutable QList<ChatPhoto *> photos_;
  int width_ = 0;
  int footerHeight_ = 28;
};
