/*
 * Answers typed questions about two settings objects by laying the held values over built-in
 * defaults at the moment of each read. Text getters go through string() and list getters through
 * list(), while questions() and AppDownloadLinks::entry() read their richer shapes themselves. The
 * builders at the top make the defaults, and each reader draws on them when the held object has
 * nothing usable. Merged results are not stored, so an answer depends only on the held object and
 * the arguments.
 */
#include "core/state/public_content.h"

#include "core/records/json_read.h"

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

JsonArray texts(std::initializer_list<const char *> items) {
  JsonArray out;
  for (const char *item : items) out.append(s(item));
  return out;
}

// The two keys are the ones questionList() reads back, and a pair with either half blank would be
// dropped there.
JsonObject question(const char *q, const char *a) {
  JsonObject out;
  out.insert(QStringLiteral("question"), s(q));
  out.insert(QStringLiteral("answer"), s(a));
  return out;
}

// The outer keys are the section names that string() and list() are given. Most values are plain
// texts; address_lines and hero_pills are arrays of texts for list(), and joining_questions is an
// array of objects for questionList().
JsonObject buildDefaultContent() {
  JsonObject brand;
  brand.insert(QStringLiteral("product_name"), s("Vemtor"));
  brand.insert(QStringLiteral("company_name"), s("Vemtor Logistics L.L.C."));
  brand.insert(QStringLiteral("website_url"), s("https://vemtor.com"));
  brand.insert(QStringLiteral("app_url"), s("https://app.vemtor.com"));
  brand.insert(QStringLiteral("support_phone"), s("+383 44 123 456"));
  // Null keeps the key in the defaults without a value: trimmedText() turns it into blank text, so
  // supportEmail() stays empty until the held brand section supplies one.
  brand.insert(QStringLiteral("support_email"), JsonValue(nullptr));
  brand.insert(QStringLiteral("address_lines"), texts({"Rruga Agim Ramadani 15", "10000 Prishtinë, Kosovo"}));
  brand.insert(QStringLiteral("registered_office"),
               s("Registered office: Rruga Agim Ramadani 15, 10000 Prishtinë, Kosovo"));

  JsonArray questions;
  questions.append(
      question("Who can join Vemtor?", "Transport companies and freight forwarders with a registered business."));
  questions.append(question("What does it cost?", "Posting loads and vehicles and chatting with partners is free."));
  questions.append(question("Which details do I need to sign up?",
                            "Your mobile number, your company's name, country and city, and a password."));
  questions.append(question("How is my company verified?",
                            "Upload your business registration and licence documents; our team reviews them, "
                            "usually within one working day."));
  questions.append(question("Can my whole team use one company account?",
                            "Yes. Invite dispatchers and drivers and give each the rights they need."));
  questions.append(question("Which devices are supported?",
                            "Vemtor runs in the browser and as an app for Windows, macOS, Android and iPhone."));

  JsonObject landing;
  landing.insert(QStringLiteral("eyebrow"), s("Freight exchange for the Balkans and Europe"));
  landing.insert(QStringLiteral("hero_title"), s("Find loads and free trucks in minutes"));
  landing.insert(QStringLiteral("hero_body"),
                 s("Vemtor connects shippers, forwarders and carriers on one board: post a load or a free "
                   "vehicle, agree in chat and keep every partner in view."));
  landing.insert(QStringLiteral("primary_cta"), s("Open the web app"));
  landing.insert(QStringLiteral("secondary_cta"), s("Download the app"));
  landing.insert(QStringLiteral("free_note_title"), s("Free to join"));
  landing.insert(QStringLiteral("free_note_body"),
                 s("Create your company account at no cost and start posting right away."));
  landing.insert(QStringLiteral("joining_details_title"), s("Joining Vemtor"));
  landing.insert(QStringLiteral("joining_questions"), questions);
  landing.insert(QStringLiteral("hero_pills"),
                 texts({"Verified companies", "Live load board", "Chat with partners", "Free to join"}));
  landing.insert(QStringLiteral("footer_tagline"), s("The freight exchange that keeps trucks moving."));
  landing.insert(QStringLiteral("footer_bottom"), s("© Vemtor Logistics L.L.C. All rights reserved."));

  JsonObject support;
  support.insert(QStringLiteral("title"), s("Need help?"));
  support.insert(QStringLiteral("body"),
                 s("Our support team answers questions about your account, posts and verification."));
  support.insert(QStringLiteral("documentation_url"), s("https://vemtor.com/help"));
  support.insert(QStringLiteral("contact_button_label"), s("Contact support"));
  support.insert(QStringLiteral("website_button_label"), s("Visit the website"));

  JsonObject content;
  content.insert(QStringLiteral("brand"), brand);
  content.insert(QStringLiteral("landing"), landing);
  content.insert(QStringLiteral("support"), support);
  return content;
}

// Either link may be null, which entry() later reports as nullopt. `preferred` has to be exactly
// "store" to select the store link, since entry() reads any other text as direct.
JsonObject download(const char *label, const JsonValue &storeUrl, const JsonValue &directUrl, const char *preferred) {
  JsonObject out;
  out.insert(QStringLiteral("label"), s(label));
  out.insert(QStringLiteral("store_url"), storeUrl);
  out.insert(QStringLiteral("direct_url"), directUrl);
  out.insert(QStringLiteral("preferred_link_type"), s(preferred));
  return out;
}

