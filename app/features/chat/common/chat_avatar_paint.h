// The chat participant's round avatar as painted: the initials circle, and the company pictures
// that painted lists (the conversation list) draw without a widget per row.
#pragma once

#include <QCache>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>

class QPainter;
class QWidget;

// The initials on a filled circle: deep green with white letters for the highlighted (open)
// chat, pale green with ink letters otherwise, in heavy type 0.62 of the radius.
void paintChatInitialsAvatar(QPainter &painter, const QRectF &circle, const QString &initials, bool highlighted,
                             const QFont &base);

// Company pictures for a painted view, loaded once each through the profile-picture cache and
// kept cut to a circle; a bounded number of them stays in memory.
class ChatAvatarPictures : public QObject {
  Q_OBJECT
 public:
  explicit ChatAvatarPictures(QWidget *view);
  // The picture of `url` at `diameter` logical pixels, or a null pixmap while it loads (the first
  // ask starts the load) or when it cannot be had.
  QPixmap picture(const QString &url, int diameter, qreal devicePixelRatio);

 Q_SIGNALS:
  void loaded();

 private:
  QCoro::Task<> load(QString url);

  QPointer<QWidget> view_;
  QCache<QString, QPixmap> circles_{64};
  QCache<QString, QByteArray> bytes_{64};
  QSet<QString> loading_;
  QSet<QString> failed_;
};
