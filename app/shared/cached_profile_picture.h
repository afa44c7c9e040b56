// A profile picture from the media cache, covering its box (cropped to fill). Its fallback view
// shows while there is no picture, while it loads and when it cannot be loaded or decoded.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

class ApiClient;

class CachedProfilePicture : public QWidget {
  Q_OBJECT
 public:
  // The picture takes `size`; the fallback becomes a child that fills it.
  CachedProfilePicture(const std::optional<QString> &url, QWidget *fallback, QSize size, QWidget *parent = nullptr);

  // Clips the picture to the oval inscribed in the box (the fallback draws its own shape).
  void setOvalClip(bool oval);
  // A different address configures the view again; the same one keeps the picture and its load.
  void setUrl(const std::optional<QString> &url);

  QString resolvedUrl() const { return resolved_; }
  bool showsPicture() const { return !decoded_.isNull(); }
  bool isLoading() const { return loading_; }
  QWidget *fallback() const { return fallback_; }

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  // Follows the client of the root above and the trimmed address; starts at most one load per
  // client and resolved address.
  void configure();
  QCoro::Task<> load(QPointer<ApiClient> client, QString resolved, quint64 generation);
  void showBytes(const QByteArray &bytes);
  void showFallback();

  std::optional<QString> url_;
  QWidget *fallback_;
  bool oval_ = false;
  QPointer<ApiClient> client_;
  QString resolved_;
  QByteArray bytes_;
  QPixmap decoded_;
  QPixmap scaled_;  // `decoded_` cut to the box at the screen's pixel ratio, made on first paint
  bool loading_ = false;
  quint64 generation_ = 0;
};