// The keys are the platform names passed to entry(). The "windows" entry must stay, because
// entry() also uses it as the base for a platform that has no defaults of its own.
JsonObject buildDefaultDownloads() {
  const JsonValue none(nullptr);
  JsonObject out;
  // The path has no host, and entry() hands it out as it stands.
  out.insert(QStringLiteral("windows"), download("Windows", none, s("/downloads/Vemtor-Windows.msix"), "direct"));
  out.insert(QStringLiteral("macos"), download("macOS", none, s("/downloads/Vemtor-macOS.dmg"), "direct"));
  out.insert(QStringLiteral("android"),
             download("Android", s("https://play.google.com/store/search?q=Vemtor&c=apps"), none, "store"));
  out.insert(QStringLiteral("ios"), download("iPhone", s("https://apps.apple.com/search?term=Vemtor"), none, "store"));
  return out;
}

// Server values win per key, blank and null ones included.
JsonObject overlay(JsonObject base, const JsonValue &over) {
  // Anything but an object, such as a missing section, leaves the defaults whole.
  if (!over.isMap()) return base;
  const JsonObject map = over.toMap();
  // The merge is one level deep: a nested array or object replaces the default under its key
  // entirely. Laying {b: null} over {a: 1, b: 2} gives {a: 1, b: null}, so the default for b is
  // hidden and a caller that wants it back must look in the unmerged defaults.
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) base[it.key()] = it.value();
  return base;
}

// A missing or null value is blank, never the text "null".
QString trimmedText(const JsonValue &value) { return json_read::textForm(value).trimmed(); }

// Keeps the order of the array and skips entries that are not objects. A value that is not an
// array gives an empty list, which questions() takes as the signal to use the defaults.
QList<PublicQuestion> questionList(const JsonValue &value) {
  QList<PublicQuestion> out;
  if (!value.isArray()) return out;
  for (const JsonValue &item : value.toArray()) {
    if (!item.isMap()) continue;
    const JsonObject map = item.toMap();
    PublicQuestion q{trimmedText(map.value(QLatin1StringView("question"))),
                     trimmedText(map.value(QLatin1StringView("answer")))};
    // Both halves are needed: a question "Cost?" with the answer "  " trims to a blank answer and
    // is left out.
    if (!q.question.isEmpty() && !q.answer.isEmpty()) out.append(q);
  }
  return out;
}

