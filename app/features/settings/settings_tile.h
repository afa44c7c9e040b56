// One tappable row of the settings: a leading icon, a title and a subtitle on one line each (cut
// with an ellipsis), optionally a trailing icon (a chevron, an expand arrow). The section tiles, the shortcuts of the
// list and the entries of the panes are all of this kind; it paints itself from the current theme.
#pragma once

#include <QAbstractButton>

class QPainter;
class QPainterPath;

// The feedback layer of the settings' pressable rows over `shape`: darker while pressed, lighter
// under the mouse or with the focus.
void paintPressState(QPainter &painter, const QPainterPath &shape, const QAbstractButton &button);

class SettingsTile : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Tone { Normal, Alert };  // Alert: icon and title in the error colour

  SettingsTile(QString icon, int titleWeight, QWidget *parent = nullptr);

  void setTexts(const QString &title, const QString &subtitle);
  QString title() const { return text(); }
  QString subtitle() const { return subtitle_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setTone(Tone tone);
  // An icon of the shared set at the end, or none when empty.
  void setTrailingIcon(const QString &name);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void changeEvent(QEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

 private:
  QFont titleFont() const;
  QFont subtitleFont() const;

  QString icon_;
  QString subtitle_;
  int titleWeight_;
  bool selected_ = false;
  QString trailing_;
  Tone tone_ = Tone::Normal;
};
