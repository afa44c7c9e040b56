// The business tools pane of the settings: the entries to the company's team, its verification
// documents and its advertising, then the user's saved load filters with their push alerts and
// deletion. It reads the state; a switch moves only once the server has taken the change.
#pragma once

#include "core/net/json.h"
#include "features/settings/settings_detail.h"
#include "shared/keyed_rows.h"

#include <QPointer>
#include <functional>

class AppState;
class QLabel;
class SettingsTile;
struct SavedLoadFilter;

// "origin: Berlin - urgent only: true": each entry in the map's order, its key with blanks for
// underscores; "No filters" for an empty map.
QString savedFilterSummary(const JsonObject &filters);

class RecordActions;
class SavedFilterCard;

class BusinessToolsSettings : public SettingsDetail {
  Q_OBJECT
 public:
  BusinessToolsSettings(std::function<void()> onOpenCompanyTeam, std::function<void()> onOpenVerificationDocuments,
                        std::function<void()> onOpenAdvertisements, QWidget *parent = nullptr);

  SettingsTile *teamEntry() const { return team_; }
  SettingsTile *documentsEntry() const { return documents_; }
  SettingsTile *advertisingEntry() const { return advertising_; }
  // The filter cards in the order shown; the empty card shows when there is none.
  QList<SavedFilterCard *> filterCards() const;
  bool showsEmptyCard() const;

 private:
  SettingsTile *entry(const QString &name, const QString &icon, std::function<void()> open);
  void setFixedTexts();
  void syncTeam();
  void syncFilters();
  void showBusy();

  QPointer<AppState> state_;
  RecordActions *changes_ = nullptr;
  SettingsTile *team_;
  SettingsTile *documents_;
  SettingsTile *advertising_;
  QLabel *filtersHeader_;
  QWidget *filters_;
  KeyedRows<SavedFilterCard> cards_;
  QWidget *empty_;
  QLabel *emptyText_;
};

// One saved filter: its name, its summary, the push switch and the delete button.
class SavedFilterCard : public SoftPanel {
  Q_OBJECT
 public:
  SavedFilterCard(const SavedLoadFilter &filter, std::function<void(bool)> onPush, std::function<void()> onDelete);
  void show(const SavedLoadFilter &filter);
  QString name() const;
  QString summary() const;
  class ToggleSwitch *pushSwitch() const {
    return push_;
  }
  class QToolButton *deleteButton() const {
    return delete_;
  }

 private:
  QLabel *name_;
  QLabel *summary_;
  class ToggleSwitch *push_;
  class QToolButton *delete_;
};
