// The filter panel of a board column: the board's shared filter fields, and on the load board
// "Save filter", the saved-filter menu and "Clear". The panel holds no values of its own: the
// screen gives it the current ones after every change, and every edit goes back through the
// screen's setters. Also the dialog that names a filter before it is saved.
#pragma once

#include "core/records/exchange_records.h"
#include "features/exchange/board_query.h"

#include <QDialog>
#include <QFrame>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

enum class BoardTextField { origin, destination, date, maxWeight, minRate, minCapacity };

class BoardFilters : public QFrame {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(BoardTextField, const QString &)> setText;
    std::function<void(std::optional<QString>)> setEquipment;
    std::function<void(std::optional<QString>)> setSort;
    std::function<void(std::optional<bool>)> setUrgentOnly;
    std::function<void()> saveLoadFilter;
    std::function<void(const SavedLoadFilter &)> applySavedLoadFilter;
    std::function<void(const SavedLoadFilter &)> deleteSavedLoadFilter;
  };
  // The fixed equipment list of both boards (truck types on the vehicle board).
  static const QStringList &equipmentTypes();

  BoardFilters(BoardKind mode, Actions actions, QWidget *parent = nullptr);

  BoardKind mode() const { return mode_; }
  void setValues(const BoardFilterValues &values, const QList<SavedLoadFilter> &saved);
  // Empties the six fields (the search keeps its text), any equipment, "newest", not urgent.
  void clear();
  // A choice of the saved-filter menu: "apply:<id>" or "delete:<id>"; anything else is ignored.
  void handleSavedFilterAction(const QString &value);

  // Fields and drop-downs per line and their width for an inner width.
  static int perLine(int innerWidth);
  static int controlWidth(int innerWidth);

  QLineEdit *field(BoardTextField which) const;
  QComboBox *equipmentBox() const { return equipment_; }
  QComboBox *sortBox() const { return sort_; }
  QPushButton *urgentChip() const { return urgent_; }
  QPushButton *saveButton() const { return save_; }
  QToolButton *savedButton() const { return saved_; }
  QMenu *savedMenu() const { return menu_; }
  QPushButton *clearButton() const { return clear_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  struct Item {
    QWidget *widget;
    bool control;  // takes the shared control width
  };
  int place(int width, bool apply) const;
  void retranslate();
  void rebuildMenu();
  QList<std::pair<QString, QString>> sortChoices() const;

  BoardKind mode_;
  Actions actions_;
  BoardFilterValues values_;
  QList<SavedLoadFilter> savedFilters_;
  QList<Item> items_;
  QList<std::pair<QLabel *, QLineEdit *>> fields_;  // in BoardTextField order; absent ones null
  QLabel *equipmentLabel_;
  QComboBox *equipment_;
  QLabel *sortLabel_;
  QComboBox *sort_;
  QPushButton *urgent_ = nullptr;
  QPushButton *save_ = nullptr;
  QToolButton *saved_ = nullptr;
  QMenu *menu_ = nullptr;
  QPushButton *clear_;
};

// Names a load filter: the proposed name (trimmed on saving, never blank) and "Push alerts".
class SaveLoadFilterDialog : public QDialog {
  Q_OBJECT
 public:
  struct Result {
    QString name;
    bool pushEnabled = true;
  };
  SaveLoadFilterDialog(const QString &initialName, QWidget *parent = nullptr);

  const std::optional<Result> &choice() const { return result_; }
  QLineEdit *nameField() const { return name_; }
  QCheckBox *pushSwitch() const { return push_; }
  QPushButton *saveButton() const { return save_; }
  QPushButton *cancelButton() const { return cancel_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void trySave();

  std::optional<Result> result_;
  QLineEdit *name_;
  QLabel *nameLabel_;
  QCheckBox *push_;
  QPushButton *save_;
  QPushButton *cancel_;
};
