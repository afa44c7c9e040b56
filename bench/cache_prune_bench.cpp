// Writes 10,000 attachment-cache entries of mixed sizes and reports what the prune after each
// write costs, against one prune that has to list the whole folder.
// Usage: cache_prune_bench [folder]   (default: a temporary folder)
#include "core/media/attachment_cache_disk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

constexpr int kWrites = 10'000;

// Mostly small files, some medium images, a few large documents: about 450 MB in all, so the
// 150 MiB limit is reached early and most prunes delete something.
qsizetype sizeFor(QRandomGenerator &random) {
  const int pick = random.bounded(100);
  if (pick < 80) return random.bounded(1024, 16 * 1024);
  if (pick < 98) return random.bounded(16 * 1024, 128 * 1024);
  return random.bounded(512 * 1024, 2 * 1024 * 1024);
}

double percentile(std::vector<qint64> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))] / 1000.0;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir temporary(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/cache-prune-bench-XXXXXX"));
  if (!temporary.isValid()) return 1;
  const QString dir = temporary.path() + QStringLiteral("/chat_attachments");
  AttachmentCacheDisk disk([dir] { return dir; });

  QRandomGenerator random(20260301);
  const QByteArray pool(2 * 1024 * 1024, 'x');
  std::vector<qint64> pruneNs, writeNs;
  pruneNs.reserve(kWrites);
  writeNs.reserve(kWrites);
  qint64 written = 0;
  QElapsedTimer timer;
  for (int i = 0; i < kWrites; ++i) {
    const QByteArray bytes = pool.first(sizeFor(random));
    written += bytes.size();
    timer.start();
    disk.write(QStringLiteral("chat-attachment:%1").arg(i), bytes);
    writeNs.push_back(timer.nsecsElapsed());
    timer.start();
    disk.prune();
    pruneNs.push_back(timer.nsecsElapsed());
  }
  const AttachmentCacheInfo left = disk.stats();

  // What every prune would cost if it listed the folder: the first prune of a fresh disk.
  AttachmentCacheDisk fresh([dir] { return dir; });
  timer.start();
  fresh.prune();
  const double listingUs = timer.nsecsElapsed() / 1000.0;

  qint64 pruneTotal = 0;
  for (qint64 ns : pruneNs) pruneTotal += ns;
  qint64 writeTotal = 0;
  for (qint64 ns : writeNs) writeTotal += ns;
  QTextStream out(stdout);
  out << "writes: " << kWrites << ", written: " << written / (1024 * 1024) << " MiB\n"
      << "left: " << left.fileCount << " files, " << left.totalBytes << " bytes (limit 157286400)\n"
      << "write per entry (us): mean " << writeTotal / 1000.0 / kWrites << "\n"
      << "prune per write (us): mean " << pruneTotal / 1000.0 / kWrites << ", p50 " << percentile(pruneNs, 0.5)
      << ", p99 " << percentile(pruneNs, 0.99) << ", max " << percentile(pruneNs, 1.0) << "\n"
      << "one prune listing the folder (us): " << listingUs << "\n";
  return left.totalBytes <= 157'286'400 ? 0 : 2;
}
