/*
 * Marks board posts as sponsored and answers the advertising routes: the banner list, one banner
 * picture and the event calls. sponsorBoardPosts() edits the arrays it is handed, so it has to run
 * once the posts with those identifiers are in them. The picture is drawn when the routes are
 * installed and then served from memory, at the address the first banner names. Each route checks
 * authorization first, and the handlers change no state of their own.
 */
#include "backend/sample_board_ads.h"

#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

namespace {

using sample::authorized;

StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

struct Sponsorship {
  qint64 postId;
  const char *label;  // null: none
  const char *colour;
  qint64 advertisementId;  // 0: none
};

// Finds the post by its identifier and changes it in place; a list without that identifier stays
// as it is.
void sponsor(QJsonArray &posts, const Sponsorship &s) {
  for (qsizetype i = 0; i < posts.size(); ++i) {
    // toObject() gives a copy, so the changed post has to be written back at the end.
    QJsonObject post = posts[i].toObject();
    if (post.value(QStringLiteral("id")).toInteger() != s.postId) continue;
    post.insert(QStringLiteral("featured"), true);
    // A null label, like an advertisement identifier of 0 below, leaves its field out rather than
    // sending an empty one.
    if (s.label) post.insert(QStringLiteral("advertisement_label"), QString::fromUtf8(s.label));
    post.insert(QStringLiteral("advertisement_highlight_color"), QString::fromUtf8(s.colour));
    if (s.advertisementId) post.insert(QStringLiteral("active_advertisement_id"), s.advertisementId);
    posts[i] = post;
  }
}

}  // namespace

void sample::sponsorBoardPosts(QJsonArray &loads, QJsonArray &vehicles) {
  // Posts 500, 498 and 497 are made by moreBoardLoads() and 299 by moreBoardVehicles(). 501 and
  // 301 lie just above those ranges, so they have to be in the arrays from another source.
  sponsor(loads, {501, "Top route", "#C67521", 71});
  sponsor(loads, {500, nullptr, "1d4ed8", 72});
  sponsor(loads, {498, "Partner offer", "#12345", 73});
  sponsor(loads, {497, "Fleet deal", "#7C3AED", 0});
  sponsor(vehicles, {301, "Partner fleet", "#0F5F4C", 74});
  sponsor(vehicles, {299, nullptr, "7c3aed", 75});
}

// Each entry's "filters" holds just the criteria it sets: the first has no sort or urgency, the
// second no route.
QJsonArray sample::savedLoadFilters() {
  return QJsonArray{
      QJsonObject{{"id", 3},
                  {"name", QStringLiteral("Kosovo → Germany, curtainsider")},
                  {"push_enabled", true},
                  {"filters", QJsonObject{{"origin", QStringLiteral("Prishtinë")},
                                          {"destination", "Germany"},
                                          {"equipment", "Curtainsider"}}}},
      QJsonObject{{"id", 2},
                  {"name", "Urgent reefer loads"},
                  {"push_enabled", false},
                  {"filters", QJsonObject{{"equipment", "Reefer"}, {"urgent_only", true}, {"sort", "highest_rate"}}}}};
}

QByteArray sample::bannerCreativePng() {
  QImage image(440, 240, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 240);
  sky.setColorAt(0, QColor(0x1D, 0x4E, 0xD8));
  sky.setColorAt(1, QColor(0x93, 0xC5, 0xFD));
  // A new QImage holds undefined pixels, so the gradient has to cover all of it before anything
  // else is drawn.
  p.fillRect(image.rect(), sky);
  // A tyre: rings on the right.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x11, 0x18, 0x27));
  // Largest circle first, since each smaller one paints over the middle of the last. This one
  // reaches from x 228 to 412 and y 38 to 222, inside the 440 by 240 picture.
  p.drawEllipse(QPointF(320, 130), 92, 92);
  p.setBrush(QColor(0x6B, 0x72, 0x80));
  p.drawEllipse(QPointF(320, 130), 46, 46);
  p.setBrush(QColor(0xE5, 0xE7, 0xEB));
  p.drawEllipse(QPointF(320, 130), 16, 16);
  p.setBrush(QColor(0xF5, 0x9E, 0x0B));
  p.drawRoundedRect(QRectF(28, 150, 170, 56), 14, 14);
  // The painter has to finish with the image before it is saved.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void installSampleBoardAds(StandinServer &server) {
  server.route("GET", QStringLiteral("/api/advertisements/banners"), [](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    QJsonObject tyres{{"id", 11},
                      {"title", QStringLiteral("Winter tyres for your fleet — 15% off")},
                      {"destination_url", "https://tyres.example/vemtor"},
                      {"creative_url", "/api/ad-creatives/11.png"},
                      {"company", QJsonObject{{"id", 44}, {"company_name", "Dardania Tyres"}}},
                      {"highlight_color", "#0F5F4C"}};
    // Unlike the first banner, this one has no creative_url, carries the profile's own company and
    // gives its colour without "#".
    QJsonObject preview{{"id", 12},
                        {"title", "Weekly groupage Prishtinë → Stuttgart"},
                        {"destination_url", "https://krasniqi-transport.example/groupage"},
                        {"company", sample::profile().value(QStringLiteral("company"))},
                        {"preview_only", true},
                        {"highlight_color", "C67521"}};
    return StandinResponse::json(QJsonObject{{"data", QJsonArray{tyres, preview}}});
  });
  const QByteArray png = sample::bannerCreativePng();
  // The handler outlives this function, so it holds the picture by value; QByteArray shares the
  // bytes instead of copying them.
  server.route("GET", QStringLiteral("/api/ad-creatives/{file}"), [png](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    // The one name served is the one in banner 11's creative_url, so the two must change together.
    if (request.params.value(QStringLiteral("file")) != QStringLiteral("11.png"))
      return StandinResponse::json(QJsonObject{{"message", "Not found."}}, 404);
    return StandinResponse::raw(200, png, "image/png");
  });
  // Counted by the server; here the request log keeps them.
  server.route("POST", QStringLiteral("/api/ads/{id}/{event}"), [](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    const QString event = request.params.value(QStringLiteral("event"));
    // These three names are the whole set; another one gets a 422. The identifier in the address
    // is not looked up, so an event for any advertisement is answered as recorded.
    if (event != QStringLiteral("impression") && event != QStringLiteral("click") &&
        event != QStringLiteral("chat-started"))
      return StandinResponse::json(QJsonObject{{"message", "Unknown event."}}, 422);
    return StandinResponse::json(QJsonObject{{"data", QJsonObject{{"recorded", true}}}});
  });
}
