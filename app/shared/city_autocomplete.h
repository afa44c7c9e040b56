// The city field of the posting dialogs and the chat's location dialog: a text field that
// offers the back end's canonical cities as the person types and reports the one picked. It
// never decides whether a pick is required; the typed text stays in its line edit.
#pragma once

#include "core/records/exchange_records.h"
#include "shared/text_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <chrono>
#include <functional>

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

class CityAutocomplete : public QWidget {
  Q_OBJECT
 public:
  struct Timings {
    std::chrono::milliseconds debounce{300};
    // Lets a click on a suggestion land before losing the focus closes the list.
    std::chrono::milliseconds focusGrace{160};
  };
  // The one seam for tests to shorten the waits.
  static Timings &timings();
  static constexpr int kDefaultWidth = 290;
  static constexpr int kMaxListHeight = 190;

  // `onSelected` is called once per pick, after the text became the city's name and before
  // the field gives up the focus.
  CityAutocomplete(const QString &label, std::function<void(const LocationOption &)> onSelected,
                   QWidget *parent = nullptr);

  // The text the owner reads and may set at any time; setting it searches like typing does.
  PlainField *lineEdit() const { return edit_; }
  void setLabel(const QString &label);
  const QList<LocationOption> &suggestions() const { return suggestions_; }
  bool isLoading() const { return loading_; }
  // The suggestion list; shown only while the field has the focus and there are suggestions.
  QListWidget *suggestionList() const { return list_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void search();
  QCoro::Task<> fetch(QString query);
  // A pick with the mouse lets the field go, as on a touch screen; a pick with the keyboard
  // leaves the focus in the field, so that Tab goes on to the next one.
  void pick(int row, bool fromKeyboard = false);
  // Down and Up move through the suggestions, Enter picks the highlighted one and Escape closes
  // the list; true when the key was one of those.
  bool stepThroughSuggestions(const QKeyEvent *key);
  void setSuggestions(QList<LocationOption> suggestions);
  void setLoading(bool loading);
  void updateList();
  void updateTrailingIcon();

  std::function<void(const LocationOption &)> onSelected_;
  QLabel *label_;
  PlainField *edit_;
  QAction *trailing_;
  QListWidget *list_;
  QTimer *debounce_;
  bool closedByPick_ = false;  // a suggestion was just picked
  QTimer *grace_;
  QTimer *spinner_;
  QString pendingQuery_;
  QList<LocationOption> suggestions_;
  bool loading_ = false;
  int spinnerAngle_ = 0;
};
