// The board's per-keystroke path over 5,000 loaded loads: the client-side filter and sort for
// each letter of a 10-letter search (typed under two sort keys), and one screen of the post
// list painted as cards. Prints the worst and the median of each against its target.
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_post_model.h"
#include "features/exchange/post_card_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLoads = 5000;
constexpr int kPaints = 40;

QList<FreightLoad> loads() {
  const QStringList cities{"Prishtinë", "München", "Durrës", "Milano", "Skopje", "Wien",  "Beograd",
                           "Hamburg",   "Tiranë",  "Lyon",   "Zagreb", "Graz",   "Sofia", "Rotterdam"};
  const QStringList countries{"XK", "DE", "AL", "IT", "MK", "AT", "RS", "DE", "AL", "FR", "HR", "AT", "BG", "NL"};
  const QStringList equipment{"Curtainsider", "Reefer", "Box truck", "Mega trailer", "Flatbed"};
  QList<FreightLoad> out;
  for (int i = 0; i < kLoads; ++i) {
    FreightLoad l;
    l.id = 100000 - i;
    l.referenceNumber = QStringLiteral("VT-2026-%1").arg(i, 5, 10, QLatin1Char('0'));
    l.originCity = cities[i % cities.size()];
    l.originCountry = countries[i % countries.size()];
    l.destinationCity = cities[(i * 7 + 3) % cities.size()];
    l.destinationCountry = countries[(i * 7 + 3) % countries.size()];
    l.pickupDate = QStringLiteral("2026-12-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    l.equipmentType = equipment[i % equipment.size()];
    if (i % 7) l.rate = 500 + (i * 37) % 3000;
    if (i % 9) l.weight = 1000 + (i * 131) % 24000;
    l.urgent = i % 5 == 0;
    l.company.companyName = QStringLiteral("Company %1 Logistics").arg(i % 300);
    if (i % 4 == 0) l.notes = QStringLiteral("Tail lift needed, two drivers, ferry included.");
    // Every sixth post sponsored, in a colour of its own.
    if (i % 6 == 0) {
      l.featured = true;
      l.advertisementLabel = QStringLiteral("Top route");
      l.advertisementHighlightColor = QStringLiteral("#C67521");
    }
    out.append(l);
  }
  return out;
}

struct Figures {
  double worst = 0;
  double median = 0;
};

Figures figures(QList<double> times) {
  std::sort(times.begin(), times.end());
  return {times.last(), times[times.size() / 2]};
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  BoardPostModel model(BoardKind::loads);
  QElapsedTimer keysTimer;
  keysTimer.start();
  model.setLoads(loads());
  const double keys = double(keysTimer.nsecsElapsed()) / 1e6;
  BoardFilterProxy proxy(&model);

  // Every letter of the search, under the default sort and under a sort by rate.
  const QString search = QStringLiteral("vt-2026-01");
  QList<double> keystrokes;
  for (const QString &sort : {QStringLiteral("newest"), QStringLiteral("highest_rate")}) {
    BoardFilterValues values;
    values.sortKey = sort;
    proxy.setCriteria(BoardCriteria::from(values, BoardKind::loads));
    for (int letters = 1; letters <= search.size(); ++letters) {
      values.search = search.left(letters);
      QElapsedTimer timer;
      timer.start();
      proxy.setCriteria(BoardCriteria::from(values, BoardKind::loads));
      keystrokes.append(double(timer.nsecsElapsed()) / 1e6);
    }
  }

  // One screen of the full list: a window-sized viewport painted into an image.
  proxy.setCriteria(BoardCriteria::from(BoardFilterValues{}, BoardKind::loads));
  QListView view;
  view.setUniformItemSizes(true);
  view.setModel(&proxy);
  auto *delegate = new BoardCardDelegate(&view, {});
  view.setItemDelegate(delegate);
  view.resize(1000, 900);
  view.show();
  QApplication::processEvents();
  QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QList<double> paints;
  for (int i = 0; i < kPaints; ++i) {
    image.fill(Qt::white);
    QElapsedTimer timer;
    timer.start();
    view.viewport()->render(&image);
    paints.append(double(timer.nsecsElapsed()) / 1e6);
  }

  const Figures filter = figures(keystrokes);
  const Figures paint = figures(paints);
  std::printf("keys of %d loads worked out once per list change: %.2f ms\n", kLoads, keys);
  std::printf(
      "filter and sort per keystroke of a %lld-letter search over %d loads: worst %.2f ms, median %.2f ms "
      "(target: worst <= 16 ms) %s\n",
      qlonglong(search.size()), kLoads, filter.worst, filter.median, filter.worst <= 16 ? "ok" : "OVER");
  std::printf("one screen of the list painted (%d rows in sight): worst %.2f ms, median %.2f ms (target <= 4 ms) %s\n",
              900 / delegate->rowHeight() + 1, paint.worst, paint.median, paint.worst <= 4 ? "ok" : "OVER");
  return 0;
}
