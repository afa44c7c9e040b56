// The conversation search above the list. The server does the matching: a pause of 250 ms
// after the last keystroke sends the typed text through the application state's list refresh,
// and while a search is applied a clear button empties the field and searches for nothing at
// once.
#pragma once

#include <QWidget>
#include <chrono>

class ChatIconButton;
class QLineEdit;
class QTimer;

class ChatSearchField : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDebounce{250};

  explicit ChatSearchField(QWidget *parent = nullptr);
  // The search the state applies now: the field starts with it, the clear button follows it.
  void setAppliedSearch(const QString &search);
  QLineEdit *field() const { return field_; }
  ChatIconButton *clearButton() const { return clear_; }
  // Sets the texts; called by the screen once the field is placed, and on a language change.
  void retranslate();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void search(const QString &text);
  void clear();

  QLineEdit *field_;
  ChatIconButton *clear_;
  QTimer *debounce_;
  bool started_ = false;
};
