// Whether the desktop asks for a dark appearance. Qt 6.4 does not tell us, so the theme mode
// "system" reads it through this interface.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

class SystemAppearance : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool prefersDark() const = 0;

 Q_SIGNALS:
  void changed();
};

// The freedesktop settings portal's "color-scheme" (1 = prefer dark), read asynchronously at
// start and followed while the program runs; light until the portal has answered or when there
// is none.
class PortalSystemAppearance : public SystemAppearance {
  Q_OBJECT
 public:
  explicit PortalSystemAppearance(QObject *parent = nullptr);
  // On another bus than the session's (a test's own).
  PortalSystemAppearance(QDBusConnection bus, QObject *parent);
  bool prefersDark() const override { return dark_; }

 private Q_SLOTS:
  void onSettingChanged(const QDBusMessage &message);

 private:
  void apply(const QVariant &value);
  bool dark_ = false;
};

// Test double: the appearance is whatever the test sets.
class FakeSystemAppearance : public SystemAppearance {
  Q_OBJECT
 public:
  using SystemAppearance::SystemAppearance;
  bool prefersDark() const override { return dark_; }
  void setPrefersDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    Q_EMIT changed();
  }

 private:
  bool dark_ = false;
};