// Missing, null and blank links all become nullopt, so callers have one test for "no link"; other
// text is trimmed and passed on as it is.
std::optional<QString> cleanUrl(const JsonValue &value) {
  const QString text = trimmedText(value);
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// The static is built on the first call, once even if several threads arrive together, and each
// caller receives it by value.
JsonObject defaultPublicContent() {
  static const JsonObject content = buildDefaultContent();
  return content;
}

JsonObject defaultAppDownloads() {
  static const JsonObject downloads = buildDefaultDownloads();
  return downloads;
}

// Takes the first of three: the merged text if not blank, the caller's fallback if given, then the
// built-in default. With a held product_name of "  ", the merged text trims to nothing, and
// without a fallback the default name is returned.
QString PublicContent::string(const QString &section, const QString &key,
                              const std::optional<QString> &fallback) const {
  const JsonObject defaults = defaultPublicContent().value(section).toMap();
  const JsonObject merged = overlay(defaults, content_.value(section));
  const QString text = trimmedText(merged.value(key));
  if (!text.isEmpty()) return text;
  // Only the presence of the fallback is tested, so an empty one still wins over the built-in
  // default.
  if (fallback) return *fallback;
  // Read from `defaults` rather than `merged`, where a blank held value has already replaced the
  // default.
  return trimmedText(defaults.value(key));
}

// A held list is used whole or not at all, never mixed with the defaults. Held ["A ", "  "] gives
// ["A"], while ["  ", null] leaves nothing and so gives the default list.
QStringList PublicContent::list(const QString &section, const QString &key) const {
  QStringList defaults;
  for (const JsonValue &item : defaultPublicContent().value(section).toMap().value(key).toArray())
    defaults.append(json_read::textForm(item));
  const JsonValue held = content_.value(section);
  if (!held.isMap()) return defaults;
  const JsonValue value = held.toMap().value(key);
  if (!value.isArray()) return defaults;
  QStringList out;
  for (const JsonValue &item : value.toArray()) {
    const QString text = json_read::textForm(item).trimmed();
    if (!text.isEmpty()) out.append(text);
  }
  return out.isEmpty() ? defaults : out;
}

// The section and key in each getter must match those in buildDefaultContent(). A misspelt key
// still compiles, but finds no default and gives blank text or an empty list.
QString PublicContent::productName() const { return string(QStringLiteral("brand"), QStringLiteral("product_name")); }
QString PublicContent::companyName() const { return string(QStringLiteral("brand"), QStringLiteral("company_name")); }
QString PublicContent::websiteUrl() const { return string(QStringLiteral("brand"), QStringLiteral("website_url")); }
QString PublicContent::appUrl() const { return string(QStringLiteral("brand"), QStringLiteral("app_url")); }
QString PublicContent::supportPhone() const { return string(QStringLiteral("brand"), QStringLiteral("support_phone")); }
QString PublicContent::supportEmail() const { return string(QStringLiteral("brand"), QStringLiteral("support_email")); }
QStringList PublicContent::addressLines() const {
  return list(QStringLiteral("brand"), QStringLiteral("address_lines"));
}
QString PublicContent::address() const { return addressLines().join(QStringLiteral(", ")); }
// A text of its own, not derived from address_lines: content that changes the address lines has to
// change this key as well, or the two will differ.
QString PublicContent::registeredOffice() const {
  return string(QStringLiteral("brand"), QStringLiteral("registered_office"));
}

QString PublicContent::landingEyebrow() const { return string(QStringLiteral("landing"), QStringLiteral("eyebrow")); }
QString PublicContent::heroTitle() const { return string(QStringLiteral("landing"), QStringLiteral("hero_title")); }
QString PublicContent::heroBody() const { return string(QStringLiteral("landing"), QStringLiteral("hero_body")); }
QString PublicContent::primaryCta() const { return string(QStringLiteral("landing"), QStringLiteral("primary_cta")); }
QString PublicContent::secondaryCta() const {
  return string(QStringLiteral("landing"), QStringLiteral("secondary_cta"));
}
QString PublicContent::freeNoteTitle() const {
  return string(QStringLiteral("landing"), QStringLiteral("free_note_title"));
}
QString PublicContent::freeNoteBody() const {
  return string(QStringLiteral("landing"), QStringLiteral("free_note_body"));
}
QString PublicContent::joiningDetailsTitle() const {
  return string(QStringLiteral("landing"), QStringLiteral("joining_details_title"));
}
QStringList PublicContent::heroPills() const { return list(QStringLiteral("landing"), QStringLiteral("hero_pills")); }
QString PublicContent::footerTagline() const {
  return string(QStringLiteral("landing"), QStringLiteral("footer_tagline"));
}
QString PublicContent::footerBottom() const {
  return string(QStringLiteral("landing"), QStringLiteral("footer_bottom"));
}

// Reads the section itself because list() would reduce each entry to a text. One complete held
// pair is enough to replace all the default questions; with none, the defaults are returned.
QList<PublicQuestion> PublicContent::questions() const {
  const QString key = QStringLiteral("joining_questions");
  const QList<PublicQuestion> defaults =
      questionList(defaultPublicContent().value(QLatin1StringView("landing")).toMap().value(key));
  const JsonValue landing = content_.value(QLatin1StringView("landing"));
  if (!landing.isMap()) return defaults;
  const QList<PublicQuestion> held = questionList(landing.toMap().value(key));
  return held.isEmpty() ? defaults : held;
}

QString PublicContent::supportTitle() const { return string(QStringLiteral("support"), QStringLiteral("title")); }
QString PublicContent::supportBody() const { return string(QStringLiteral("support"), QStringLiteral("body")); }
QString PublicContent::documentationUrl() const {
  return string(QStringLiteral("support"), QStringLiteral("documentation_url"));
}
QString PublicContent::contactButtonLabel() const {
  return string(QStringLiteral("support"), QStringLiteral("contact_button_label"));
}
QString PublicContent::websiteButtonLabel() const {
  return string(QStringLiteral("support"), QStringLiteral("website_button_label"));
}

AppDownloadEntry AppDownloadLinks::entry(const QString &platform) const {
  const JsonObject defaults = defaultAppDownloads();
  // An unknown platform borrows the Windows defaults, but the held object is still searched under
  // the name asked for. For "linux" with nothing held, the entry has platform "linux" with the
  // Windows label and direct link.
  const JsonObject base =
      (defaults.contains(platform) ? defaults.value(platform) : defaults.value(QLatin1StringView("windows"))).toMap();
  const JsonObject merged = overlay(base, downloads_.value(platform));
  AppDownloadEntry entry;
  entry.platform = platform;
  const JsonValue label = merged.value(QLatin1StringView("label"));
  // Only a missing or null label falls back; a blank one is kept, and the text is not trimmed.
  entry.label = label.isUndefined() || label.isNull() ? json_read::textForm(base.value(QLatin1StringView("label")))
                                                      : json_read::textForm(label);
  // Links have no second fallback, so a held null or blank link removes the default one. This lets
  // the settings withdraw a download.
  entry.storeUrl = cleanUrl(merged.value(QLatin1StringView("store_url")));
  entry.directUrl = cleanUrl(merged.value(QLatin1StringView("direct_url")));
  // The match is exact, so "Store" or null selects Direct. The preference is read apart from the
  // links and may name one that is nullopt, so callers must test the link itself.
  entry.preferredLinkType = merged.value(QLatin1StringView("preferred_link_type")) == JsonValue(QStringLiteral("store"))
                                ? AppDownloadLinkType::Store
                                : AppDownloadLinkType::Direct;
  return entry;
}
