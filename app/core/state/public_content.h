// Typed, read-only views of the two public platform settings that describe the service:
// "public_content" (brand, landing page, support box) and "app_downloads" (where each
// platform's app is obtained). Anything the server leaves out or blank falls back to the
// built-in defaults.
#pragma once

#include "core/net/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The built-in "public_content" and "app_downloads" settings.
JsonObject defaultPublicContent();
JsonObject defaultAppDownloads();

struct PublicQuestion {
  QString question;
  QString answer;
  bool operator==(const PublicQuestion &) const = default;
};

class PublicContent {
 public:
  explicit PublicContent(JsonObject content = {}) : content_(std::move(content)) {}

  QString productName() const;
  QString companyName() const;
  QString websiteUrl() const;
  QString appUrl() const;
  QString supportPhone() const;
  QString supportEmail() const;  // empty when neither the server nor the defaults have one
  QStringList addressLines() const;
  QString address() const;  // the address lines joined with ", "
  QString registeredOffice() const;

  QString landingEyebrow() const;
  QString heroTitle() const;
  QString heroBody() const;
  QString primaryCta() const;
  QString secondaryCta() const;
  QString freeNoteTitle() const;
  QString freeNoteBody() const;
  QString joiningDetailsTitle() const;
  QStringList heroPills() const;
  QString footerTagline() const;
  QString footerBottom() const;
  QList<PublicQuestion> questions() const;

  QString supportTitle() const;
  QString supportBody() const;
  QString documentationUrl() const;
  QString contactButtonLabel() const;
  QString websiteButtonLabel() const;

 private:
  QString string(const QString &section, const QString &key, const std::optional<QString> &fallback = {}) const;
  QStringList list(const QString &section, const QString &key) const;

  JsonObject content_;
};

enum class AppDownloadLinkType { Store, Direct };

struct AppDownloadEntry {
  QString platform;
  QString label;
  std::optional<QString> storeUrl;
  std::optional<QString> directUrl;  // may be a path relative to the web site
  AppDownloadLinkType preferredLinkType = AppDownloadLinkType::Direct;
};

class AppDownloadLinks {
 public:
  explicit AppDownloadLinks(JsonObject downloads = {}) : downloads_(std::move(downloads)) {}

  // "windows", "macos", "android" or "ios"; any other key starts from the Windows defaults.
  AppDownloadEntry entry(const QString &platform) const;

 private:
  JsonObject downloads_;
};
