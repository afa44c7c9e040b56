// The wallpaper picker of the chat settings: an expandable card with the doodles check box, the
// 24 colour swatches and a live preview drawn with the same colours and the doodle layer.
#pragma once

#include "core/records/chat_wallpapers.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QVariantAnimation;
class SettingsTile;

// The doodle layer: rows of a circle, a rounded box and a stroke every 96 by 72 pixels, odd
// rows shifted by half a step, in a faint ink of the brightness.
void paintSettingsDoodles(QPainter &painter, const QSizeF &size, bool dark);

// One wallpaper as an 82-pixel square in its colour for the theme; the selected one has a
// border and a check mark (the default one always shows its name).
class WallpaperSwatch : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kSize = 82;
  WallpaperSwatch(const ChatWallpaperOption &option, QWidget *parent = nullptr);
  const ChatWallpaperOption &option() const { return option_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // How far the selection has come in (0..1); its shadow is painted by the row beneath.
  double selection() const { return selection_; }
  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  // The selection changes only through setSelected, which the owner calls for a click.
  void nextCheckState() override {}

 private:
  void showSelection(bool selected);

  const ChatWallpaperOption &option_;
  QVariantAnimation *fade_;
  bool selected_ = false;
  double selection_ = 0;
};

// The box that shows the chosen colour with the doodles and a sample bubble.
class WallpaperPreview : public QWidget {
  Q_OBJECT
 public:
  explicit WallpaperPreview(QWidget *parent = nullptr);
  void showOption(const ChatWallpaperOption &option, bool doodles);
  const ChatWallpaperOption &option() const { return *option_; }
  bool doodles() const { return doodles_; }
  // How many times the doodle layer was drawn; it is kept per brightness and size.
  int doodleDraws() const { return doodleDraws_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  const QPixmap &doodleLayer(bool dark);

  const ChatWallpaperOption *option_;
  bool doodles_ = true;
  QPixmap layer_;
  bool layerDark_ = false;
  int doodleDraws_ = 0;
};

class ChatWallpaperPicker : public QWidget {
  Q_OBJECT
 public:
  explicit ChatWallpaperPicker(QWidget *parent = nullptr);

  // Shows the stored choice; an unknown key shows the default one with no swatch selected.
  void showChoice(const QString &key, bool doodles);
  void setExpanded(bool expanded);
  bool isExpanded() const;
  // Fires with a swatch's key or the doodles box's new value.
  std::function<void(QString)> onKeyChosen;
  std::function<void(bool)> onDoodlesChosen;

  SettingsTile *header() const { return header_; }
  QCheckBox *doodlesBox() const { return doodles_; }
  const QList<WallpaperSwatch *> &swatches() const { return swatches_; }
  WallpaperPreview *preview() const { return preview_; }
  // The header's subtitle for the stored key.
  static QString subtitleFor(const QString &key);

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();

  SettingsTile *header_;
  QWidget *body_;
  QCheckBox *doodles_;
  QLabel *colourLabel_;
  QList<WallpaperSwatch *> swatches_;
  WallpaperPreview *preview_;
  QString key_;
};
