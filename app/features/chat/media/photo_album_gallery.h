// The album gallery: a full-window page listing every photo of an album large, one under the
// other, with its name and time; photos are selected and deselected for the chat's selection
// (select all / clear selection in the top bar), and a tap opens the file viewer over all of
// them at that photo.
#pragma once

#include "core/records/chat_records.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class ApiClient;
class QAbstractButton;
class QScrollArea;
class QVariantAnimation;

class PhotoAlbumGallery : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kScrollMs = 280;

  PhotoAlbumGallery(ApiClient *api, QList<ChatMessage> messages, qint64 initialMessageId,
                    QSet<qint64> initialSelectedIds, std::function<void(const ChatMessage &)> onToggleSelection,
                    QWidget *parent = nullptr);

  const QSet<qint64> &selectedMessageIds() const { return selected_; }
  // The header's two lines and the action's tooltip.
  QString titleText() const;
  QString subtitleText() const;
  QAbstractButton *selectAllButton() const { return selectAll_; }
  QWidget *card(qint64 messageId) const { return cards_.value(messageId); }
  QAbstractButton *selectButton(qint64 messageId) const;
  QScrollArea *list() const { return list_; }

  void toggleSelection(const ChatMessage &message);
  void selectAllOrClear();
  void openViewer(int index);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  int selectedInAlbum() const;
  void refresh();
  void scrollToInitial();
  void sizePhotos();

  ApiClient *api_;
  QList<ChatMessage> messages_;
  qint64 initialMessageId_;
  QSet<qint64> selected_;
  std::function<void(const ChatMessage &)> onToggleSelection_;
  QWidget *header_ = nullptr;
  QAbstractButton *selectAll_ = nullptr;
  QScrollArea *list_ = nullptr;
  QHash<qint64, QWidget *> cards_;
  QHash<QObject *, int> photoIndex_;
  QVariantAnimation *scroll_ = nullptr;
  bool scrolled_ = false;
  // Long press on a photo.
  QObject *pressed_ = nullptr;
  bool longPressed_ = false;
  class QTimer *longPress_ = nullptr;
};

// Pushes the gallery as a full-window page (Escape closes it) over `context`'s window.
PhotoAlbumGallery *openPhotoAlbumGallery(QWidget *context, ApiClient *api, QList<ChatMessage> messages,
                                         qint64 initialMessageId, QSet<qint64> initialSelectedIds,
                                         std::function<void(const ChatMessage &)> onToggleSelection);
